// The series' levels (written in CarLevels.cpp, BusLevels.cpp and
// TruckLevels.cpp) and the clearance check over them.
#include "app/parkgen/Levels.h"

#include <algorithm>
#include <cmath>

#include "app/parkgen/LevelDesign.h"
#include "app/parkgen/Route.h"

namespace parkgen {

using engine::Vec2;

namespace {

// A footprint on the ground, for the clearance check.
struct Box {
  Vec2 c;
  float yaw;
  Vec2 half;  // across, along
};

// Separating axis test: two rectangles are apart exactly when, along one of their four edge
// directions, the distance between centres exceeds the sum of their half extents. Boxes that just
// touch count as overlapping.
bool overlaps(const Box& a, const Box& b) {
  const Vec2 axes[4] = {rightOf(a.yaw), heading(a.yaw), rightOf(b.yaw), heading(b.yaw)};
  const Vec2 d = b.c - a.c;
  // Half the length of the box's shadow on the axis.
  auto proj = [](const Box& x, Vec2 axis) {
    const Vec2 r = rightOf(x.yaw), f = heading(x.yaw);
    return x.half.x * std::fabs(r.x * axis.x + r.y * axis.y) +
           x.half.y * std::fabs(f.x * axis.x + f.y * axis.y);
  };
  for (const Vec2& axis : axes) {
    const float dist = std::fabs(d.x * axis.x + d.y * axis.y);
    if (dist > proj(a, axis) + proj(b, axis)) return false;
  }
  return true;
}

const char* kindName(ObstacleKind k) {
  switch (k) {
    case ObstacleKind::Cone:
      return "cone";
    case ObstacleKind::Barrier:
      return "barrier";
    case ObstacleKind::ParkedCar:
      return "parked vehicle";
    case ObstacleKind::Planter:
      return "planter";
    default:
      return "bollard";
  }
}

}  // namespace

std::vector<Level> buildLevels(Series series) {
  const ParkingVehicle& v = vehicles(series).front();
  switch (series) {
    case Series::Bus:
      return busLevels(v);
    case Series::Truck:
      return truckLevels(v);
    default:
      return carLevels(v);
  }
}

// An empty result means the route is clear. Only the first vehicle of the series is tested, and
// only at the stored poses, so the check is as fine as the route's sampling.
std::vector<std::string> clearanceProblems(const std::vector<Level>& levels, Series series,
                                           float margin) {
  std::vector<std::string> problems;
  const ParkingVehicle& v = vehicles(series).front();
  for (size_t li = 0; li < levels.size(); ++li) {
    const Level& level = levels[li];
    std::vector<Box> swept;
    // Route poses are rear-axle points, so each is moved forward to the body's centre; trailer
    // poses already are centres.
    for (const Segment& s : level.route)
      for (const Pose& p : s.poses)
        swept.push_back(
            {p.p + heading(p.yaw) * v.centreOffset(), p.yaw, {v.width * 0.5f, v.length * 0.5f}});
    if (v.trailer)
      for (const Pose& t : trackTrailer(v, level.route).centres)
        swept.push_back({t.p, t.yaw, {v.width * 0.5f, v.trailerLength * 0.5f}});
    // Everything stays inside the lot's fence.
    constexpr float kLot = 72.0f;
    // Half the length counts in both directions whatever the heading, so a 4.4 m car must keep its
    // centre within 69.8 m. One report per level is enough, hence the break.
    for (const Box& b : swept)
      if (std::fabs(b.c.x) + b.half.y > kLot || std::fabs(b.c.y) + b.half.y > kLot) {
        problems.push_back("level " + std::to_string(li) + " (" + level.title +
                           "): the route leaves the lot at " + std::to_string(b.c.x) + ", " +
                           std::to_string(b.c.y));
        break;
      }
    for (const Obstacle& o : level.obstacles) {
      // The margin widens the obstacle on all four sides: a 1.85 by 4.3 m car with 0.2 m gets half
      // extents of 1.125 and 2.35. An obstacle is reported once, however many poses hit it.
      const Box box{o.pose.p, o.pose.yaw, {o.size.x * 0.5f + margin, o.size.y * 0.5f + margin}};
      if (std::any_of(swept.begin(), swept.end(), [&](const Box& b) { return overlaps(b, box); }))
        problems.push_back("level " + std::to_string(li) + " (" + level.title +
                           "): " + kindName(o.kind) + " at " + std::to_string(o.pose.p.x) + ", " +
                           std::to_string(o.pose.p.y));
    }
  }
  return problems;
}

}  // namespace parkgen
