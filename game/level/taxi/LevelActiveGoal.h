#pragma once
// Re-activates a mission object when the mission is given up.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

class LevelActiveGoal : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> LevelGoal;

  void onFrameTick() override;
};
