#pragma once
// The arcade car: a simple, forgiving car driven by a (steering, throttle)
// control vector that something else fills every frame, and the easy-input
// utility, a shared instance offering named axes.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
class Rigidbody;
}

namespace platform {

class ArcadeCar final : public engine::Behaviour {
 public:
  engine::Vec2 controlInput{};          // x: steering -1 .. 1, y: throttle -1 .. 1
  float maxSpeed = 16.0f;               // m/s forward
  float maxReverse = 5.0f;              // m/s backward
  float acceleration = 8.0f;            // m/s²
  float braking = 16.0f;                // m/s²
  float turnRate = 110.0f;              // degrees per second at full lock and speed
  engine::Ref<engine::Transform> body;  // the visible body, tilted a little in turns

  void onCreate() override;
  void onPhysicsTick() override;
  void onFrameTick() override;

  float speed() const { return speed_; }

 private:
  engine::Ref<engine::Rigidbody> rb_;
  float speed_ = 0.0f;
};

class EasyInput final : public engine::Behaviour {
 public:
  float sensitivity = 1.0f;  // scales every axis

  // The scene's active instance, or null.
  static EasyInput* instance();
  // Named axes as the touch-input package reads them (keys, pad, on-screen).
  float getAxis(std::string_view name) const;
};

}  // namespace platform
