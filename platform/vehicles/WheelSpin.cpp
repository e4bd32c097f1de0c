#include "platform/vehicles/WheelSpin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
  // A car going straight keeps its rotation while it moves: its heading is
  // worked out again only when the rotation changed.
  const Quat rot = t.rotation();
  if (!tracking_ || std::memcmp(&rot, &headingOf_, sizeof rot) != 0) {
    headingOf_ = rot;
    forward_ = rot * Vec3::forward();
    yaw_ = std::atan2(forward_.x, forward_.z);
  }
  const Vec3 forward = forward_;
  const float yaw = yaw_;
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
    // atan(±0) is ±0: going straight on needs no call.
    const float slope = wheelBase * turn / ahead;
    float target = (slope == 0.0f ? slope : std::atan(slope)) * engine::kRad2Deg;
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
