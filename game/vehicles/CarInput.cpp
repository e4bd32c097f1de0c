/*
 * Turns keys and button calls into the inputs of the parking car. A start-up sequence hides the
 * way-finding arrow, shows the stored steering controls and then sets started; until that point
 * the frame tick does nothing. Each later tick hands the inputs to the car and then polls the
 * keys, whose handlers write the members that the next tick passes on. ReverseGear decides what
 * the throttle does.
 */
#include "game/vehicles/CarInput.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/cameras/CameraManager.h"
#include "game/state/PrefKeys.h"
#include "platform/touch_input/TouchInput.h"

namespace {
void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (auto* p = o.get()) p->setActive(active);
}
// Values for the back-light material's _Intensity with the brake pressed and released; unlike the
// light components, the material does not drop to 0.
constexpr float kBrakeLit = 0.4343f;
constexpr float kBrakeDim = 0.1f;
}  // namespace

void CarInput::onFirstFrame() {
  startSequence(startUp());
}

// The two waits add up to about 0.33 s before the frame tick starts work. An object tagged Helper
// replaces the helperArrow field and starts hidden; if there is none, the field keeps its value.
engine::Sequence CarInput::startUp() {
  co_await engine::waitSeconds(0.03f);
  if (engine::SceneObject* arrow = object().scene().findWithTag("Helper")) {
    helperArrow = arrow;
    arrow->setActive(false);
  }
  // A stored value outside 0..2 reaches the default branch: the scheme stays 0 and both control
  // sets keep the state they already have.
  controllType = 0;
  switch (engine::Prefs::getInt(kControll.name, kControll.def)) {
    case 0:
      setActive(arrowControlls, true);
      setActive(steeringWheelControll, false);
      controllType = 0;
      break;
    case 1:
      setActive(arrowControlls, false);
      setActive(steeringWheelControll, true);
      controllType = 1;
      break;
    case 2:
      setActive(arrowControlls, false);
      setActive(steeringWheelControll, false);
      controllType = 2;
      break;
    default:
      break;
  }
  co_await engine::waitSeconds(0.3f);
  started = true;
  // The car's alarm replaces the field; with no car the field keeps its own source.
  if (auto* car = carController.get()) reverseAlarm = car->reverseAlarm;
}

float CarInput::tiltSteering() {
  // Device tilt eased toward the calibrated reading; this build has no
  // accelerometer, so the reading stays at its calibration.
  const engine::Vec3 raw = curAc - zeroAc;
  GetAxisH = engine::mathf::smoothDamp(GetAxisH, raw.x * accelSensibility, velocityRef, accelSmooth,
                                       engine::Time::deltaTime());
  return engine::mathf::clamp(GetAxisH, -1.0f, 1.0f);
}

void CarInput::onFrameTick() {
  if (!started) return;
  auto& in = platform::TouchInput::get();
  if (controllType == 1) {
    if (auto* wheel = SW.get()) SteerInput = wheel->GetClampedValue();
  } else if (controllType == 2) {
    SteerInput = tiltSteering();
  }
  SteerInput = in.getAxis("Horizontal");
  // The keys are polled after this call, so pressing w sets ThrottleInput now and reaches the car
  // on the next tick.
  if (auto* car = carController.get())
    car->Move(SteerInput, ThrottleInput, BrakeInput, HandBrakeInput, isReverseTemp);

  if (in.getKey("e"))
    engine::Log::info("SteerInput: " + std::to_string(SteerInput) + " ThrottleInput : " +
                      std::to_string(ThrottleInput) + "BrakeInput: " + std::to_string(BrakeInput) +
                      " HandBrakeInput : " + std::to_string(HandBrakeInput) +
                      " isReverseTemp : " + (isReverseTemp ? "True" : "False"));
  // The arrow keys drive too, as they do in the taxi city.
  if (in.getKey("w") || in.getKey("up"))
    Throttle();
  else
    ThrottleRalease();
  // Called with false too, so letting go of both keys clears HandBrakeInput and dims the lights.
  Brake(in.getKey("s") || in.getKey("down"));
  if (in.getKeyDown("c"))
    if (auto* cams = object().getComponent<CameraManager>()) cams->NextCam();
  if (in.getKeyDown("h")) ToggleHelper();
  if (in.getKeyDown("escape")) object().sendMessage("Pause");
}

// In drive this sets throttle 1 and brake 0. In reverse it sets the brake to -1 and raises
// isReverseTemp, leaving ThrottleInput alone. It repeats on every tick while the key is held, so
// the isPlaying test is what keeps the alarm from starting over each time.
void CarInput::Throttle() {
  if (!ReverseGear) {
    ThrottleInput = 1.0f;
    BrakeInput = 0.0f;
    return;
  }
  BrakeInput = -1.0f;
  isReverseTemp = true;
  if (auto* alarm = reverseAlarm.get(); alarm && !alarm->isPlaying()) alarm->play();
}

// Runs on every tick without a throttle key, so it has to bear repeating; the alarm is stopped
// only while it plays.
void CarInput::ThrottleRalease() {
  ThrottleInput = 0.0f;
  BrakeInput = 0.0f;
  if (auto* alarm = reverseAlarm.get(); alarm && alarm->isPlaying()) alarm->stop();
  isReverseTemp = false;
}

// The hand-brake value, 1 or 0, doubles as the intensity of the first two back lights; a shorter
// list is allowed.
void CarInput::Brake(bool press) {
  HandBrakeInput = press ? 1.0f : 0.0f;
  if (auto* car = carController.get()) {
    for (size_t i = 0; i < car->backLights.size() && i < 2; ++i)
      if (auto* light = car->backLights[i].get()) light->intensity = HandBrakeInput;
    if (auto* m = car->backLightMaterial())
      m->setFloat("_Intensity", press ? kBrakeLit : kBrakeDim);
  }
}

void CarInput::HandBrake(bool press) {
  HandBrakeInput = press ? 1.0f : 0.0f;
}

void CarInput::ToggleReverse() {
  ReverseGear = !ReverseGear;
  if (auto* image = ReverseTarget.get())
    image->setSprite(ReverseGear ? ReverseSprite_R : ReverseSprite_D);
}

void CarInput::ToggleHelper() {
  if (auto* arrow = helperArrow.get()) arrow->setActive(!arrow->activeSelf());
}

void CarInput::Steer(bool left) {
  SteerInput = left ? -1.0f : 1.0f;
}

void CarInput::SteerRelease() {
  SteerInput = 0.0f;
}

// Makes the present reading the new zero point, so raw.x becomes 0, and drops the eased value
// gathered so far.
void CarInput::ResetAxes() {
  zeroAc = curAc;
  GetAxisH = 0.0f;
}

ENGINE_REGISTER_TYPE(CarInput, "CarInput") {
  type.field("carController", &CarInput::carController)
      .field("SW", &CarInput::SW)
      .field("SteerInput", &CarInput::SteerInput)
      .field("ThrottleInput", &CarInput::ThrottleInput)
      .field("BrakeInput", &CarInput::BrakeInput)
      .field("HandBrakeInput", &CarInput::HandBrakeInput)
      .field("ReverseSprite_D", &CarInput::ReverseSprite_D)
      .field("ReverseSprite_R", &CarInput::ReverseSprite_R)
      .field("ReverseTarget", &CarInput::ReverseTarget)
      .field("helperArrow", &CarInput::helperArrow)
      .field("reverseAlarm", &CarInput::reverseAlarm)
      .field("arrowControlls", &CarInput::arrowControlls)
      .field("steeringWheelControll", &CarInput::steeringWheelControll)
      .field("accelSensibility", &CarInput::accelSensibility)
      .field("accelSmooth", &CarInput::accelSmooth)
      .method("Throttle", &CarInput::Throttle)
      .method("ThrottleRalease", &CarInput::ThrottleRalease)
      .method("Brake", &CarInput::Brake)
      .method("HandBrake", &CarInput::HandBrake)
      .method("ToggleReverse", &CarInput::ToggleReverse)
      .method("ToggleHelper", &CarInput::ToggleHelper)
      .method("Steer", &CarInput::Steer)
      .method("SteerRelease", &CarInput::SteerRelease)
      .method("ResetAxes", &CarInput::ResetAxes);
}
