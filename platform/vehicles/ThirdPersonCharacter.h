#pragma once
// The on-foot character of the vehicle package: a capsule body moved by a
// walking motor (turning toward where it walks, walking or running), the
// input driver that feeds the motor from the keyboard, the gamepad and the
// on-screen stick (all through the touch-input axes, relative to the view),
// and a navigation obstacle that traffic and pedestrians keep clear of.
//
// The motor writes the animator's "Forward" (0 standing, 0.5 walking, 1
// running) so the figure idles, walks and runs.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace platform {

class ThirdPersonCharacter final : public engine::Behaviour {
 public:
  float walkSpeed = 1.8f;      // m/s
  float runSpeed = 5.0f;       // m/s
  float turnSpeed = 540.0f;    // degrees per second toward the walking direction
  float acceleration = 14.0f;  // m/s² toward the wanted speed

  void onCreate() override;
  void onPhysicsTick() override;
  void onDeactivate() override;

  // `move`: wanted horizontal direction in world space, length 0 .. 1;
  // held until the next call.
  void Move(engine::Vec3 move, bool run);
  float forwardAmount() const { return forward_; }
  engine::Vec3 velocity() const { return velocity_; }

 private:
  engine::Ref<engine::Rigidbody> body_;
  engine::Ref<engine::Animator> animator_;
  engine::Vec3 move_{};
  engine::Vec3 velocity_{};
  bool run_ = false;
  float forward_ = 0.0f;
};

class ThirdPersonUserControl final : public engine::Behaviour {
 public:
  // Directions are taken relative to this view (the main camera when empty).
  engine::Ref<engine::Transform> cameraTransform;

  void onFirstFrame() override;
  void onFrameTick() override;
  void onDeactivate() override;

 private:
  engine::Ref<ThirdPersonCharacter> character_;
};

// Registers the character with the traffic registry while enabled, so cars
// stop for it as they stop for pedestrians.
class NavMeshObstacle final : public engine::Behaviour {
 public:
  void onActivate() override;
  void onDeactivate() override;
};

}  // namespace platform
