/*
 * Holds the taxi level's reactions to collisions: crash notices with a delayed ad, impact effects,
 * camera shake and falling pedestrians. The handlers read the other side's tag through otherTag(),
 * and several also ask for a minimum impact speed. Most then set a flag that blocks repeats and
 * start a sequence that clears it after a wait. The crash notices also depend on LevelMananger's
 * shared flags and stay away while a win or lose panel is up.
 */
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/Spawn.h"
#include "engine/render/MeshRenderer.h"
#include "game/ads/core/AdsMaster.h"
#include "game/level/taxi/CrackMan.h"
#include "game/level/taxi/CrashAD.h"
#include "game/level/taxi/CrashPos.h"
#include "game/level/taxi/DesRag.h"
#include "game/level/taxi/Feedback.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/level/taxi/Shakec.h"
#include "game/level/taxi/Shakeca.h"
#include "game/level/taxi/VehicleCrashRule.h"
#include "platform/camera_shake/CameraShaker.h"

namespace {

// Lives as long as the program, so otherTag() can return a reference to it when a collision names
// no collider or object.
const std::string kNoTag;

// The collider's own tag comes first, so a tagged part of a vehicle is told apart from the object
// it belongs to.
const std::string& otherTag(const engine::Collision& c) {
  if (c.collider) return c.collider->tag();
  if (c.object) return c.object->tag();
  return kNoTag;
}

bool panelUp() {
  return LevelMananger::LosePre || GoalCom::LevelComPre;
}

void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (o) o->setActive(active);
}

void showRenderer(const engine::Ref<engine::SceneObject>& body, bool shown) {
  if (!body) return;
  if (auto* r = body->getComponent<engine::MeshRenderer>()) r->setEnabled(shown);
}

// The driven vehicle's penalty: no log line and no lock-out after the ad.
engine::Sequence vehiclePenalty(bool* canman, engine::Ref<engine::SceneObject> adOB) {
  // adOB is held by value and so survives the wait; canman is a plain pointer, and what it points
  // to must outlive these two seconds.
  co_await engine::waitSeconds(2.0f);
  zor::ad::AdsMaster::ShowInterstitial();
  *canman = false;
  setActive(adOB, false);
}

}  // namespace

// ---- CrashAD ----

void CrashAD::onCollisionEnter(const engine::Collision& collision) {
  const std::string& tag = otherTag(collision);
  if (tag == "Player" || tag == "CityGround") return;
  if (panelUp()) return;
  // In parking mode a crash only raises this flag; the next line leaves before any notice or ad.
  if (LevelMananger::Parking) LevelMananger::CrashOver = true;
  if (canman || LevelMananger::Parking || LevelMananger::CrashADCan) return;
  setActive(adOB, true);
  engine::Log::info("CRASHHHHHHHH");
  canman = true;
  startSequence(penalty());
}

// Hides the notice after two seconds but keeps canman set for ten more, so the next notice can
// come twelve seconds after the last at the earliest.
engine::Sequence CrashAD::penalty() {
  co_await engine::waitSeconds(2.0f);
  zor::ad::AdsMaster::ShowInterstitial();
  setActive(adOB, false);
  co_await engine::waitSeconds(10.0f);
  canman = false;
}

// ---- driven vehicle ----

float crashVolumeForSpeed(float speed) {
  // A tenth of the speed, held between 0.1 and 1: speed 5 gives 0.5, speed 0.5 is raised to 0.1,
  // and speed 55 is cut to 1.
  return std::clamp(speed / 10.0f, 0.1f, 1.0f);
}

// Applies the same tag, panel and flag checks as CrashAD to the driven vehicle, and adds a voice
// line, a crash sound and the water rule. The caller owns canman, which keeps its state between
// calls.
void applyVehicleCrashRule(const VehicleCrashParts& parts, const engine::Collision& collision) {
  const std::string& tag = otherTag(collision);
  if (tag != "Player" && tag != "CityGround" && !panelUp()) {
    if (LevelMananger::Parking) LevelMananger::CrashOver = true;
    if (parts.canman && !*parts.canman && !LevelMananger::Parking && !LevelMananger::CrashADCan) {
      if (parts.adOB) setActive(*parts.adOB, true);
      int pick = engine::Runtime::current().random().range(0, 5);
      if (auto* voice = parts.voices[static_cast<size_t>(pick)]) voice->play();
      *parts.canman = true;
      if (parts.owner)
        parts.owner->startSequence(vehiclePenalty(
            parts.canman, parts.adOB ? *parts.adOB : engine::Ref<engine::SceneObject>{}));
    }
    // Plays for crashes that show no notice too, but a sound already running is not restarted.
    if (parts.crash && !parts.crash->isPlaying()) {
      parts.crash->volume = crashVolumeForSpeed(parts.speed);
      parts.crash->play();
    }
  }
  // Stands outside the panel check, so falling into the water counts even while a panel is up.
  if (tag == "Water") {
    // The splash shows where the taxi went in, then restarts the level.
    HarbourSplash* splash = HarbourSplash::find();
    // Takes the first contact point, else the owner's position, else the origin.
    engine::Vec3 at = !collision.contacts.empty() ? collision.contacts.front().point
                      : parts.owner               ? parts.owner->transform().position()
                                                  : engine::Vec3{};
    // Without a splash to show, the level restarts at once.
    if (!splash || !splash->splashAt(at)) engine::Runtime::current().scenes().reload();
  }
}

// ---- CrashPos ----

void CrashPos::onCollisionEnter(const engine::Collision& collision) {
  // An impact of exactly 5 is still too soft; only harder ones count.
  if (otherTag(collision) == "Player" || collision.relativeVelocity.length() <= 5.0f) return;
  if (!CarEffect) return;
  CarEffect->setActive(true);
  // With no contact point the effect still appears, at the place it last had.
  if (!collision.contacts.empty())
    CarEffect->transform().setPosition(collision.contacts.front().point);
}

// ---- Shakec ----

void Shakec::onCollisionEnter(const engine::Collision& collision) {
  if (otherTag(collision) == "Player" || collision.relativeVelocity.length() <= 5.0f || a) return;
  platform::CameraShaker::instance().shakeOnce(x, y, z, time);
  // Blocks further shakes until rearm() clears it, so a scrape with many contacts in 0.2 seconds
  // shakes the camera once.
  a = true;
  startSequence(rearm());
}

engine::Sequence Shakec::rearm() {
  co_await engine::waitSeconds(0.2f);
  a = false;
}

// ---- Shakeca ----

void Shakeca::onFirstFrame() {
  shake = false;
  // The resting place that every offset is added to and that the camera returns to.
  startPos = transform().position();
  timeOfShakeStore = timeOfShake;
}

void Shakeca::onPhysicsTick() {
  shake = a;
  if (!a) return;
  engine::Random& random = engine::Runtime::current().random();
  engine::Vec3 jitter{random.range(axisShakeMin.x, axisShakeMax.x),
                      random.range(axisShakeMin.y, axisShakeMax.y),
                      random.range(axisShakeMin.z, axisShakeMax.z)};
  // Offsets from the resting place, not from the current position, so the jitter cannot add up and
  // carry the camera away.
  transform().setPosition(startPos + jitter);
  timeOfShake -= engine::Time::fixedDeltaTime();
  if (timeOfShake <= 0.0f) {
    shake = false;
    transform().setPosition(startPos);
  }
}

void Shakeca::ShakeCamera(float shakeTime) {
  // Zero or a negative time selects the duration stored at the first frame.
  timeOfShake = shakeTime > 0.0f ? shakeTime : timeOfShakeStore;
  shake = true;
}

// ---- CrackMan ----

void CrackMan::onFirstFrame() {
  An = object().getComponent<engine::Animator>();
  // Falls back to the children when the object itself has no animator.
  if (!An) An = object().getComponentInChildren<engine::Animator>(true);
}

// Undoes what a fall changes. The collider becomes solid before the body is given back to physics,
// so the pedestrian has ground to stand on.
void CrackMan::stand() {
  setActive(Body, true);
  showRenderer(Body, true);
  if (Me) Me->setTrigger(false);
  if (MR) MR->setKinematic(false);
}

void CrackMan::onActivate() {
  stand();
  // Lets a pedestrian that was switched off during a fall be knocked down again.
  a = false;
}

void CrackMan::onCollisionEnter(const engine::Collision& collision) {
  const std::string& tag = otherTag(collision);
  const float speed = collision.relativeVelocity.length();
  // Falls and staggers have separate speed limits and flags: at speed 4 a "Player" contact
  // staggers the pedestrian, while a "Vehicle" contact does nothing.
  if (tag == "Vehicle" && speed > 5.0f && !a) {
    a = true;
    setActive(Body, false);
    showRenderer(Body, false);
    // Kinematic keeps the hidden pedestrian from dropping through the ground once its collider is
    // a trigger, and the trigger lets vehicles drive through the spot.
    if (MR) MR->setKinematic(true);
    if (Me) Me->setTrigger(true);
    startSequence(recover());
    engine::Transform& t = transform();
    MTC = engine::spawn(DeadB, t.position(), t.rotation());
    if (DeadS) DeadS->play();
  }
  if (tag == "Player" && speed > 3.0f && !b) {
    b = true;
    if (An) An->setBool("HIT", true);
    if (AH) AH->play();
    startSequence(stagger());
  }
}

engine::Sequence CrackMan::recover() {
  co_await engine::waitSeconds(10.0f);
  // Cleared together with standing up, so a new hit can knock the pedestrian down from here on.
  a = false;
  stand();
}

engine::Sequence CrackMan::stagger() {
  co_await engine::waitSeconds(1.0f);
  // Ends the animation state and the block on new staggers together, one second after the bump.
  if (An) An->setBool("HIT", false);
  b = false;
}

// ---- DesRag ----

void DesRag::onFirstFrame() {
  // Schedules the removal once, so changing destime after the first frame has no effect.
  object().scene().destroy(object(), destime);
}

ENGINE_REGISTER_TYPE(CrashAD, "CrashAD") {
  type.field("adOB", &CrashAD::adOB);
}
ENGINE_REGISTER_TYPE(CrashPos, "CrashPos") {
  type.field("CarEffect", &CrashPos::CarEffect);
}
ENGINE_REGISTER_TYPE(Shakec, "Shakec") {
  type.field("x", &Shakec::x)
      .field("y", &Shakec::y)
      .field("z", &Shakec::z)
      .field("time", &Shakec::time);
}
ENGINE_REGISTER_TYPE(Shakeca, "Shakeca") {
  type.field("axisShakeMin", &Shakeca::axisShakeMin)
      .field("a", &Shakeca::a)
      .field("axisShakeMax", &Shakeca::axisShakeMax)
      .field("timeOfShake", &Shakeca::timeOfShake)
      .method("ShakeCamera", &Shakeca::ShakeCamera);
}
ENGINE_REGISTER_TYPE(CrackMan, "CrackMan") {
  type.field("AH", &CrackMan::AH)
      .field("DeadS", &CrackMan::DeadS)
      .field("DeadB", &CrackMan::DeadB)
      .field("Body", &CrackMan::Body)
      .field("MR", &CrackMan::MR)
      .field("Me", &CrackMan::Me);
}
ENGINE_REGISTER_TYPE(DesRag, "DesRag") {
  type.field("destime", &DesRag::destime);
}
