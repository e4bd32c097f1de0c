/*
 * Loads the stored taxi number on the first frame, replacing any value set in the scene, and
 * applies it to the four taxis on the first tick only.
 */
#include "game/garage/GameSelect.h"

#include "engine/core/Registry.h"
#include "engine/prefs/Prefs.h"
#include "game/state/PrefKeys.h"

void GameSelect::onFirstFrame() {
  CarNum = engine::Prefs::getInt(kCarBuy.name, kCarBuy.def);
}

void GameSelect::onFrameTick() {
  if (a) return;
  a = true;
  // A number out of range leaves every taxi as the scene set it.
  if (CarNum < 0 || CarNum > 3) return;
  engine::Ref<engine::SceneObject>* cars[4] = {&Car1, &Car2, &Car3, &Car4};
  // Switch the others off first so two taxis never stand in one place.
  for (int i = 0; i < 4; ++i)
    if (i != CarNum)
      if (auto* car = cars[i]->get()) car->setActive(false);
  if (auto* chosen = cars[CarNum]->get()) chosen->setActive(true);
}

ENGINE_REGISTER_TYPE(GameSelect, "GameSelect") {
  type.field("CarNum", &GameSelect::CarNum)
      .field("Car1", &GameSelect::Car1)
      .field("Car2", &GameSelect::Car2)
      .field("Car3", &GameSelect::Car3)
      .field("Car4", &GameSelect::Car4);
}
