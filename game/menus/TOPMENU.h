#pragma once
// The taxi city's drop-down menu: back to the hub, restart, leaderboard.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class TOPMENU : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> topmenub;

  void TopMenuuOPen();
  void TopMenuuClose();
  void BackMENU();
  void BackGame();
  void Leader();
};
