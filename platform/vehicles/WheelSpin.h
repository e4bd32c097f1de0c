#pragma once
// Rolls and steers the wheel models of a vehicle that no wheel colliders
// carry (traffic moved along its path as a kinematic body): every wheel
// turns with the distance its car covers, and the steered ones follow the
// car's turn. Only the look: nothing reads the wheels back, so the models
// are posed only for frames that are drawn. While the body is dynamic
// (wheel colliders pose the models then) it stands aside.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace platform {

class WheelSpin final : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::Transform>> wheels;
  std::vector<engine::Ref<engine::Transform>> steered;  // those of `wheels` that steer
  float radius = 0.34f;     // metres
  float wheelBase = 2.7f;   // metres between the steered and the fixed axle
  float maxSteer = 35.0f;   // degrees

  void onCreate() override;
  void onLateTick() override;

  float spinDegrees() const { return spin_; }
  float steerDegrees() const { return steer_; }

 private:
  void roll();
  void writeOwedPose();
  void pose();

  engine::Ref<engine::Rigidbody> body_;
  std::vector<engine::Quat> rest_;  // each wheel's own rotation at rest
  std::vector<bool> steers_;        // each wheel: one of `steered`
  engine::Vec3 lastPos_;
  float lastYaw_ = 0.0f;
  engine::Quat headingOf_;  // the rotation forward_ and yaw_ were worked out from
  engine::Vec3 forward_;
  float yaw_ = 0.0f;
  bool tracking_ = false;
  uint64_t trackedStamp_ = 0;  // the car's pose as last tracked
  float spin_ = 0.0f;
  float steer_ = 0.0f;
  bool poseOwed_ = false;  // rolled or steered since the models were posed
};

}  // namespace platform
