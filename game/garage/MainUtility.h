#pragma once
// The parking mode's main-menu utility: screen set-up and the first-run
// values at creation, developer keys (H wipes the store, E adds coins) and
// simple operations for menu buttons.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class MainUtility : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Loading;
  engine::Ref<engine::SceneObject> MainMenuOBJ;
  engine::Ref<engine::SceneObject> CarSelectOBJ;
  int32_t startingScore = 1400;
  int32_t xx = 1280;
  int32_t yy = 720;

  void onCreate() override;
  void onFrameTick() override;

  void Exit();
  void SetTrue(engine::SceneObject* obj);
  void SetFalse(engine::SceneObject* obj);
  void ToggleObject(engine::SceneObject* obj);
  void LoadLevel(std::string name);
  void OpenURL(std::string url);

  // The first-run values, unless "FirstRun" is 3 already.
  static void storeFirstRunValues(int32_t startingCoins);
};
