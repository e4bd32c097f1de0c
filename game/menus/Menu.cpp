/*
 * Drives the two start menus and keeps a control selected for keyboard and gamepad. The menu
 * buttons call straight into scene loading, links, sound and the leaderboard, and scenes are
 * loaded only after canLoad agrees. The keyboard controller remembers the last selected control
 * and compares it with the event system on each frame tick, restoring it when the selection is
 * lost and following it when it moves. On deactivation it gives the selection up.
 */
#include "game/menus/Menu.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/ui/EventSystem.h"
#include "game/ads/core/AdsMaster.h"
#include "game/state/Links.h"
#include "platform/leaderboard/Leaderboard.h"

// ---- Menu ----

void Menu::onFirstFrame() {
  zor::ad::AdsMaster::ShowInterstitial();
  zor::ad::AdsMaster::ShowBanner();
}

void Menu::StartGame() {
  auto& scenes = engine::Runtime::current().scenes();
  if (scenes.canLoad("PreLoadGame")) scenes.load("PreLoadGame");
}

void Menu::BTSOUND() {
  if (BTSound) BTSound->play();
}

void Menu::Leader() {
  platform::Leaderboard::showLeaderboard();
}

void Menu::FB() {
  openLink(Links::current().menuFB);
}
void Menu::More() {
  openLink(Links::current().menuMore);
}
void Menu::rate() {
  openLink(Links::current().menuRate);
}
void Menu::AD() {
  openLink(Links::current().menuAD);
}

ENGINE_REGISTER_TYPE(Menu, "Menu") {
  type.field("BTSound", &Menu::BTSound)
      .method("StartGame", &Menu::StartGame)
      .method("BTSOUND", &Menu::BTSOUND)
      .method("Leader", &Menu::Leader)
      .method("FB", &Menu::FB)
      .method("More", &Menu::More)
      .method("rate", &Menu::rate)
      .method("AD", &Menu::AD);
}

// ---- MainMenu ----

void MainMenu::LoadLevel(std::string name) {
  auto& scenes = engine::Runtime::current().scenes();
  // A scene that is not built leaves the hub as it is, without a loading
  // notice that would never go away.
  if (!scenes.canLoad(name)) {
    engine::Log::warning("MainMenu: no scene '" + name + "' in the build");
    return;
  }
  // The notice goes up before the load is requested, so it covers the wait.
  if (Loading) Loading->setActive(true);
  scenes.load(name);
}

void MainMenu::Exit() {
  engine::Application::quit();
}

ENGINE_REGISTER_TYPE(MainMenu, "MainMenu") {
  type.field("Loading", &MainMenu::Loading)
      .method("LoadLevel", &MainMenu::LoadLevel)
      .method("Exit", &MainMenu::Exit);
}

// ---- MainMenu_KeyboardController ----

void MainMenu_KeyboardController::onFirstFrame() {
  auto& events = engine::EventSystem::get();
  if (events.selected()) {
    currentSelectedGameobject = events.selected();
  } else if (currentSelectedGameobject) {
    events.setSelected(currentSelectedGameobject.get());
  }
  events.setFirstSelected(currentSelectedGameobject.get());
}

void MainMenu_KeyboardController::onFrameTick() {
  auto& events = engine::EventSystem::get();
  engine::Selectable* now = events.selected();
  if (now == currentSelectedGameobject.get()) return;
  // An empty selection differs from the remembered control only if there is one, so there is
  // something to restore here. If both are null, the comparison above has already returned.
  if (!now) {
    events.setSelected(currentSelectedGameobject.get());
  } else {
    currentSelectedGameobject = now;
  }
}

void MainMenu_KeyboardController::onDeactivate() {
  // Deactivation can also happen during shutdown, when the runtime or its event system may be
  // gone. Both are therefore looked up without assuming they exist.
  if (!engine::Runtime::exists()) return;
  auto* events = engine::Runtime::current().findService<engine::EventSystem>();
  if (!events) return;
  // Both the starting and the current selection are cleared, so neither still points into the
  // closed panel.
  events->setFirstSelected(nullptr);
  events->setSelected(nullptr);
}

// A null object or one without a Selectable leaves the selection as it is. Otherwise the
// remembered control and the event system change together, so the next tick sees no difference to
// correct.
void MainMenu_KeyboardController::SetNextSelectedGameobject(engine::SceneObject* next) {
  if (!next) return;
  auto* control = next->getComponent<engine::Selectable>();
  if (!control) return;
  currentSelectedGameobject = control;
  engine::EventSystem::get().setSelected(control);
}

ENGINE_REGISTER_TYPE(MainMenu_KeyboardController, "MainMenu_KeyboardController") {
  type.field("eventSystem", &MainMenu_KeyboardController::eventSystem)
      .field("currentSelectedGameobject", &MainMenu_KeyboardController::currentSelectedGameobject)
      .method("SetNextSelectedGameobject", &MainMenu_KeyboardController::SetNextSelectedGameobject);
}
