/*
 * Links the passenger's animation to the mission flags. A give-up makes PassAn request the get-out
 * animation; when that state exits, PassOut raises PassOu, and PassAn's next tick detaches the
 * figure and schedules its removal. PasCom and LevelActivePass poll the same kind of static flags
 * to refresh the count and restore the mission's objects.
 */
#include <string>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/LevelActivePass.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/level/taxi/PasCom.h"
#include "game/level/taxi/PassAn.h"
#include "game/level/taxi/PassengerStates.h"
#include "game/state/PrefKeys.h"
#include "game/state/SharedState.h"

namespace {
const bool kResetRegistered = addSharedStateReset("PasCom", [] { PasCom::Pass = 0; }) &&
                              addSharedStateReset("PassOut", [] { PassOut::PassOu = false; });
}  // namespace

// ---- PassAn ----

void PassAn::onActivate() {
  PassOut::PassOu = false;
}

void PassAn::onFirstFrame() {
  PassOut::PassOu = false;
}

void PassAn::onFrameTick() {
  if (LevelMananger::Lose && animator) animator->setBool("GetOut", true);
  if (PassOut::PassOu) {
    engine::Transform& t = transform();
    // The heading is read before detaching and put back with pitch and roll zeroed: (4, 90, 2)
    // becomes (0, 90, 0).
    PRotation = t.eulerAngles();
    object().scene().destroy(object(), 5.0f);
    t.setParent(nullptr, true);
    t.setEulerAngles({0.0f, PRotation.y, 0.0f});
    // Consumed so that detaching and the delayed destroy are done once, not every frame.
    PassOut::PassOu = false;
  }
}

// ---- state hooks ----

void passencarin::onStateExit(engine::Animator&, int) {
  GoalCom::TimerCan = true;
}

void PassOut::onStateExit(engine::Animator&, int) {
  PassOu = true;
  // Ends the give-up here if voiceSequence has not already done so; otherwise Lose would keep
  // requesting GetOut.
  LevelMananger::Lose = false;
}

// ---- PasCom ----

void PasCom::refresh() {
  Pass = engine::Prefs::getInt(kPassen.name, kPassen.def);
  if (PassText) PassText->setText(kLabel + std::to_string(Pass));
}

void PasCom::onFirstFrame() {
  refresh();
}

void PasCom::onFrameTick() {
  // The store is read again when a delivery raises LPass, not every frame.
  if (GoalCom::LPass) {
    refresh();
    GoalCom::LPass = false;
  }
}

// ---- LevelActivePass ----

void LevelActivePass::onFrameTick() {
  if (LevelMananger::Lose) {
    if (LevelCGoal) LevelCGoal->setActive(true);
    if (LevelPGoal) LevelPGoal->setActive(false);
  }
  // A give-up leaves this object active for another try, while a completion also switches it off.
  if (GoalCom::LevelComPre) {
    if (LevelCGoal) LevelCGoal->setActive(true);
    if (LevelPGoal) LevelPGoal->setActive(false);
    object().setActive(false);
  }
}

ENGINE_REGISTER_TYPE(PassAn, "PassAn") {
  type.field("animator", &PassAn::animator);
}
ENGINE_REGISTER_TYPE(passencarin, "passencarin") {
  (void)type;
}
ENGINE_REGISTER_TYPE(PassOut, "PassOut") {
  (void)type;
}
ENGINE_REGISTER_TYPE(PasCom, "PasCom") {
  type.field("PassText", &PasCom::PassText);
}
ENGINE_REGISTER_TYPE(LevelActivePass, "LevelActivePass") {
  type.field("LevelCGoal", &LevelActivePass::LevelCGoal)
      .field("LevelPGoal", &LevelActivePass::LevelPGoal);
}
