/*
 * Traces a vehicle's rear axle along straights and arcs, then replays the samples to find how a
 * hitched trailer follows. Moves go through step, which advances the shared pose and appends it to
 * the last segment, so a segment must exist before the first move; the constructor sees to that.
 * Each change of gear starts a segment at the current pose, so the joint appears in both
 * neighbours.
 */
#include "app/parkgen/Route.h"

#include <cmath>

namespace parkgen {

using engine::Vec2;

Vec2 heading(float yaw) {
  return {std::sin(yaw * engine::kDeg2Rad), std::cos(yaw * engine::kDeg2Rad)};
}
Vec2 rightOf(float yaw) {
  return heading(yaw + 90.0f);
}

namespace {
constexpr float kStep = 0.2f;
}

// Keeps a reference to the vehicle, which must therefore outlive the builder.
RouteBuilder::RouteBuilder(const ParkingVehicle& v, Pose start) : v_(v), pose_(start) {
  drive();
}

RouteBuilder& RouteBuilder::drive() {
  if (segments_.empty() || segments_.back().reverse) {
    segments_.push_back({false, {pose_}});
  }
  return *this;
}

RouteBuilder& RouteBuilder::reverse() {
  // A segment with only its start pose holds no movement, so it is dropped instead of leaving an
  // empty leg.
  if (segments_.back().poses.size() <= 1) segments_.pop_back();
  if (segments_.empty() || !segments_.back().reverse) segments_.push_back({true, {pose_}});
  return *this;
}

void RouteBuilder::step(float ds, float dyaw) {
  // Using the heading halfway through the turn keeps the samples on the arc; the starting heading
  // would push them off it.
  const float mid = pose_.yaw + dyaw * 0.5f;
  const float dir = segments_.back().reverse ? -1.0f : 1.0f;
  pose_.p += heading(mid) * (ds * dir);
  pose_.yaw += dyaw;
  segments_.back().poses.push_back(pose_);
}

RouteBuilder& RouteBuilder::straight(float metres) {
  const int n = std::max(1, static_cast<int>(std::lround(metres / kStep)));
  for (int i = 0; i < n; ++i) step(metres / static_cast<float>(n), 0.0f);
  return *this;
}

RouteBuilder& RouteBuilder::arc(float radius, float degrees) {
  const float length = radius * std::fabs(degrees) * engine::kDeg2Rad;
  // arc(16, 90) is 25.13 m long and becomes 126 steps of about 0.2 m and 0.71 degrees.
  const int n = std::max(1, static_cast<int>(std::lround(length / kStep)));
  for (int i = 0; i < n; ++i) step(length / static_cast<float>(n), degrees / static_cast<float>(n));
  return *this;
}

Pose RouteBuilder::centre() const {
  return {pose_.p + heading(pose_.yaw) * v_.centreOffset(), pose_.yaw};
}

TrailerTrack trackTrailer(const ParkingVehicle& v, const std::vector<Segment>& route) {
  TrailerTrack t;
  if (route.empty() || route.front().poses.empty()) return t;
  const float lt = v.trailerWheelbase();
  // The trailer's axle, dragged along behind the hitch at a fixed distance.
  const Pose& first = route.front().poses.front();
  Vec2 hitch = first.p + heading(first.yaw) * v.hitchAhead;
  Vec2 axle = hitch - heading(first.yaw) * lt;
  for (const Segment& s : route)
    for (const Pose& p : s.poses) {
      hitch = p.p + heading(p.yaw) * v.hitchAhead;
      Vec2 d = hitch - axle;
      const float len = d.length();
      // Puts the axle back at distance lt from the hitch; the guard avoids dividing by zero.
      if (len > 1e-4f) axle = hitch - d * (lt / len);
      d = hitch - axle;
      const float yaw = std::atan2(d.x, d.y) * engine::kRad2Deg;
      // Body centre: from the kingpin back by half the box less the kingpin inset.
      const Vec2 centre = hitch - heading(yaw) * (v.trailerLength * 0.5f - v.kingpinFromFront);
      t.centres.push_back({centre, yaw});
    }
  return t;
}

}  // namespace parkgen
