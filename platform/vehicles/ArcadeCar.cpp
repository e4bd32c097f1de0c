/*
 * Moves a car by writing its velocity directly, with no wheel forces. The physics step turns the
 * control vector into a signed speed and a heading, and the frame step tilts the visible body from
 * that same speed. A second component offers touch-input axes times a factor and shares no state
 * with the car.
 */
#include "platform/vehicles/ArcadeCar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "platform/touch_input/TouchInput.h"

namespace platform {

using engine::Vec3;

void ArcadeCar::onCreate() {
  rb_ = object().getComponent<engine::Rigidbody>();
  if (auto* rb = rb_.get()) rb->freezeRotation = true;
}

void ArcadeCar::onPhysicsTick() {
  engine::Rigidbody* rb = rb_.get();
  if (!rb || rb->isKinematic) return;
  const float dt = engine::Time::deltaTime();
  float steer = std::clamp(controlInput.x, -1.0f, 1.0f);
  float throttle = std::clamp(controlInput.y, -1.0f, 1.0f);
  Vec3 fwd = transform().forward();
  fwd.y = 0;
  fwd = fwd.normalized();
  speed_ = engine::dot(rb->velocity(), fwd);
  float want = throttle >= 0 ? throttle * maxSpeed : throttle * maxReverse;
  // With the default limits, half throttle at 10 m/s wants 8, so the car brakes at 16 m/s² down to
  // it; with the throttle released it loses only 4 m/s².
  bool slowing = (want < speed_ && speed_ > 0.1f) || (want > speed_ && speed_ < -0.1f);
  float rate = slowing && std::fabs(throttle) > 0.05f ? braking : acceleration;
  if (std::fabs(throttle) <= 0.05f) rate = acceleration * 0.5f;  // rolls to a stop
  speed_ = engine::mathf::moveTowards(speed_, want, rate * dt);
  // Steering bites with speed and reverses when backing up, like a real car.
  float grip = std::clamp(speed_ / 6.0f, -1.0f, 1.0f);
  // Full turn rate comes at 6 m/s: full lock at 3 m/s gives 55 degrees a second, and a standing
  // car cannot turn.
  float yaw = steer * turnRate * grip * dt;
  engine::Quat turned = engine::Quat::angleAxis(yaw, Vec3::up()) * rb->rotation();
  rb->moveRotation(turned);
  Vec3 v = rb->velocity();
  // Velocity follows the new heading, which drops any sideways slide; the vertical part is kept so
  // that gravity still works.
  Vec3 along = (turned * Vec3::forward()) * speed_;
  rb->setVelocity({along.x, v.y, along.z});
}

void ArcadeCar::onFrameTick() {
  if (auto* b = body.get())
    b->setLocalRotation(engine::Quat::euler(
        0, 0, -controlInput.x * std::clamp(speed_ / maxSpeed, -1.0f, 1.0f) * 4.0f));
}

EasyInput* EasyInput::instance() {
  // Callers must handle null; the lookup is repeated on each call, so no pointer outlives its
  // scene.
  if (!engine::Runtime::exists()) return nullptr;
  return engine::Runtime::current().scene().findComponent<EasyInput>();
}

float EasyInput::getAxis(std::string_view name) const {
  return TouchInput::get().getAxis(name) * sensitivity;
}

ENGINE_REGISTER_TYPE(ArcadeCar, "ArcadeCar") {
  type.field("controlInput", &ArcadeCar::controlInput)
      .field("maxSpeed", &ArcadeCar::maxSpeed)
      .field("maxReverse", &ArcadeCar::maxReverse)
      .field("acceleration", &ArcadeCar::acceleration)
      .field("braking", &ArcadeCar::braking)
      .field("turnRate", &ArcadeCar::turnRate)
      .field("body", &ArcadeCar::body);
}

ENGINE_REGISTER_TYPE(EasyInput, "EasyInput") {
  type.field("sensitivity", &EasyInput::sensitivity);
}

}  // namespace platform
