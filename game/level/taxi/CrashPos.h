#pragma once
// Moves a crash marker effect to the point of a hard impact.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

class CrashPos : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> CarEffect;

  void onCollisionEnter(const engine::Collision& collision) override;
};
