/*
 * Each relay asks for its fixed scene on its first frame, LevelFin or MainMenu; if canLoad refuses
 * the name, the relay scene simply stays open.
 */
#include "game/menus/PreLoad.h"

#include <string>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"

namespace {
void relayTo(const std::string& scene) {
  auto& scenes = engine::Runtime::current().scenes();
  if (scenes.canLoad(scene)) scenes.load(scene);
}
}  // namespace

void PreLoadGame::onFirstFrame() {
  relayTo("LevelFin");
}
void PreLoadMenu::onFirstFrame() {
  relayTo("MainMenu");
}

ENGINE_REGISTER_TYPE(PreLoadGame, "PreLoadGame") {
  (void)type;
}
ENGINE_REGISTER_TYPE(PreLoadMenu, "PreLoadMenu") {
  (void)type;
}
