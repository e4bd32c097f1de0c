/*
 * Takes the player character into and out of a car or bike. Staying in a trigger tagged
 * HandleTrigger while a drive request is active stores the vehicle's parts and sets gettingOnCar
 * or gettingOnBike; each frame tick then runs the matching sequence, one status at a time, timed
 * by the animator's progress. Before a timed step begins, the animator state is restarted, so
 * progress counts from 0 again. The character's own control and physics parts are off from the
 * walk to the handle until standUp(). After the sequence, the same tick updates panels, music and
 * voice from playerCarStatus.
 */
#include "game/vehicles/DriveVehicle.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/cameras/VehicleCamera.h"
#include "platform/touch_input/TouchInput.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/Bike.h"
#include "platform/vehicles/ThirdPersonCharacter.h"
#include "platform/vehicles/VehicleControl.h"
#include "platform/vehicles/VehiclePackage.h"

using engine::Quat;
using engine::Vec3;

namespace {

// At a frame time of 0.02 s these give steps of 0.06 units and 5 degrees. Door speeds are separate
// and passed to turnDoor().
constexpr float kMoveSpeed = 3.0f;    // distance units per second
constexpr float kTurnSpeed = 250.0f;  // degrees per second

void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (auto* p = o.get()) p->setActive(active);
}

void enable(engine::Behaviour* b, bool enabled) {
  if (b) b->setEnabled(enabled);
}

engine::Transform* rootOf(const engine::Ref<engine::Transform>& t) {
  return t ? t->root() : nullptr;
}

}  // namespace

// ---- detection ----

void DriveVehicle::onTriggerStay(engine::Collider& other) {
  if (!other.compareTag("HandleTrigger")) return;
  // DUI remembers that the prompt was already requested, so it is shown once per visit and not on
  // every stay call.
  if (!DUI) {
    showGetInPrompt(true);
    DUI = true;
  }
  if (!driveRequest()) return;
  // The vehicle's components are looked up on the root of the trigger's hierarchy. A root with
  // neither CarComponents nor BikeComponents starts no sequence and leaves the prompt up.
  engine::SceneObject& root = other.transform().root()->object();
  if (auto* car = root.getComponent<platform::CarComponents>()) {
    carComponents = car;
    m_AIVehicle = root.getComponent<platform::AIVehicle>();
    m_VehicleControl = root.getComponent<VehicleControl>();
    door = car->door;
    handleTrigger = car->handleTrigger;
    sitPoint = car->sitPoint;
    gettingOnCar = true;
    gettingOnBike = false;
    showGetInPrompt(false);
  }
  // This is not an else: for a root with both components the bike wins, because this block runs
  // last and overwrites the shared handle, seat and flags.
  if (auto* bike = root.getComponent<platform::BikeComponents>()) {
    bikeComponents = bike;
    m_AIVehicle = root.getComponent<platform::AIVehicle>();
    m_BikeControl = root.getComponent<platform::BikeControl>();
    handleTrigger = bike->handleTrigger;
    sitPoint = bike->sitPoint;
    gettingOnCar = false;
    gettingOnBike = true;
    showGetInPrompt(false);
  }
}

void DriveVehicle::onTriggerExit(engine::Collider& other) {
  if (!other.compareTag("HandleTrigger") || !DUI) return;
  DUI = false;
  showGetInPrompt(false);
  engine::Log::info("UIFALSDOOR");
}

// Replaces m_Animator with the one on this object. The renderers under NDrives are collected once,
// so showNDrives() does not switch parts added later.
void DriveVehicle::onFirstFrame() {
  m_Animator = object().getComponent<engine::Animator>();
  nDrivesRenderers_.clear();
  if (auto* n = NDrives.get())
    for (auto* r : n->getComponentsInChildren<engine::MeshRenderer>(true))
      nDrivesRenderers_.emplace_back(r);
}

// The sequence goes first, so panels and music react to a status change in the same tick. With
// both flags set the car would win, but onTriggerStay() clears one whenever it sets the other.
void DriveVehicle::onFrameTick() {
  if (gettingOnCar)
    GetinCar();
  else if (gettingOnBike)
    GetinBike();
  updateControlsMusicAndVoice();
}

// ---- requests ----

bool DriveVehicle::driveRequest() const {
  // Simple mode uses the f key both to get in and to get out. Touch mode reads the shared driving
  // flag, where true asks to get in and false to get out. Without a ControlManager there is no
  // request.
  auto* cm = platform::ControlManager::instance();
  if (!cm) return false;
  if (cm->controlMode == platform::kControlSimple) return platform::TouchInput::get().getKey("f");
  return cm->controlMode == platform::kControlTouch && platform::ControlManager::driving;
}

bool DriveVehicle::leaveRequest() const {
  auto* cm = platform::ControlManager::instance();
  if (!cm) return false;
  if (cm->controlMode == platform::kControlSimple) return platform::TouchInput::get().getKey("f");
  return cm->controlMode == platform::kControlTouch && !platform::ControlManager::driving;
}

// ---- car sequence ----

void DriveVehicle::GetinCar() {
  auto* fit = carComponents.get();
  // Read once, before any restart, so one tick acts on one value. The branches test the highest
  // threshold first: in OpenDoor, 0.5 waits, 0.7 swings the door and 1.0 moves on to inCar.
  const float t = progress();
  switch (playerCarStatus) {
    case PlayerCarStatus::Idle:
      // The status stays Idle, and this call repeats, until the character stands on the handle;
      // only then do the animation and door sound begin.
      if (walkOntoHandle(fit ? fit->sitPoint : sitPoint)) {
        beginSequence("CarStatus", "DriveCar", "Drive Car");
        playDoorSound(true);
        playerCarStatus = PlayerCarStatus::OpenDoor;
      }
      break;
    case PlayerCarStatus::OpenDoor:
      if (t >= 1.0f) {
        setStatusParameter("CarStatus", 2);
        restartState();
        playerCarStatus = PlayerCarStatus::inCar;
      } else if (t > 0.6f) {
        // From closed, 45 degrees at 300 degrees per second takes 0.15 s, which has to fit into
        // the last 40 percent of the state.
        turnDoor(door.get(), 45.0f, 300.0f);
      }
      break;
    case PlayerCarStatus::inCar:
      if (fit) fit->driving = false;
      if (t >= 1.0f) {
        setStatusParameter("CarStatus", 3);
        restartState();
        playerCarStatus = PlayerCarStatus::RollDoor;
      } else if (t > 0.3f) {
        moveToward(sitPoint);
        turnToward(sitPoint);
      } else {
        // Zero local rotation means facing the way the parent does, and walkOntoHandle() has made
        // the seat the parent. At 500 degrees per second a half turn takes 0.36 s.
        transform().setLocalRotation(engine::rotateTowards(
            transform().localRotation(), Quat::identity(), 500.0f * engine::Time::deltaTime()));
      }
      break;
    case PlayerCarStatus::RollDoor:
      if (t >= 1.0f) {
        setStatusParameter("CarStatus", 4);
        restartState();
        playDoorSound(false);
        playerCarStatus = PlayerCarStatus::Sit;
      } else if (t > 0.5f) {
        turnDoor(door.get(), 0.0f, 250.0f);
      }
      break;
    case PlayerCarStatus::Sit:
      // Repeated on every seated tick, so a change made elsewhere to these camera settings or the
      // traffic status lasts only until the next one.
      if (fit) handOverCamera(fit->cameraViewSetting);
      setTrafficStatus(platform::kTrafficPlayer);
      // Progress was set back to 0 on entering Sit, so a leave request, which may come from the
      // same f key, counts only once the state has played through.
      if (t >= 1.0f && leaveRequest()) {
        setStatusParameter("CarStatus", 5);
        restartState();
        // Must follow the player status written above, so that the car ends this tick as empty
        // with its engine off. From the next tick the status is OutCar and the player value is no
        // longer written.
        setTrafficStatus(platform::kTrafficEmptyEngineOff);
        playDoorSound(true);
        playerCarStatus = PlayerCarStatus::OutCar;
      }
      break;
    case PlayerCarStatus::OutCar:
      if (t >= 1.0f) {
        setStatusParameter("CarStatus", 6);
        restartState();
        showGetInPrompt(true);
        playerCarStatus = PlayerCarStatus::CloseDoor;
      } else if (t > 0.3f) {
        moveToward(handleTrigger);
        turnToward(handleTrigger);
      } else if (t > 0.1f) {
        // Between 0.1 and 0.3 only the door moves, 45 degrees in 0.18 s at this speed, before the
        // character steps out.
        turnDoor(door.get(), 45.0f, 250.0f);
      }
      break;
    case PlayerCarStatus::CloseDoor:
      footCamera();
      // Clearing gettingOnCar ends the calls to this method, and Idle makes the next ride begin at
      // the first step. The door has only the span from 0.2 to 0.5 to close.
      if (t > 0.5f) {
        gettingOnCar = false;
        standUp();
        playDoorSound(false);
        playerCarStatus = PlayerCarStatus::Idle;
      } else if (t > 0.2f) {
        // The door is looked up again from the handle's root; a missing root or component gives
        // null, which turnDoor() ignores.
        engine::Transform* root = rootOf(handleTrigger);
        auto* rootFit = root ? root->object().getComponent<platform::CarComponents>() : nullptr;
        turnDoor(rootFit ? rootFit->door.get() : nullptr, 0.0f, 250.0f);
        setFlag("DriveCar", false);
      }
      break;
  }
}

// ---- bike sequence ----

void DriveVehicle::GetinBike() {
  // Follows the pattern of GetinCar() without the door steps, so the status parameter runs from 1
  // to 3 where the car's runs to 6. It leaves playerCarStatus alone, so a bike ride does not
  // switch panels or music.
  auto* fit = bikeComponents.get();
  const float t = progress();
  switch (playerBikeStatus) {
    case PlayerBikeStatus::Idle:
      if (walkOntoHandle(fit ? fit->sitPoint : sitPoint)) {
        beginSequence("BikeStatus", "DriveBike", "Drive Bike");
        playerBikeStatus = PlayerBikeStatus::GettingOn;
      }
      break;
    case PlayerBikeStatus::GettingOn:
      if (fit) fit->driving = false;
      if (t >= 1.0f) {
        setStatusParameter("BikeStatus", 2);
        restartState();
        playerBikeStatus = PlayerBikeStatus::Sit;
      } else if (t > 0.4f) {
        moveToward(sitPoint);
        turnToward(sitPoint);
      }
      break;
    case PlayerBikeStatus::Sit:
      if (fit) handOverCamera(fit->cameraViewSetting);
      setTrafficStatus(platform::kTrafficPlayer);
      if (t >= 1.0f && leaveRequest()) {
        setStatusParameter("BikeStatus", 3);
        restartState();
        setTrafficStatus(platform::kTrafficEmptyEngineOn);
        playerBikeStatus = PlayerBikeStatus::GettingOff;
      }
      break;
    case PlayerBikeStatus::GettingOff:
      footCamera();
      // The walk back to the handle has the span from 0.4 to 0.8; standUp() then frees the
      // character wherever it has got to.
      if (t > 0.8f) {
        gettingOnBike = false;
        standUp();
        playerBikeStatus = PlayerBikeStatus::Idle;
      } else if (t > 0.4f) {
        moveToward(handleTrigger);
        turnToward(handleTrigger);
        setFlag("DriveBike", false);
      }
      break;
  }
}

// ---- character switch ----

void DriveVehicle::ComponentsStatus(bool active) {
  // Kinematic is the inverse of active: while the sequence places the character through its
  // transform, forces must not move the body as well. Parts that are not set are skipped.
  CharacterComponents& c = characterComponents;
  enable(c.myThirdPersonUserControl.get(), active);
  enable(c.myThirdPersonCharacter.get(), active);
  enable(c.myNavMeshObstacle.get(), active);
  if (auto* rb = c.myRigidbody.get()) rb->setKinematic(!active);
  enable(c.myCollider.get(), active);
}

// ---- controls, music and voice (the car sequence only) ----

void DriveVehicle::updateControlsMusicAndVoice() {
  switch (playerCarStatus) {
    case PlayerCarStatus::Idle:
      showFootControls();
      // The track starts once per change of side. On the first Idle tick with a false, a turns
      // true and startMusic(false) leaves CanPlay false, so later Idle ticks do nothing. The first
      // Sit tick finds a true, clears it, and startMusic(true) leaves CanPlay true, which blocks
      // repeats until Idle returns.
      if (!a) {
        CanPlay = true;
        a = true;
        startMusic(false);
      } else if (CanPlay) {
        startMusic(false);
      }
      break;
    case PlayerCarStatus::OutCar:
      // Lets the next ride play a voice again.
      canman = false;
      showFootControls();
      break;
    case PlayerCarStatus::Sit: {
      // One voice per ride: canman is set even if the chosen slot is empty. The range bound has to
      // match the array length when voices are added or removed.
      if (!canman) {
        engine::AudioSource* voices[] = {inMan01.get(), inMan02.get(), inMan03.get(), inMan04.get(),
                                         inMan05.get()};
        if (auto* v = voices[engine::Runtime::current().random().range(0, 5)]) v->play();
        canman = true;
      }
      setActive(Drives, true);
      showNDrives(false);
      setActive(DriveUi, true);
      setActive(NDriveUi, false);
      if (a) {
        CanPlay = false;
        a = false;
        startMusic(true);
      } else if (!CanPlay) {
        startMusic(true);
      }
      break;
    }
    // The steps in between leave the panels alone, so the foot controls last until Sit and come
    // back at OutCar.
    default:
      break;
  }
}

void DriveVehicle::showFootControls() {
  setActive(Drives, false);
  showNDrives(true);
  setActive(DriveUi, false);
  setActive(NDriveUi, true);
}

// The figure may be built of several parts: all of them are its renderer.
void DriveVehicle::showNDrives(bool shown) {
  for (auto& r : nDrivesRenderers_)
    if (auto* p = r.get()) p->setEnabled(shown);
}

// CanPlay is set even without a Music source, since updateControlsMusicAndVoice() depends on it to
// avoid restarting the track on every tick.
void DriveVehicle::startMusic(bool inCar) {
  if (auto* m = Music.get()) {
    m->clip = inCar ? InCarMusic : OutCarMusic;
    m->loop = true;
    m->play();
  }
  CanPlay = inCar;
}

engine::Sequence DriveVehicle::ManSound() {
  co_await engine::waitSeconds(1.0f);
  canman = false;
}

void DriveVehicle::MusicStop() {
  if (auto* m = Music.get()) m->stop();
}

// ---- small steps ----

float DriveVehicle::progress() const {
  // Without an animator this is 0, so a sequence that has left Idle stays in its first timed step.
  auto* anim = m_Animator.get();
  return anim ? anim->normalizedTime(0) : 0.0f;
}

// Plays the current state of layer 0 from its beginning, which brings progress() back to 0 for the
// step that follows.
void DriveVehicle::restartState() {
  if (auto* anim = m_Animator.get()) anim->play(anim->currentStateName(0), 0, 0.0f);
}

void DriveVehicle::setStatusParameter(const char* name, int value) {
  if (auto* anim = m_Animator.get()) anim->setInteger(name, value);
}

void DriveVehicle::setFlag(const char* name, bool value) {
  if (auto* anim = m_Animator.get()) anim->setBool(name, value);
}

void DriveVehicle::moveToward(const engine::Ref<engine::Transform>& target) {
  if (auto* t = target.get())
    transform().setPosition(engine::moveTowards(transform().position(), t->position(),
                                                kMoveSpeed * engine::Time::deltaTime()));
}

void DriveVehicle::turnToward(const engine::Ref<engine::Transform>& target) {
  if (auto* t = target.get())
    transform().setRotation(engine::rotateTowards(transform().rotation(), t->rotation(),
                                                  kTurnSpeed * engine::Time::deltaTime()));
}

// Positions pass through the seat's parent chain, so "equal" allows for float rounding.
bool DriveVehicle::standsAt(const engine::Ref<engine::Transform>& target) const {
  // Both limits must hold: 0.0005 units away and 0.04 degrees off passes, while the same distance
  // with 0.1 degrees does not. A null target never counts as reached.
  auto* t = target.get();
  if (!t) return false;
  return engine::distance(transform().position(), t->position()) < 1e-3f &&
         engine::angle(transform().rotation(), t->rotation()) < 0.05f;
}

// The yaw is an absolute local angle, not an amount to add, so repeated calls stop at the target:
// 45 for open, 0 for closed.
void DriveVehicle::turnDoor(engine::Transform* hinge, float yaw, float degreesPerSecond) {
  if (!hinge) return;
  hinge->setLocalRotation(engine::rotateTowards(hinge->localRotation(), Quat::euler(0, yaw, 0),
                                                degreesPerSecond * engine::Time::deltaTime()));
}

// The first step of either sequence: onto the seat's vehicle and over to the
// handle; true once the character stands there.
bool DriveVehicle::walkOntoHandle(const engine::Ref<engine::Transform>& seat) {
  // As a child of the seat the character is carried along if the vehicle moves, and the parent
  // test avoids attaching it again each tick. Its control and physics parts go off before the move
  // so they do not work against it.
  if (auto* s = seat.get(); s && transform().parent() != s) transform().setParent(s, true);
  ComponentsStatus(false);
  moveToward(handleTrigger);
  turnToward(handleTrigger);
  return standsAt(handleTrigger);
}

// The restart applies to the state that is current before play() switches to the named one; status
// 1 is the first value of either sequence.
void DriveVehicle::beginSequence(const char* status, const char* flag, const char* state) {
  restartState();
  setStatusParameter(status, 1);
  setFlag(flag, true);
  if (auto* anim = m_Animator.get()) anim->play(state, 0);
}

// The last step of either sequence: off the vehicle, upright, walking again.
void DriveVehicle::standUp() {
  // Once detached, the character keeps only its yaw: angles of (10, 90, 5) become (0, 90, 0).
  transform().setParent(nullptr, true);
  ComponentsStatus(true);
  transform().setEulerAngles({0, transform().eulerAngles().y, 0});
}

void DriveVehicle::setTrafficStatus(int32_t status) {
  if (auto* ai = m_AIVehicle.get()) ai->trafficStatus = status;
}

// A vehicle without a VehicleControl, or without the wanted source in it, has a silent door.
void DriveVehicle::playDoorSound(bool open) {
  auto* vc = m_VehicleControl.get();
  if (!vc) return;
  if (auto* s = (open ? vc->doorOpenSound : vc->doorCloseSound).get()) s->play();
}

void DriveVehicle::handOverCamera(const platform::CameraViewSetting& view) {
  auto* tm = platform::TrafficManager::instance();
  if (!tm) return;
  enable(tm->onFootCamera.get(), false);
  auto* cam = dynamic_cast<VehicleCamera*>(tm->vehicleCamera.get());
  if (!cam) return;
  // The view and target are filled in before the camera is enabled, so it does not start on the
  // previous vehicle. The target is the root above the handle, not the handle itself.
  cam->cameraSwitchView = view.cameraViewPoints;
  cam->distance = view.distance;
  cam->height = view.height;
  cam->Angle = view.angle;
  cam->target = rootOf(handleTrigger);
  cam->setEnabled(true);
}

// The vehicle camera keeps its last target and view while disabled; handOverCamera() overwrites
// them on the next ride.
void DriveVehicle::footCamera() {
  auto* tm = platform::TrafficManager::instance();
  if (!tm) return;
  enable(tm->onFootCamera.get(), true);
  enable(tm->vehicleCamera.get(), false);
}

void DriveVehicle::showGetInPrompt(bool show) {
  if (auto* cm = platform::ControlManager::instance()) cm->showGetInPrompt(show);
}

ENGINE_REGISTER_RECORD(CharacterComponents, "CharacterComponents") {
  type.field("myRigidbody", &CharacterComponents::myRigidbody)
      .field("myCollider", &CharacterComponents::myCollider)
      .field("myNavMeshObstacle", &CharacterComponents::myNavMeshObstacle)
      .field("myThirdPersonCharacter", &CharacterComponents::myThirdPersonCharacter)
      .field("myThirdPersonUserControl", &CharacterComponents::myThirdPersonUserControl);
}

ENGINE_REGISTER_ENUM(PlayerCarStatus, "PlayerCarStatus") {
  type.value("Idle", PlayerCarStatus::Idle)
      .value("OpenDoor", PlayerCarStatus::OpenDoor)
      .value("inCar", PlayerCarStatus::inCar)
      .value("RollDoor", PlayerCarStatus::RollDoor)
      .value("Sit", PlayerCarStatus::Sit)
      .value("OutCar", PlayerCarStatus::OutCar)
      .value("CloseDoor", PlayerCarStatus::CloseDoor);
}

ENGINE_REGISTER_ENUM(PlayerBikeStatus, "PlayerBikeStatus") {
  type.value("Idle", PlayerBikeStatus::Idle)
      .value("GettingOn", PlayerBikeStatus::GettingOn)
      .value("Sit", PlayerBikeStatus::Sit)
      .value("GettingOff", PlayerBikeStatus::GettingOff);
}

// nDrivesRenderers_ is left out here because onFirstFrame() builds it from NDrives.
ENGINE_REGISTER_TYPE(DriveVehicle, "DriveVehicle") {
  type.field("characterComponents", &DriveVehicle::characterComponents)
      .field("playerCarStatus", &DriveVehicle::playerCarStatus)
      .field("playerBikeStatus", &DriveVehicle::playerBikeStatus)
      .field("gettingOnCar", &DriveVehicle::gettingOnCar)
      .field("gettingOnBike", &DriveVehicle::gettingOnBike)
      .field("InCarMusic", &DriveVehicle::InCarMusic)
      .field("OutCarMusic", &DriveVehicle::OutCarMusic)
      .field("m_Animator", &DriveVehicle::m_Animator)
      .field("carComponents", &DriveVehicle::carComponents)
      .field("bikeComponents", &DriveVehicle::bikeComponents)
      .field("Drives", &DriveVehicle::Drives)
      .field("NDrives", &DriveVehicle::NDrives)
      .field("m_AIVehicle", &DriveVehicle::m_AIVehicle)
      .field("m_VehicleControl", &DriveVehicle::m_VehicleControl)
      .field("m_BikeControl", &DriveVehicle::m_BikeControl)
      .field("handleTrigger", &DriveVehicle::handleTrigger)
      .field("door", &DriveVehicle::door)
      .field("sitPoint", &DriveVehicle::sitPoint)
      .field("Music", &DriveVehicle::Music)
      .field("inMan01", &DriveVehicle::inMan01)
      .field("inMan02", &DriveVehicle::inMan02)
      .field("inMan03", &DriveVehicle::inMan03)
      .field("inMan04", &DriveVehicle::inMan04)
      .field("inMan05", &DriveVehicle::inMan05)
      .field("DUI", &DriveVehicle::DUI)
      .field("DriveUi", &DriveVehicle::DriveUi)
      .field("NDriveUi", &DriveVehicle::NDriveUi)
      .field("CanPlay", &DriveVehicle::CanPlay)
      .field("a", &DriveVehicle::a)
      .field("canman", &DriveVehicle::canman)
      .method("ComponentsStatus", &DriveVehicle::ComponentsStatus)
      .method("GetinCar", &DriveVehicle::GetinCar)
      .method("GetinBike", &DriveVehicle::GetinBike)
      .method("MusicStop", &DriveVehicle::MusicStop);
}
