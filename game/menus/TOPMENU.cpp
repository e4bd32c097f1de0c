/*
 * Shows and hides one panel, switches scene and opens the leaderboard, each from its own handler,
 * with no state kept between calls.
 */
#include "game/menus/TOPMENU.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "platform/leaderboard/Leaderboard.h"

namespace {
// Asks canLoad first, so a scene that cannot be loaded leaves the player in the present one
// instead of starting a load that fails.
void loadIfBuilt(const char* scene) {
  auto& scenes = engine::Runtime::current().scenes();
  if (scenes.canLoad(scene)) scenes.load(scene);
}
}  // namespace

void TOPMENU::TopMenuuOPen() {
  if (topmenub) topmenub->setActive(true);
}

void TOPMENU::TopMenuuClose() {
  if (topmenub) topmenub->setActive(false);
}

void TOPMENU::BackMENU() {
  loadIfBuilt("PreLoadMenu");
}

void TOPMENU::BackGame() {
  loadIfBuilt("PreLoadGame");
}

void TOPMENU::Leader() {
  platform::Leaderboard::showLeaderboard();
}

ENGINE_REGISTER_TYPE(TOPMENU, "TOPMENU") {
  type.field("topmenub", &TOPMENU::topmenub)
      .method("TopMenuuOPen", &TOPMENU::TopMenuuOPen)
      .method("TopMenuuClose", &TOPMENU::TopMenuuClose)
      .method("BackMENU", &TOPMENU::BackMENU)
      .method("BackGame", &TOPMENU::BackGame)
      .method("Leader", &TOPMENU::Leader);
}
