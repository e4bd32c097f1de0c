#include "platform/vehicles/AIVehicle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "platform/vehicles/RoadNetwork.h"
#include "platform/vehicles/ThirdPersonCharacter.h"

namespace platform {

using engine::Vec3;

namespace {
constexpr float kAccel = 3.0f;        // m/s²
constexpr float kBrake = 9.0f;        // m/s²
constexpr float kJunctionRadius = 9.0f;
constexpr float kStopGap = 7.0f;      // centre to centre, behind another car
constexpr float kLaneHalfWidth = 1.9f;
// The player's car may stand at an angle or off the lane's line: give it room.
constexpr float kPlayerHalfWidth = 2.3f;
constexpr float kPassAfter = 4.0f;      // seconds held up before going round
constexpr float kPassSpeed = 5.0f;      // m/s while in the oncoming lane
constexpr float kPassShiftRate = 2.5f;  // m/s sideways
constexpr float kPassClearAhead = 45.0f;
}  // namespace

TrafficRegistry& TrafficRegistry::get() { return engine::Runtime::current().service<TrafficRegistry>(); }

void TrafficRegistry::refresh() {
  auto& rt = engine::Runtime::current();
  if (rt.physicsStepCount() == refreshedStep_ && rt.frameCount() == refreshedFrame_) return;
  refreshedStep_ = rt.physicsStepCount();
  refreshedFrame_ = rt.frameCount();
  // The grid answers by cells: it is rebuilt only when an entry changed cell
  // or came or went (most steps, and the autopilot's read after them, none do).
  // While no entry came or went, the live ones are the grid's points in order.
  bool regrid = gridStale_;
  size_t point = 0;
  for (Entry& e : entries_) {
    engine::Transform* t = e.transform.get();
    bool live = t && t->object().activeInHierarchy();
    if (live != e.live) ownersStale_ = regrid = true;
    e.live = live;
    if (!e.live) continue;
    Vec3 p = t->position();
    if (!regrid && !grid_.inCellOf(point++, p)) regrid = true;
    e.position = p;
  }
  if (regrid) index();
}

void TrafficRegistry::index() {
  gridStale_ = false;
  grid_.clear();
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].live) grid_.add(i, entries_[i].position);
  grid_.finish();
  // Who is live changes seldom; positions every step.
  if (!ownersStale_) return;
  ownersStale_ = false;
  byOwner_.clear();
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].live) byOwner_.push_back({entries_[i].owner, i});
  std::sort(byOwner_.begin(), byOwner_.end());
}

const std::vector<engine::Ref<NavMeshObstacle>>& TrafficRegistry::navObstacles() {
  auto& rt = engine::Runtime::current();
  if (rt.frameCount() != obstaclesFrame_) {
    obstaclesFrame_ = rt.frameCount();
    obstacles_.clear();
    for (auto* o : rt.scene().findComponents<NavMeshObstacle>(true)) obstacles_.emplace_back(o);
  }
  return obstacles_;
}

const std::vector<TrafficRegistry::Entry>& TrafficRegistry::entries() {
  refresh();
  return entries_;
}

const TrafficRegistry::Entry* TrafficRegistry::find(const void* owner) {
  refresh();
  auto it = std::lower_bound(byOwner_.begin(), byOwner_.end(), std::pair<const void*, uint32_t>{owner, 0});
  return it != byOwner_.end() && it->first == owner ? &entries_[it->second] : nullptr;
}

uint64_t TrafficRegistry::add(const void* owner, engine::Transform& t, bool vehicle, const AIVehicle* ai) {
  remove(owner);
  uint64_t serial = nextSerial_++;
  entries_.push_back({engine::Ref<engine::Transform>(&t), owner, vehicle, false, {}, ai, serial});
  refreshedStep_ = -1;
  ownersStale_ = gridStale_ = true;
  return serial;
}

float gapAlongPath(const GapPath& path, size_t from, float t, float reach, const void* self,
                   const std::function<bool(const void*, const AIVehicle*)>& skip, const void** who) {
  float best = 1e9f;
  if (who) *who = nullptr;
  if (from + 1 >= path.size()) return best;
  Vec3 start = engine::lerp(path[from], path[from + 1], t);
  start.y = 0;
  // The stretch looked along, on the ground: the first leg from `t` on, then
  // whole legs as the path laid them until the look-ahead is used up. What
  // lies farther than the widest half width from all of it cannot be in the way.
  const Vec3 b0{path[from + 1].x, 0, path[from + 1].z};
  const Vec3 a0 = engine::lerp(path.leg(from).a, b0, t);
  const Vec3 ab0 = b0 - a0;
  const float len0 = ab0.length();
  constexpr float kWidest = std::max(kLaneHalfWidth, kPlayerHalfWidth);
  float x0 = start.x, x1 = start.x, z0 = start.z, z1 = start.z;
  auto widen = [&](const Vec3& a, const Vec3& b) {
    // Pairwise, in the same order a min/max over the three would take.
    x0 = std::min(std::min(x0, a.x), b.x);
    x1 = std::max(std::max(x1, a.x), b.x);
    z0 = std::min(std::min(z0, a.z), b.z);
    z1 = std::max(std::max(z1, a.z), b.z);
  };
  bool firstIn = false;
  size_t end = from + 1;  // whole legs [from + 1, end) follow the first
  float along = 0.0f;
  if (along < reach) {
    if (!(len0 < 1e-4f)) {
      firstIn = true;
      widen(a0, b0);
      along += len0;
    }
    for (; end + 1 < path.size() && along < reach; ++end) {
      const GapPath::Leg& leg = path.leg(end);
      if (leg.len < 1e-4f) continue;
      widen(leg.a, path[end + 1]);
      along += leg.len;
    }
  }
  x0 -= kWidest;
  x1 += kWidest;
  z0 -= kWidest;
  z1 += kWidest;
  TrafficRegistry::get().forEachWithin(x0, z0, x1, z1, [&](const auto& e) {
    if (e.owner == self) return;
    float halfWidth = !e.vehicle ? 1.2f : (e.ai && e.ai->trafficStatus == kTrafficPlayer) ? kPlayerHalfWidth
                                                                                          : kLaneHalfWidth;
    Vec3 q{e.position.x, 0, e.position.z};
    // The grid's cells are wider than the rectangle.
    if (q.x < x0 || q.x > x1 || q.z < z0 || q.z > z1) return;
    // Nothing farther than the look-ahead can be on the stretch looked at.
    if ((q - start).lengthSquared() > (reach + halfWidth) * (reach + halfWidth)) return;
    if (skip && skip(e.owner, e.ai)) return;
    // True once this candidate is placed (or cannot come before the best).
    auto onLeg = [&](const Vec3& a, const Vec3& ab, float len, float legAlong) {
      if (legAlong >= best) return true;
      float u = std::clamp(engine::dot(q - a, ab) / (len * len), 0.0f, 1.0f);
      float off = engine::distance(q, a + ab * u);
      // Only what is ahead: a point level with the start lies behind the bumper.
      if (off < halfWidth && legAlong + u * len > 0.5f) {
        float at = legAlong + u * len;
        if (at < best) {
          best = at;
          if (who) *who = e.owner;
        }
        return true;
      }
      return false;
    };
    float legAlong = 0.0f;
    if (firstIn) {
      if (onLeg(a0, ab0, len0, legAlong)) return;
      legAlong += len0;
    }
    for (size_t i = from + 1; i < end; ++i) {
      const GapPath::Leg& leg = path.leg(i);
      if (leg.len < 1e-4f) continue;
      if (onLeg(leg.a, leg.ab, leg.len, legAlong)) return;
      legAlong += leg.len;
    }
  });
  return best;
}

void TrafficRegistry::remove(const void* owner) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [owner](const Entry& e) { return e.owner == owner; }),
                 entries_.end());
  ownersStale_ = true;
  index();  // the grid holds indices; positions stay as read this step
}

void AIVehicle::onActivate() { serial_ = TrafficRegistry::get().add(this, transform(), true, this); }

void AIVehicle::onDeactivate() {
  if (engine::Runtime::exists()) TrafficRegistry::get().remove(this);
}

void AIVehicle::onFirstFrame() {
  network_ = RoadNetwork::find();
  body_ = object().getComponent<engine::Rigidbody>();
  laying_.reserve(64);
  scratch_.reserve(8);
  if (!network_ || network_->graph().laneCount() == 0) return;
  const RoadGraph& g = network_->graph();
  if (startLane >= 0 && startLane < static_cast<int32_t>(g.laneCount())) {
    lane_ = startLane;
    exitAlong_ = std::clamp(startAlong, 0.0f, g.laneLength(lane_));
  } else {
    LanePosition p = g.locate(transform().position(), transform().forward());
    lane_ = p.lane;
    exitAlong_ = p.along;
  }
  nextLane_ = -1;
  planAhead();
}

// Path from the current place to a little way into the next lane.
void AIVehicle::planAhead() {
  const RoadGraph& g = network_->graph();
  g.nextLanes(lane_, scratch_);
  auto& rng = engine::Runtime::current().random();
  nextLane_ = scratch_[static_cast<size_t>(rng.range(0, static_cast<int>(scratch_.size())))];
  float startAlongHere = exitAlong_;
  exitAlong_ = std::min(10.0f, g.laneLength(nextLane_) * 0.5f);
  scratch_.clear();
  scratch_.push_back(lane_);
  scratch_.push_back(nextLane_);
  g.waypoints(scratch_, {lane_, startAlongHere}, {nextLane_, exitAlong_}, laying_, 3.0f);
  path_.lay(laying_);
  segment_ = 0;
  segmentT_ = 0.0f;
}

// Two cars in each other's way: the one already holding back for the other
// keeps waiting; when both are, the earlier-registered one goes first. The
// player's car and parked cars are never passed over.
bool AIVehicle::givesWayTo(const AIVehicle& other) const {
  if (other.trafficStatus != kTrafficAI) return true;
  if (other.yieldingTo_ != this) return true;
  return yieldingTo_ == &other && serial_ > other.serial_;
}

float AIVehicle::obstacleDistance(Vec3 pos, const void** who) {
  float reach = kStopGap + 6.0f + speed_ * 1.5f;
  auto skip = [this](const void* owner, const AIVehicle* ai) {
    return owner == passing_ || (ai && !givesWayTo(*ai));
  };
  float gap = gapAlongPath(path_, segment_, segmentT_, reach, this, skip, who);
  if (gap < 1e8f) return gap;
  // The path ends a little way into the next road; what stands just beyond
  // (a car waiting past the junction) must be seen before the turn is taken.
  float left = engine::distance(pos, path_[segment_ + 1]);
  for (size_t i = segment_ + 1; i + 1 < path_.size() && left < reach; ++i) left += path_.leg(i).span;
  if (left >= reach || nextLane_ < 0) return gap;
  const RoadGraph& g = network_->graph();
  laying_.assign({path_.back(), g.lanePoint(nextLane_, std::min(g.laneLength(nextLane_), exitAlong_ + reach - left))});
  beyond_.lay(laying_);
  float further = gapAlongPath(beyond_, 0, 0.0f, reach - left, this, skip, who);
  return further < 1e8f ? left + further : gap;
}

// Only round a car that is not traffic (traffic moves on by itself), with
// room before the next junction and the oncoming lane clear far enough ahead.
bool AIVehicle::mayPass(const void* blocker, Vec3 pos, Vec3 heading) {
  auto& registry = TrafficRegistry::get();
  const TrafficRegistry::Entry* b = registry.find(blocker);
  if (!b || !b->vehicle || (b->ai && b->ai->trafficStatus == kTrafficAI)) return false;
  const RoadGraph& g = network_->graph();
  Vec3 right{heading.z, 0.0f, -heading.x};
  Vec3 bp{b->position.x, 0.0f, b->position.z};
  float nearestAhead = 1e9f;
  for (Vec3 n : g.nodes()) {
    Vec3 rel = Vec3{n.x, 0.0f, n.z} - bp;
    float ahead = engine::dot(rel, heading);
    if (ahead > 0.0f && std::fabs(engine::dot(rel, right)) < 6.0f && ahead < nearestAhead) {
      nearestAhead = ahead;
      passUntil_ = n;
    }
  }
  if (nearestAhead < kJunctionRadius + 10.0f) return false;
  float oncoming = -2.0f * g.laneOffset;
  bool clear = true;
  registry.forEachNear(pos, kPassClearAhead + std::fabs(oncoming) + 3.0f, [&](const auto& e) {
    if (e.owner == this || e.owner == blocker || !e.vehicle) return;
    Vec3 rel = e.position - pos;
    float ahead = engine::dot(rel, heading), side = engine::dot(rel, right);
    if (ahead > -6.0f && ahead < kPassClearAhead && std::fabs(side - oncoming) < 2.5f) clear = false;
  });
  return clear;
}

void AIVehicle::updatePass(Vec3 pos, Vec3 heading, float dt) {
  float want = 0.0f;
  if (passing_) {
    const TrafficRegistry::Entry* b = TrafficRegistry::get().find(passing_);
    // Done once well past it (or it went away), and always before the junction.
    Vec3 flatPos{pos.x, passUntil_.y, pos.z};
    if (!b || engine::dot(b->position - pos, heading) < -6.0f ||
        engine::distance(flatPos, passUntil_) < kJunctionRadius + 2.0f)
      passing_ = nullptr;
    else
      want = 2.0f * network_->graph().laneOffset;
  }
  float step = kPassShiftRate * dt;
  passOffset_ = std::clamp(want, passOffset_ - step, passOffset_ + step);
}

bool AIVehicle::junctionBusy(Vec3 lookPoint) const {
  const RoadGraph& g = network_->graph();
  Vec3 node = g.node(g.laneTo(lane_));
  if (engine::distance(lookPoint, node) > kJunctionRadius) return false;
  bool busy = false;
  TrafficRegistry::get().forEachNear(node, kJunctionRadius, [&](const auto& e) {
    if (e.owner == this || !e.vehicle) return;
    if (e.ai && e.ai->trafficStatus == kTrafficAI && e.ai->yieldingTo_ == this) return;  // it waits for me
    Vec3 p = e.position;
    p.y = node.y;
    if (engine::distance(p, node) < kJunctionRadius) busy = true;
  });
  return busy;
}

// Along a leg the direction holds and the car soon faces it, so most steps
// ask the same turn again: it is worked out anew only when the facing, the
// direction or the rate changed (bit for bit; the answer is the same).
engine::Quat AIVehicle::turnToward(engine::Quat facing, Vec3 dir, float rate) {
  const bool sameDir = std::memcmp(&dir, &turn_.dir, sizeof dir) == 0;
  if (!sameDir) {
    turn_.dir = dir;
    turn_.want = engine::Quat::lookRotation(dir);
  }
  if (!sameDir || !turn_.valid || std::memcmp(&facing, &turn_.from, sizeof facing) != 0 ||
      std::memcmp(&rate, &turn_.rate, sizeof rate) != 0) {
    turn_.valid = true;
    turn_.from = facing;
    turn_.rate = rate;
    turn_.to = engine::slerp(facing, turn_.want, rate);
  }
  return turn_.to;
}

void AIVehicle::onPhysicsTick() {
  if (trafficStatus != appliedStatus_) applyTrafficStatus();
  if (trafficStatus != kTrafficAI || !network_ || lane_ < 0 || path_.size() < 2) {
    speed_ = 0.0f;
    return;
  }
  const RoadGraph& g = network_->graph();
  const float dt = engine::Time::deltaTime();
  engine::Transform& tr = transform();
  Vec3 pos = tr.position();
  const engine::Quat facing = tr.rotation();  // the transform stays put until the move below
  Vec3 heading = facing * Vec3::forward();
  heading.y = 0;
  heading = heading.normalized();

  // How fast may it go: the cruise speed, slower into turns, and stop for
  // what is ahead or for a junction already taken.
  float target = cruiseSpeed;
  bool turning = engine::dot(g.laneDirection(lane_), g.laneDirection(nextLane_)) < 0.7f;
  Vec3 laneEnd = g.lanePoint(lane_, g.laneLength(lane_));
  float toEnd = engine::distance(pos, laneEnd);
  Vec3 node = g.node(g.laneTo(lane_));
  Vec3 flatPos{pos.x, node.y, pos.z};
  bool nowInJunction = engine::distance(flatPos, node) < kJunctionRadius;
  if (turning && !nowInJunction && toEnd < 25.0f) target = std::min(target, cornerSpeed + toEnd * 0.25f);
  if (turning && nowInJunction) target = std::min(target, cornerSpeed);
  const void* blocker = nullptr;
  float gap = obstacleDistance(pos, &blocker);
  if (gap < 1e8f) target = std::min(target, std::max(0.0f, (gap - kStopGap) * 0.8f));
  yieldingTo_ = target < 0.5f ? blocker : nullptr;
  if (!passing_ && blocker && waited_ > kPassAfter && mayPass(blocker, pos, heading)) passing_ = blocker;
  updatePass(pos, heading, dt);
  if (passing_ || passOffset_ > 0.05f) target = std::min(target, kPassSpeed);
  if (!nowInJunction && !inJunction_) {
    Vec3 look = pos + heading * (3.0f + speed_ * 0.8f);
    look.y = node.y;
    if (junctionBusy(look)) target = 0.0f;
  }
  inJunction_ = nowInJunction;

  if (speed_ < target)
    speed_ = std::min(target, speed_ + kAccel * dt);
  else
    speed_ = std::max(target, speed_ - kBrake * dt);

  // Waiting: honk now and then.
  if (speed_ < 0.1f && target < 0.1f) {
    waited_ += dt;
    if (waited_ > nextHonk_) {
      if (auto* h = horn.get()) h->play();
      nextHonk_ = waited_ + 6.0f;
    }
  } else {
    waited_ = 0.0f;
    nextHonk_ = 3.0f;
  }

  // Move along the path.
  float move = speed_ * dt;
  while (move > 0.0f) {
    if (segment_ + 1 >= path_.size()) {
      lane_ = nextLane_;
      planAhead();
      if (path_.size() < 2) return;
    }
    float len = path_.leg(segment_).span;
    float left = len * (1.0f - segmentT_);
    if (move < left && len > 1e-4f) {
      segmentT_ += move / len;
      move = 0.0f;
    } else {
      move -= left;
      ++segment_;
      segmentT_ = 0.0f;
    }
  }
  if (segment_ + 1 >= path_.size()) return;
  Vec3 a = path_[segment_], b = path_[segment_ + 1];
  Vec3 p = engine::lerp(a, b, segmentT_);
  p.y = pos.y;
  Vec3 dir = b - a;
  dir.y = 0;
  engine::Quat rot = facing;
  if (dir.lengthSquared() > 1e-6f) {
    dir = dir.normalized();
    Vec3 leftOfLane{-dir.z, 0.0f, dir.x};
    p += leftOfLane * passOffset_;
    // Nose toward the side it is moving to while changing lanes.
    float shift = passing_ ? kPassShiftRate : -kPassShiftRate;
    if (passOffset_ > 0.05f && passOffset_ < 2.0f * network_->graph().laneOffset - 0.05f)
      dir = (dir * std::max(speed_, 1.0f) + leftOfLane * shift).normalized();
    rot = turnToward(facing, dir, std::min(1.0f, dt * 8.0f));
  }
  // The body's moves write this same transform.
  if (auto* rb = body_.get()) {
    rb->setVelocity(heading * speed_);
    rb->movePosition(p);
    rb->moveRotation(rot);
  } else {
    tr.setPositionAndRotation(p, rot);
  }
}

ENGINE_REGISTER_TYPE(AIVehicle, "AIVehicle") {
  type.field("trafficStatus", &AIVehicle::trafficStatus)
      .field("cruiseSpeed", &AIVehicle::cruiseSpeed)
      .field("cornerSpeed", &AIVehicle::cornerSpeed)
      .field("startLane", &AIVehicle::startLane)
      .field("startAlong", &AIVehicle::startAlong)
      .field("horn", &AIVehicle::horn);
}

}  // namespace platform
