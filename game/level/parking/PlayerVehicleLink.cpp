/*
 * Connects a parking scene to the vehicle spawned into it and to the saved series choice.
 * PlayerVehicleLink copies its scene references into the vehicle's CarInput once, keeps that input
 * and forwards button and key actions to it. PauseRelay passes the vehicle's pause request to the
 * scene's panel, and SeriesSelect shows the chosen level group as it is created.
 */
#include "game/level/parking/PlayerVehicleLink.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/level/parking/ParkingManager.h"
#include "game/menus/PauseMen.h"
#include "game/state/PrefKeys.h"
#include "platform/touch_input/TouchInput.h"

void PlayerVehicleLink::onFirstFrame() {
  engine::Scene& scene = object().scene();
  engine::SceneObject* player = scene.findWithTag("Player");
  CarInput* input = player ? player->getComponentInChildren<CarInput>() : nullptr;
  // Without a CarInput nothing is linked, the camera and helper included, and input_ stays empty,
  // so the forwarding methods below do nothing.
  if (!input) return;
  input_ = input;
  input->SW = SW;
  input->ReverseSprite_D = ReverseSprite_D;
  input->ReverseSprite_R = ReverseSprite_R;
  input->ReverseTarget = ReverseTarget;
  input->arrowControlls = arrowControlls;
  input->steeringWheelControll = steeringWheelControll;
  // Puts the D sprite on the gear indicator at the start, before any toggle.
  if (auto* image = ReverseTarget.get()) image->setSprite(ReverseSprite_D);
  if (auto* cam = scene.findComponent<SmoothFollow>()) cam->target = &player->transform();
  // Success::ActiveHelper() later switches this object through the manager.
  if (engine::SceneObject* managerObject = scene.findWithTag("Manager"))
    if (auto* manager = managerObject->getComponent<ParkingManager>())
      manager->Helper = scene.findWithTag("Helper");
}

void PlayerVehicleLink::onFrameTick() {
  // Reacts to the press, not to the key being held, so one press toggles once.
  if (platform::TouchInput::get().getKeyDown("r")) ToggleReverse();
}

void PlayerVehicleLink::ToggleReverse() {
  if (auto* input = input_.get()) input->ToggleReverse();
}

void PlayerVehicleLink::ToggleHelper() {
  if (auto* input = input_.get()) input->ToggleHelper();
}

void PlayerVehicleLink::ResetAxes() {
  if (auto* input = input_.get()) input->ResetAxes();
}

void PauseRelay::Pause() {
  engine::Scene& scene = object().scene();
  auto* panel = scene.findComponent<PauseMen>();
  // The options are reset only when there is a panel to pause.
  if (!panel) return;
  panel->Pause();
  // As the pause button does: the caption starts at Resume, the options closed.
  if (auto* options = scene.findComponent<PauseMenuOptions>()) options->Init();
}

void SeriesSelect::onCreate() {
  const int32_t chosen = engine::Prefs::getInt(kParkingSeries.name, kParkingSeries.def);
  // Shows the group whose index equals the saved value and hides the others: a saved 1 shows
  // Series[1] and hides Series[0] and Series[2]. A value outside the list hides every group.
  for (size_t i = 0; i < Series.size(); ++i)
    if (auto* group = Series[i].get()) group->setActive(static_cast<int32_t>(i) == chosen);
}

ENGINE_REGISTER_TYPE(PlayerVehicleLink, "PlayerVehicleLink") {
  type.field("SW", &PlayerVehicleLink::SW)
      .field("ReverseSprite_D", &PlayerVehicleLink::ReverseSprite_D)
      .field("ReverseSprite_R", &PlayerVehicleLink::ReverseSprite_R)
      .field("ReverseTarget", &PlayerVehicleLink::ReverseTarget)
      .field("arrowControlls", &PlayerVehicleLink::arrowControlls)
      .field("steeringWheelControll", &PlayerVehicleLink::steeringWheelControll)
      .method("ToggleReverse", &PlayerVehicleLink::ToggleReverse)
      .method("ToggleHelper", &PlayerVehicleLink::ToggleHelper)
      .method("ResetAxes", &PlayerVehicleLink::ResetAxes);
}
ENGINE_REGISTER_TYPE(PauseRelay, "PauseRelay") {
  // Registered by name, since the vehicle's input reaches it by sending "Pause".
  type.method("Pause", &PauseRelay::Pause);
}
ENGINE_REGISTER_TYPE(SeriesSelect, "SeriesSelect") {
  type.field("Series", &SeriesSelect::Series);
}
