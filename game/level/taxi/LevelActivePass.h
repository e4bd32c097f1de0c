#pragma once
// On a mission object: switches the mission's objects back when the mission
// is lost or completed; after a completion it switches itself off.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

class LevelActivePass : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> LevelCGoal;
  engine::Ref<engine::SceneObject> LevelPGoal;

  void onFrameTick() override;
};
