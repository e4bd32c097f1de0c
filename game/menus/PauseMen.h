#pragma once
// The parking levels' pause panel and its hover texts.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

// Pausing stops scaled time; every way out runs at normal speed again, so
// no scene starts paused.
class PauseMen : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> PauseMenu;
  engine::Ref<engine::Text> LoadingText;
  engine::Ref<engine::Text> AllScore;
  std::string garageName = "Garage Bus";

  void Pause();
  void Resume();
  void Retry();
  void Exit();
};

// Names the entry under the pointer and says what it does.
class PauseMenuOptions : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> SelectedItemText;
  engine::Ref<engine::Text> SelectedItemInfoText;
  engine::Ref<engine::SceneObject> OptionsContainer;

  void Init();
  void OnHoverTextChange(std::string name);
};
