// The taxi autopilot's driving: the route to the zone, pure-pursuit
// steering along it, speed for bends, traffic and junctions, and the
// manoeuvres at the zone.
#include <algorithm>
#include <cmath>

#include "app/autopilot/TaxiDriver.h"
#include "platform/vehicles/AIVehicle.h"

namespace autopilot {

using engine::Vec3;

namespace {

constexpr float kCruise = 11.0f;       // m/s on straights
constexpr float kLateralAccel = 3.5f;  // m/s² allowed through turns
constexpr float kStopDecel = 2.2f;     // m/s² planned braking into a zone
constexpr float kWheelBase = 2.76f;

Vec3 rightOf(Vec3 f) {
  return {f.z, 0.0f, -f.x};
}

}  // namespace

void TaxiDriver::plan() {
  const platform::RoadGraph& g = roads_->graph();
  engine::Transform& t = taxi_->transform();
  platform::LanePosition from = g.locate(t.position(), t.forward());
  platform::LanePosition to = g.locate(zone_.centre, zone_.forward);
  path_.clear();
  nearest_ = 0;
  if (!from.valid() || !to.valid()) return;
  float length = 0;
  lanes_ = g.route(from, to, &length);
  if (lanes_.empty()) return;
  g.waypoints(lanes_, from, to, laying_, 2.0f);
  // Start from where the taxi is, and end exactly on the zone's centre.
  if (!laying_.empty()) laying_.back() = zone_.centre;
  path_.lay(laying_);
  char buf[96];
  std::snprintf(buf, sizeof buf, "route planned: %.0f m over %zu roads", length, lanes_.size());
  detail(buf);
}

// Distance along the route to whatever is in the way. Traffic that is
// already holding back for the taxi is passed over (it lets the taxi go).
float TaxiDriver::obstacleGap() {
  const platform::AIVehicle* me = taxiAi_.get();
  const void* mine = me;
  return platform::gapAlongPath(
      path_, nearest_, 0.0f, 30.0f, mine,
      [mine, this](const void* owner, const platform::AIVehicle* ai) {
        if (owner == mine) return true;
        if (ai && &ai->object() == &taxi_->object()) return true;
        return ai && ai->trafficStatus == platform::kTrafficAI && ai->yieldingTo() == mine;
      },
      nullptr);
}

// Distance to the next junction ahead that traffic is in or about to enter
// (and not holding back for the taxi), or a negative value when there is
// none or the taxi is already in it.
float TaxiDriver::junctionTaken(Vec3 pos, Vec3 fwd) {
  constexpr float kInside = 9.5f;
  const platform::RoadGraph& g = roads_->graph();
  const platform::AIVehicle* me = taxiAi_.get();
  Vec3 here = flat(pos);
  for (size_t n = 0; n < g.nodeCount(); ++n) {
    Vec3 node = flat(g.node(static_cast<int32_t>(n)));
    float toNode = engine::distance(here, node);
    if (toNode < kInside || toNode > 30.0f || engine::dot(node - here, fwd) < 0.7f * toNode)
      continue;
    bool taken = false;
    platform::TrafficRegistry::get().forEachNear(node, 22.0f, [&](const auto& e) {
      if (taken || !e.vehicle || !e.ai || e.ai == me || e.ai->trafficStatus != platform::kTrafficAI)
        return;
      if (e.ai->yieldingTo() == me) return;
      Vec3 p = flat(e.position);
      float d = engine::distance(p, node);
      if (d < kInside) taken = true;
      // About to cross: near, moving, heading for the junction, and not just
      // following the taxi down its own road.
      if (taken || d > 22.0f || e.ai->currentSpeed() < 1.0f) return;
      Vec3 f = flat(e.transform->forward()).normalized();
      if (engine::dot(f, node - p) < 0.7f * d) return;
      if (engine::dot(f, fwd) > 0.9f && d > toNode) return;
      taken = true;
    });
    if (taken) return toNode;
  }
  return -1.0f;
}

float TaxiDriver::pursuitSteer(Vec3 pos, Vec3 fwd, float speed) {
  // Nearest path point, searching forward from the last one.
  size_t best = nearest_;
  float bestD = 1e9f;
  size_t end = std::min(path_.size(), nearest_ + 30);
  for (size_t i = nearest_; i < end; ++i) {
    float d = engine::distance(flat(path_[i]), flat(pos));
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  nearest_ = best;
  float look = std::clamp(3.0f + std::fabs(speed) * 0.55f, 3.0f, 10.0f);
  Vec3 target = path_.back();
  float acc = 0;
  for (size_t i = nearest_; i + 1 < path_.size(); ++i) {
    acc += engine::distance(path_[i], path_[i + 1]);
    if (acc >= look) {
      target = path_[i + 1];
      break;
    }
  }
  Vec3 d = flat(target - pos);
  if (d.lengthSquared() < 1e-4f) return 0.0f;
  float alpha = std::atan2(engine::dot(d, rightOf(fwd)), engine::dot(d, fwd));
  float delta = std::atan(2.0f * kWheelBase * std::sin(alpha) / std::max(look, d.length())) *
                engine::kRad2Deg;
  float frac = std::clamp(std::fabs(speed) / taxi_->topSpeed, 0.0f, 1.0f);
  float maxSteer = taxi_->maxSteerAngle + (taxi_->highSpeedSteer - taxi_->maxSteerAngle) * frac;
  return std::clamp(delta / maxSteer, -1.0f, 1.0f);
}

void TaxiDriver::drive(float dt) {
  engine::Transform& t = taxi_->transform();
  Vec3 pos = t.position();
  Vec3 fwd = flat(t.forward()).normalized();
  float speed = taxi_->speed();
  hold_ = false;

  // Progress toward the zone.
  float toZone = engine::distance(flat(pos), flat(zone_.centre));
  if (toZone < bestDistance_ - 5.0f) {
    bestDistance_ = toZone;
    sinceProgress_ = 0;
  }
  float along = engine::dot(flat(pos - zone_.centre), zone_.forward);
  float lateral = engine::dot(flat(pos - zone_.centre), rightOf(zone_.forward));
  phaseTime_ += dt;

  if (phase_ == Phase::Recover) {
    recover();
    return;
  }
  if (phase_ == Phase::Reverse) {
    reverseOut(fwd, speed, along);
    return;
  }
  if (path_.size() < 2) {
    plan();
    if (path_.size() < 2) {
      idle();
      return;
    }
  }
  if (phase_ == Phase::Park) {
    holdOnZone(dt, speed, along, lateral);
    return;
  }
  followPath(dt, pos, fwd, speed, along);
}

// Back off an obstacle, then plan afresh.
void TaxiDriver::recover() {
  throttle_ = -0.6f;
  steer_ = 0.0f;
  if (phaseTime_ > 2.0f) {
    enterPhase(Phase::Drive);
    plan();
  }
}

// Straight back along the zone's axis for another go at it.
void TaxiDriver::reverseOut(Vec3 fwd, float speed, float along) {
  float headingErr =
      std::atan2(engine::dot(zone_.forward, rightOf(fwd)), engine::dot(zone_.forward, fwd));
  steer_ = std::clamp(-headingErr * 2.0f, -1.0f, 1.0f);
  throttle_ = speed > -2.0f ? -0.5f : 0.0f;
  if (along < -14.0f || phaseTime_ > 8.0f) {
    enterPhase(Phase::Drive);
    plan();
  }
}

// Stopped on the zone: hold, or nudge along its axis.
void TaxiDriver::holdOnZone(float dt, float speed, float along, float lateral) {
  steer_ = 0;
  if (std::fabs(lateral) > 0.45f && heldAtZone_ > 1.0f) {
    detail("missed the zone sideways; backing up for another go");
    enterPhase(Phase::Reverse);
    return;
  }
  if (std::fabs(along) > 0.35f) {
    float dir = along < 0 ? 1.0f : -1.0f;
    bool moving = std::fabs(speed) > 0.8f;
    throttle_ = moving ? 0.0f : 0.35f * dir;
    hold_ = false;
    heldAtZone_ = 0;
  } else {
    throttle_ = 0;
    hold_ = true;
    heldAtZone_ += dt;
    if (heldAtZone_ > 4.0f) {
      detail("the zone does not take the taxi; trying again");
      enterPhase(Phase::Reverse);
      heldAtZone_ = 0;
    }
  }
}

// Drive along the path; stop and park at its end.
void TaxiDriver::followPath(float dt, Vec3 pos, Vec3 fwd, float speed, float along) {
  steer_ = pursuitSteer(pos, fwd, speed);
  float remaining = engine::distance(flat(pos), flat(path_[nearest_]));
  for (size_t i = nearest_; i + 1 < path_.size(); ++i)
    remaining += engine::distance(path_[i], path_[i + 1]);
  // Off the path (pushed away, or a wrong turn): plan again.
  if (engine::distance(flat(pos), flat(path_[nearest_])) > 6.0f) {
    plan();
    return;
  }
  const float want = targetSpeed(pos, fwd, speed, remaining);

  if (remaining < 0.6f || (remaining < 2.5f && std::fabs(along) < 0.35f)) {
    enterPhase(Phase::Park);
    heldAtZone_ = 0;
    throttle_ = speed > 0.3f ? -0.6f : 0.0f;
    hold_ = true;
    return;
  }

  float err = want - speed;
  throttle_ = std::clamp(err * 0.45f + (want > 0.5f ? 0.15f : 0.0f), -1.0f, 1.0f);
  if (want < 0.3f && speed < 0.5f) {
    throttle_ = 0;
    hold_ = true;  // waiting behind traffic
  }
  // Pushing and not moving: something is in the way.
  if (throttle_ > 0.4f && std::fabs(speed) < 0.3f)
    blocked_ += dt;
  else
    blocked_ = 0;
  if (blocked_ > 3.0f) {
    detail("blocked; backing off");
    enterPhase(Phase::Recover);
    blocked_ = 0;
  }
}

// The speed to drive at now: cruising, slowed for bends ahead, to stop on
// the zone's centre, behind traffic and at a junction traffic is crossing.
float TaxiDriver::targetSpeed(Vec3 pos, Vec3 fwd, float speed, float remaining) {
  float want = kCruise;
  // Slow for bends ahead: the sharpest heading change within braking reach.
  float reach = std::max(12.0f, speed * speed / (2 * kStopDecel) + 8.0f);
  float acc = 0;
  for (size_t i = nearest_; i + 2 < path_.size() && acc < reach; ++i) {
    Vec3 a = flat(path_[i + 1] - path_[i]), b = flat(path_[i + 2] - path_[i + 1]);
    float la = a.length(), lb = b.length();
    acc += la;
    if (la < 1e-3f || lb < 1e-3f) continue;
    float turn = std::acos(std::clamp(engine::dot(a, b) / (la * lb), -1.0f, 1.0f));
    float curvature = turn / (0.5f * (la + lb));
    if (curvature < 1e-3f) continue;
    float vCurve = std::sqrt(kLateralAccel / curvature);
    float vHere = std::sqrt(vCurve * vCurve + 2 * kStopDecel * acc);
    want = std::min(want, vHere);
  }
  // Stop on the zone's centre.
  want =
      std::min(want, std::max(1.0f, std::sqrt(2 * kStopDecel * std::max(0.0f, remaining - 0.5f))));
  // Keep clear of what is ahead.
  float gap = obstacleGap();
  if (gap < 1e8f) want = std::min(want, std::max(0.0f, (gap - 7.0f) * 0.7f));
  // Wait at the edge of a junction that traffic is crossing.
  if (float j = junctionTaken(pos, fwd); j >= 0.0f)
    want = std::min(want, std::sqrt(2 * kStopDecel * std::max(0.0f, j - 10.5f)));
  return want;
}

}  // namespace autopilot
