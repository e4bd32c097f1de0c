#include "platform/vehicles/WheelSpin.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"

namespace platform {

using engine::Quat;
using engine::Vec3;

namespace {

// Farther than this in one frame is a jump (placed anew), not a drive.
constexpr float kJump = 5.0f;
// How quickly the steered wheels follow the path's turn (per second).
constexpr float kSteerRate = 8.0f;

}  // namespace

void WheelSpin::onCreate() {
  body_ = object().getComponent<engine::Rigidbody>();
  rest_.clear();
  steers_.clear();
  for (auto& w : wheels) {
    rest_.push_back(w.get() ? w->localRotation() : Quat{});
    steers_.push_back(std::any_of(steered.begin(), steered.end(), [&](const auto& s) { return s.get() == w.get(); }));
  }
}

void WheelSpin::onLateTick() {
  auto* rb = body_.get();
  if (rb && !rb->isKinematic) {
    // The wheel colliders take over from the last roll.
    writeOwedPose();
    tracking_ = false;
    return;
  }
  roll();
  // Nothing else reads the wheels: frames that are not drawn only owe it.
  if (poseOwed_ && engine::Runtime::current().drawsThisFrame()) writeOwedPose();
}

void WheelSpin::roll() {
  const engine::Transform& t = transform();
  // A car standing still (waiting at a junction) neither rolls nor steers.
  const uint64_t stamp = t.chainStamp();
  if (tracking_ && stamp == trackedStamp_) return;
  trackedStamp_ = stamp;
  Vec3 pos = t.position();
  const Vec3 forward = t.forward();
  float yaw = std::atan2(forward.x, forward.z);
  if (!tracking_) {
    tracking_ = true;
    lastPos_ = pos;
    lastYaw_ = yaw;
    return;
  }
  Vec3 moved = pos - lastPos_;
  float turn = std::remainder(yaw - lastYaw_, 2.0f * engine::kPi);
  lastPos_ = pos;
  lastYaw_ = yaw;
  if (moved.length() > kJump) return;
  float ahead = engine::dot(moved, forward);
  spin_ = std::fmod(spin_ + ahead / std::max(0.05f, radius) * engine::kRad2Deg, 360.0f);
  // A car on an arc turns by its wheel base over the turn's radius; standing
  // still it keeps the wheels where they were.
  float dt = engine::Time::deltaTime();
  if (std::fabs(ahead) > 1e-3f) {
    float target = std::atan(wheelBase * turn / ahead) * engine::kRad2Deg;
    target = std::clamp(target, -maxSteer, maxSteer);
    steer_ += (target - steer_) * std::min(1.0f, dt * kSteerRate);
  }
  if (std::fabs(ahead) > 0.0f || std::fabs(turn) > 0.0f) poseOwed_ = true;
}

void WheelSpin::writeOwedPose() {
  if (!poseOwed_) return;
  poseOwed_ = false;
  pose();
}

void WheelSpin::pose() {
  Quat roll = Quat::angleAxis(spin_, Vec3::right());
  Quat steer = Quat::angleAxis(steer_, Vec3::up());
  for (size_t i = 0; i < wheels.size(); ++i) {
    engine::Transform* w = wheels[i].get();
    if (!w || i >= rest_.size()) continue;
    w->setLocalRotation(steers_[i] ? steer * roll * rest_[i] : roll * rest_[i]);
  }
}

ENGINE_REGISTER_TYPE(WheelSpin, "WheelSpin") {
  type.field("wheels", &WheelSpin::wheels)
      .field("steered", &WheelSpin::steered)
      .field("radius", &WheelSpin::radius)
      .field("wheelBase", &WheelSpin::wheelBase)
      .field("maxSteer", &WheelSpin::maxSteer);
}

}  // namespace platform
