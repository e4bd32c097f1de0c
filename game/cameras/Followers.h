#pragma once
// Small view followers: `SF` trails its target from a fixed world direction
// with damped height; `View` and `Look` keep facing their targets.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class SF : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> target;
  float distance = 10.0f;
  float height = 5.0f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;  // not used

  void onPhysicsTick() override;
};

class View : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> Target;

  void onFrameTick() override;
};

class Look : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> target;

  void onFrameTick() override;
};
