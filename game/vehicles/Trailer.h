#pragma once
// A trailer's wheels: their visible models follow the wheel colliders, and
// grounded wheels get a touch of torque so the trailer rolls freely behind
// the tractor.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace engine {
class WheelCollider;
}

class Trailer : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::WheelCollider>> Wheel_Colliders;
  std::vector<engine::Ref<engine::Transform>> Wheel_Transforms;
  engine::Ref<engine::Rigidbody> rigid;
  engine::Vec3 centerOfMass;

  void onFirstFrame() override;
  void onFrameTick() override;
};
