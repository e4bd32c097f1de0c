/*
 * Runs the two parking zones of a delivery and the object shown after a loss. Each zone checks its
 * four corner flags every frame tick and acts once when all are set, with p as the latch. The
 * pickup zone swaps its marker for the destination's and raises LevelMananger::Parking; the
 * destination zone then hides the markers and the timer, counts the delivery and reports the new
 * total. Progress is shared with other code through static flags, so they are reset both by the
 * zones' own start methods and by the registered state resets.
 */
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "game/level/taxi/GOALGO.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/LevelActiveGoal.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/state/PrefKeys.h"
#include "game/state/SharedState.h"
#include "platform/leaderboard/Leaderboard.h"

namespace {

void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (o) o->setActive(active);
}
void play(const engine::Ref<engine::AudioSource>& s) {
  if (s) s->play();
}

// Static flags outlive a scene, so each class registers a reset for its own. The && also makes the
// second registration depend on the first returning true.
const bool kResetRegistered =
    addSharedStateReset("GOALGO", [] { GOALGO::p = false; }) && addSharedStateReset("GoalCom", [] {
      GoalCom::LevelComPre = false;
      GoalCom::LPass = false;
      GoalCom::TimerCan = false;
    });

}  // namespace

// ---- pickup zone ----

void GOALGO::clearCorners() {
  Rdd = Ldd = RUU = LUU = false;
}

// Switching the zone on again makes it ready for another pickup: the latch, the corners and the
// greeting flag all start over.
void GOALGO::onActivate() {
  LevelMananger::Parking = false;
  p = false;
  clearCorners();
  canman = false;
}

void GOALGO::onFirstFrame() {
  p = false;
  clearCorners();
  canman = false;
}

void GOALGO::onFrameTick() {
  // All four corners must be set in the same tick; p stops a repeat, and a lost level blocks the
  // pickup.
  if (!(Rdd && Ldd && RUU && LUU) || p || LevelMananger::Lose) return;
  setActive(PPark, false);
  setActive(GoalPark, true);
  p = true;
  LevelMananger::Parking = true;
  if (!canman) {
    // The index has to stay within 0 to 4, the five HelloMan slots registered below.
    play(HelloMan[static_cast<size_t>(engine::Runtime::current().random().range(0, 5))]);
    canman = true;
  }
}

// ---- destination zone ----

void GoalCom::clearCorners() {
  Rdd = Ldd = RUU = LUU = false;
}

void GoalCom::onActivate() {
  p = false;
  clearCorners();
  TimerCan = false;
  LevelComPre = false;
}

void GoalCom::onFirstFrame() {
  p = false;
  clearCorners();
  TimerCan = false;
  LPass = false;
  LevelComPre = false;
  // This final value is what counts: it makes the first tick show the timer. A later onActivate
  // leaves TimerCan false, so switching the zone on again does not replay the opening.
  TimerCan = true;
}

void GoalCom::onFrameTick() {
  if (TimerCan) {
    setActive(Timergui, true);
    play(TimeOpena);
    TimerCan = false;
    play(TimeOpen);
  }
  if (Rdd && Ldd && RUU && LUU && !p) {
    engine::Prefs::beginGroup(kDeliveryWrites);
    LevelMananger::MoneyLevelCom = true;
    setActive(PPark, false);
    setActive(GoalPark, false);
    setActive(Timergui, false);
    // Set in the same tick as the rewards, so a car that stays parked is counted once per
    // activation.
    p = true;
    LPass = true;
    PassGet = engine::Prefs::getInt(kPassen.name, kPassen.def);
    LevelComPre = true;
    // With 4 deliveries stored, 5 is written back and reported as the score.
    PassGet = PassGet + 1;
    engine::Prefs::setInt(kPassen.name, PassGet);
    engine::Log::info(std::to_string(PassGet));
    platform::Leaderboard::reportScore(PassGet);
  }
}

// ---- LevelActiveGoal ----

void LevelActiveGoal::onFrameTick() {
  if (LevelMananger::Lose) setActive(LevelGoal, true);
}

ENGINE_REGISTER_TYPE(GOALGO, "GOALGO") {
  type.field("Rdd", &GOALGO::Rdd)
      .field("Ldd", &GOALGO::Ldd)
      .field("RUU", &GOALGO::RUU)
      .field("LUU", &GOALGO::LUU)
      .field("PPark", &GOALGO::PPark)
      .field("GoalPark", &GOALGO::GoalPark);
  // Slot 0 is registered as HelloMan01 and slot 4 as HelloMan05; scene data has to use these
  // names.
  for (size_t i = 0; i < 5; ++i)
    type.fieldElement("HelloMan0" + std::to_string(i + 1), &GOALGO::HelloMan, i);
  type.method("ApplyDamageGRD", &GOALGO::ApplyDamageGRD)
      .method("ApplyDamageGLD", &GOALGO::ApplyDamageGLD)
      .method("ApplyDamageGLU", &GOALGO::ApplyDamageGLU)
      .method("ApplyDamageGRU", &GOALGO::ApplyDamageGRU);
}

ENGINE_REGISTER_TYPE(GoalCom, "GoalCom") {
  type.field("Rdd", &GoalCom::Rdd)
      .field("Ldd", &GoalCom::Ldd)
      .field("RUU", &GoalCom::RUU)
      .field("LUU", &GoalCom::LUU)
      .field("PPark", &GoalCom::PPark)
      .field("GoalPark", &GoalCom::GoalPark)
      .field("Timergui", &GoalCom::Timergui)
      .field("TimeOpen", &GoalCom::TimeOpen)
      .field("TimeOpena", &GoalCom::TimeOpena)
      .method("ApplyDamageRD", &GoalCom::ApplyDamageRD)
      .method("ApplyDamageLD", &GoalCom::ApplyDamageLD)
      .method("ApplyDamageLU", &GoalCom::ApplyDamageLU)
      .method("ApplyDamageRU", &GoalCom::ApplyDamageRU);
}

ENGINE_REGISTER_TYPE(LevelActiveGoal, "LevelActiveGoal") {
  type.field("LevelGoal", &LevelActiveGoal::LevelGoal);
}
