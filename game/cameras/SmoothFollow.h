#pragma once
// The parking levels' follow camera: behind and above the vehicle, turning
// after it more stiffly the faster it goes. At start it applies the screen
// resolution chosen in the options.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

class SmoothFollow : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> target;
  float distance = 10.0f;
  float height = 5.0f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;
  engine::Vec3 offset;

  void onFirstFrame() override;
  void onFrameTick() override;

 private:
  engine::Sequence startUp();
  engine::Ref<engine::Rigidbody> CarRigidBody;
};
