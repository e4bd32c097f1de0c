#pragma once
// The start menus: the taxi game's start menu and the parking mode's hub
// with its keyboard and gamepad navigation.
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"

// The taxi game's start menu: an interstitial and the banner when it opens,
// the start button, the leaderboard and four outbound links.
class Menu : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> BTSound;

  void onFirstFrame() override;

  void StartGame();
  void BTSOUND();
  void Leader();
  void FB();
  void More();
  void rate();
  void AD();
};

// The hub: loads the scene a button names, behind a loading notice.
class MainMenu : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Loading;

  void LoadLevel(std::string name);
  void Exit();
};

// Keeps a control selected for keyboard and gamepad players: a click on
// empty space would otherwise leave nothing selected and the arrows dead.
class MainMenu_KeyboardController : public engine::Behaviour {
 public:
  // The object of the UI dispatcher, as scenes name it. The engine has one
  // event system, which is the one used whatever this names.
  engine::Ref<engine::SceneObject> eventSystem;
  // The last selected control; set in the scene, it is the first selection.
  engine::Ref<engine::Selectable> currentSelectedGameobject;

  void onFirstFrame() override;
  void onFrameTick() override;
  // Its panel is gone: arrows and Return no longer reach a control left
  // selected under it (in the taxi city the arrows steer).
  void onDeactivate() override;

  void SetNextSelectedGameobject(engine::SceneObject* next);
};
