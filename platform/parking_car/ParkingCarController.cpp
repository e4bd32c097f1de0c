/*
 * Turns the driver's latest inputs into wheel steering, motor and brake torque, then makes the
 * visible wheels and engine sound follow. Move() stores clamped inputs and touches no wheel; the
 * physics tick reads them, measures forward speed and writes the colliders. The frame tick copies
 * collider poses to the models and sets the pitch from the speed the last physics tick left.
 * Without a rigidbody the physics tick does nothing, so speed stays 0.
 */
#include "platform/parking_car/ParkingCarController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/Prefs.h"

namespace {
// The same key and yes-value the level menu's night switch writes.
constexpr const char* kNightModeKey = "NightMode";
constexpr int32_t kNightOn = 3;

// Torque that fades out over the last metre per second below the limit,
// so the governor holds speed without surging.
float governed(float torque, float speed, float limit) {
  // With a limit of 8, speed 6 gets full torque, 7.5 gets half and 8 or more gets none. The lower
  // bound keeps overspeed from turning into torque the other way.
  return torque * std::clamp(limit - speed, 0.0f, 1.0f);
}
}  // namespace

void ParkingCarController::Move(float steering, float accelerator, float footBrake, float handBrake,
                                bool reversing) {
  steering_ = std::clamp(steering, -1.0f, 1.0f);
  accelerator_ = std::clamp(accelerator, 0.0f, 1.0f);
  // Keeps its sign, because the physics tick reads negative as reverse drive and positive as
  // braking.
  footBrake_ = std::clamp(footBrake, -1.0f, 1.0f);
  handBrake_ = std::clamp(handBrake, 0.0f, 1.0f);
  reversing_ = reversing;
}

engine::Material* ParkingCarController::backLightMaterial() const {
  auto* r = backLightRenderer.get();
  return r ? &r->material() : nullptr;
}

void ParkingCarController::onCreate() {
  body_ = object().getComponent<engine::Rigidbody>();
  // Applied once here, so changing the field later does not reach the body.
  if (auto* rb = body_.get()) rb->setCenterOfMass(centerOfMass);
}

void ParkingCarController::onFirstFrame() {
  // A missing key reads as 0, which is not the yes-value, so the lights start off.
  if (auto* lights = nightLights.get())
    lights->setActive(engine::Prefs::getInt(kNightModeKey, 0) == kNightOn);
}

void ParkingCarController::onPhysicsTick() {
  engine::Rigidbody* rb = body_.get();
  if (!rb) return;
  const float dt = engine::Time::fixedDeltaTime();
  // Projected on the forward axis: sideways sliding adds nothing and rolling backwards is
  // negative.
  speed_ = engine::dot(rb->velocity(), transform().forward());

  // The wheels turn at a fixed rate, so a tap steers a little and a held key
  // winds on full lock, as with a real steering wheel.
  steerAngle_ = engine::mathf::moveTowards(steerAngle_, steering_ * maxSteerAngle, steerSpeed * dt);

  float motor = 0.0f, brake = 0.0f;
  // The accelerator wins when both pedals are pressed.
  if (accelerator_ > 0.0f) {
    // Rolling backwards, the accelerator brakes first: at -2 with half pedal and the default
    // torque the brake gets 1250. Above -0.3 the motor takes over, so the vehicle need not reach
    // an exact standstill before it pulls away.
    if (speed_ < -0.3f)
      brake = brakeTorque * accelerator_;
    else
      motor = governed(motorTorque * accelerator_, speed_, maxSpeed);
  } else if (footBrake_ < 0.0f) {
    // The mirror case. At speed -3 with full reverse and the defaults, the governor leaves half of
    // 600, so the motor gets -300.
    if (speed_ > 0.3f)
      brake = brakeTorque * -footBrake_;
    else
      motor = -governed(motorTorque * -footBrake_, -speed_, maxReverseSpeed);
  } else if (footBrake_ > 0.0f) {
    brake = brakeTorque * footBrake_;
  } else {
    brake = coastBrakeTorque;
  }
  // Added to the pedal's brake, not a replacement for it: both at full give 6500 per wheel by
  // default.
  const float hand = handBrake_ * handBrakeTorque;

  // Writes all three values each tick, zeros included, so no torque or angle from an earlier tick
  // lingers on a wheel.
  auto drive = [&](engine::WheelCollider* w, bool steers, bool driven) {
    if (!w) return;
    w->steerAngle = steers ? steerAngle_ : 0.0f;
    w->motorTorque = driven ? motor : 0.0f;
    w->brakeTorque = brake + hand;
  };
  drive(FrontLeft.get(), true, false);
  drive(FrontRight.get(), true, false);
  drive(RearLeft.get(), false, true);
  drive(RearRight.get(), false, true);
  for (auto& w : extraWheels) drive(w.get(), false, false);
}

void ParkingCarController::onFrameTick() {
  engine::WheelCollider* wheels[] = {FrontLeft.get(), FrontRight.get(), RearLeft.get(),
                                     RearRight.get()};
  size_t i = 0;
  auto pose = [&](engine::WheelCollider* w) {
    if (i < wheelModels.size())
      if (auto* model = wheelModels[i].get(); model && w) {
        engine::Vec3 p;
        engine::Quat q;
        w->getWorldPose(p, q);
        model->setPositionAndRotation(p, q);
      }
    // Advances for a missing collider or model too, which keeps the later models paired with their
    // own colliders.
    ++i;
  };
  for (auto* w : wheels) pose(w);
  for (auto& w : extraWheels) pose(w.get());

  if (auto* e = engineSound.get(); e && e->isActiveAndEnabled()) {
    if (!e->isPlaying()) {
      e->loop = true;
      e->play();
    }
    // At 4 of 8 forward with full accelerator the pitch is 0.8 + 0.3 + 0.1 = 1.2. The floor of 0.1
    // avoids dividing by a zero limit, and a braking pedal adds nothing because the accelerator is
    // at least 0.
    const float limit = speed_ >= 0.0f ? maxSpeed : maxReverseSpeed;
    e->pitch = 0.8f + 0.6f * std::min(1.0f, std::fabs(speed_) / std::max(0.1f, limit)) +
               0.1f * std::max(accelerator_, -footBrake_);
  }
}

ENGINE_REGISTER_TYPE(ParkingCarController, "ParkingCarController") {
  type.field("FrontLeft", &ParkingCarController::FrontLeft)
      .field("FrontRight", &ParkingCarController::FrontRight)
      .field("RearLeft", &ParkingCarController::RearLeft)
      .field("RearRight", &ParkingCarController::RearRight)
      .field("extraWheels", &ParkingCarController::extraWheels)
      .field("wheelModels", &ParkingCarController::wheelModels)
      .field("backLights", &ParkingCarController::backLights)
      .field("backLightRenderer", &ParkingCarController::backLightRenderer)
      .field("reverseAlarm", &ParkingCarController::reverseAlarm)
      .field("engineSound", &ParkingCarController::engineSound)
      .field("nightLights", &ParkingCarController::nightLights)
      .field("maxSteerAngle", &ParkingCarController::maxSteerAngle)
      .field("steerSpeed", &ParkingCarController::steerSpeed)
      .field("motorTorque", &ParkingCarController::motorTorque)
      .field("brakeTorque", &ParkingCarController::brakeTorque)
      .field("handBrakeTorque", &ParkingCarController::handBrakeTorque)
      .field("maxSpeed", &ParkingCarController::maxSpeed)
      .field("maxReverseSpeed", &ParkingCarController::maxReverseSpeed)
      .field("coastBrakeTorque", &ParkingCarController::coastBrakeTorque)
      .field("centerOfMass", &ParkingCarController::centerOfMass);
}
