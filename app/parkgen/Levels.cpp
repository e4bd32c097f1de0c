#include "app/parkgen/Levels.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/parkgen/Route.h"

namespace parkgen {

using engine::Vec2;

namespace {

constexpr Vec2 kCarSize{1.85f, 4.3f};  // a parked car

// ---- level building blocks ----

struct Design {
  const ParkingVehicle& v;
  Level level;
  RouteBuilder route;
  Design(const ParkingVehicle& vehicle, const std::string& title, Pose start)
      : v(vehicle), route(vehicle, start) {
    level.title = title;
    level.start = start;
  }
  float hw() const { return v.width * 0.5f; }

  void cone(Vec2 p) { level.obstacles.push_back({ObstacleKind::Cone, {p, 0}, {0.5f, 0.5f}}); }
  void bollard(Vec2 p) {
    level.obstacles.push_back({ObstacleKind::Bollard, {p, 0}, {0.35f, 0.35f}});
  }
  void barrier(Pose p, float length) {
    level.obstacles.push_back({ObstacleKind::Barrier, p, {0.4f, length}});
  }
  void planter(Vec2 p, Vec2 size, float yaw = 0) {
    level.obstacles.push_back({ObstacleKind::Planter, {p, yaw}, size});
  }
  void parked(Pose p, int variant, Vec2 size = kCarSize) {
    level.obstacles.push_back({ObstacleKind::ParkedCar, p, size, variant});
  }
  // Cones on both sides of the body's path now, `gap` clear of its sides.
  void gateHere(float gap) {
    const Pose c = route.centre();
    const Vec2 r = rightOf(c.yaw);
    cone(c.p + r * (hw() + gap));
    cone(c.p - r * (hw() + gap));
  }
  // A lane of cones: `count` gates every `spacing` metres while driving straight.
  void coneLane(int count, float spacing, float gap) {
    for (int i = 0; i < count; ++i) {
      gateHere(gap);
      route.straight(spacing);
    }
    gateHere(gap);
  }
  // Slalom: weave round cones set on the centre line.
  void slalom(int gates, float radius, float degrees) {
    const float sideShift = 2.0f * radius * (1.0f - std::cos(degrees * engine::kDeg2Rad));
    for (int i = 0; i < gates; ++i) {
      const float dir = i % 2 == 0 ? 1.0f : -1.0f;
      route.arc(radius, dir * degrees);
      const Pose c = route.centre();
      // The cone stands on the line the weave crosses, on the far side.
      // Long bodies swing their ends wider through the weave.
      cone(c.p - rightOf(c.yaw) * dir * (sideShift * 0.5f + hw() + 0.9f + 0.12f * v.length));
      route.arc(radius, -dir * degrees);
      route.straight(2.0f);
    }
  }
  // Cars in the neighbouring bays of the spot (spacing apart), and painted
  // bays beyond.
  void neighbours(float spacing, int left, int right, Vec2 size = kCarSize, int paintFrom = 0) {
    const Pose s = finalCentre();
    for (int side : {-1, 1}) {
      const int n = side < 0 ? left : right;
      for (int i = 1; i <= 3; ++i) {
        const Pose bay{s.p + rightOf(s.yaw) * (static_cast<float>(side * i) * spacing), s.yaw};
        level.extraBays.push_back(bay);
        // Parked cars face either way, as drivers leave them.
        if (i <= n)
          parked({bay.p + heading(s.yaw) * (spotLength() * 0.5f - size.y * 0.5f - 0.4f),
                  (i + paintFrom) % 3 == 0 ? s.yaw + 180.0f : s.yaw},
                 paintFrom + i + (side < 0 ? 3 : 0), size);
      }
    }
  }
  Pose finalCentre() const { return spotCentre(); }
  float spotLength() const { return level.spotSize.y; }
  Pose spotCentre() const {
    if (!v.trailer) return route.centre();
    const TrailerTrack t = trackTrailer(v, route.segments());
    const Pose tractor = route.centre();
    const Vec2 front = tractor.p + heading(tractor.yaw) * (v.length * 0.5f);
    const Pose& tc = t.centres.back();
    const Vec2 rear = tc.p - heading(tc.yaw) * (v.trailerLength * 0.5f);
    return {(front + rear) * 0.5f, tractor.yaw};
  }
  // Ends the route here: the spot is where the vehicle now stands.
  void park(float widthGap, float lengthGap) {
    level.route = route.segments();
    level.spot = spotCentre();
    level.bodyLength = bodyLength();
    level.spotSize = {v.width + widthGap, level.bodyLength + lengthGap};
  }
  // Front bumper to back bumper (of the trailer, for a truck) as it stands now.
  float bodyLength() const {
    if (!v.trailer) return v.length;
    const TrailerTrack t = trackTrailer(v, route.segments());
    const Pose tractor = route.centre();
    const Vec2 front = tractor.p + heading(tractor.yaw) * (v.length * 0.5f);
    const Pose& tc = t.centres.back();
    const Vec2 rear = tc.p - heading(tc.yaw) * (v.trailerLength * 0.5f);
    return (front - rear).length();
  }
  Level finish(bool timeLimit, int index) {
    level.timeLimit = timeLimit;
    const float base = (v.trailer                       ? 45.0f
                        : v.style == BodyStyle::CityBus ? 38.0f
                                                        : 30.0f) +
                       (v.trailer ? 16.0f : 12.0f) * static_cast<float>(index) +
                       (timeLimit ? 15.0f : 0.0f);
    const int b = static_cast<int>(std::lround(base / 5.0f)) * 5;
    level.coins[0] = b;
    level.coins[1] = b * 6 / 10;
    level.coins[2] = b * 3 / 10;
    level.coins[3] = b / 10;
    if (timeLimit) {
      // Twice what a careful driver needs (about 2 m/s, 6 s per gear change,
      // the hold), in whole minutes of the limit.
      float metres = 0.0f;
      for (const Segment& s : level.route)
        for (size_t i = 1; i < s.poses.size(); ++i)
          metres += (s.poses[i].p - s.poses[i - 1].p).length();
      const float need =
          2.0f * (metres / 2.0f + 6.0f * static_cast<float>(level.route.size()) + 6.0f);
      level.minutes = std::max(0, static_cast<int>(std::ceil(need / 59.0f)) - 1);
    }
    return level;
  }
};

Pose south(float x, float z = -40.0f) {
  return {{x, z}, 0.0f};
}

// ---- the car series ----
std::vector<Level> carLevels(const ParkingVehicle& v) {
  std::vector<Level> out;
  auto add = [&](Design& d, bool timeLimit) {
    out.push_back(d.finish(timeLimit, static_cast<int>(out.size())));
  };
  {
    Design d(v, "First Bay", south(0, -34));
    d.route.straight(26);
    d.park(1.6f, 1.4f);
    d.neighbours(3.6f, 0, 0);
    add(d, false);
  }
  {
    Design d(v, "Left Turn", south(8, -36));
    d.route.straight(14).arc(7, -90).straight(10);
    d.park(1.4f, 1.2f);
    d.neighbours(3.5f, 1, 0);
    add(d, false);
  }
  {
    Design d(v, "Cones on the Right", south(-10, -36));
    d.route.straight(10);
    d.coneLane(2, 4.0f, 1.2f);
    d.route.arc(7, 90).straight(4);
    d.coneLane(2, 3.0f, 1.0f);
    d.route.straight(2);
    d.park(1.3f, 1.2f);
    d.neighbours(3.4f, 1, 1);
    add(d, false);
  }
  {
    Design d(v, "Between Two Cars", south(0, -36));
    d.route.straight(8);
    d.coneLane(3, 5.0f, 1.1f);
    d.route.straight(6);
    d.park(1.1f, 1.2f);
    d.neighbours(3.0f, 2, 2);
    add(d, false);
  }
  {
    Design d(v, "Slalom", south(0, -40));
    d.route.straight(6);
    d.slalom(3, 9.0f, 28.0f);
    d.route.straight(8);
    d.park(1.2f, 1.2f);
    d.neighbours(3.1f, 1, 2);
    add(d, false);
  }
  {
    Design d(v, "Cone Alley", south(-12, -38));
    d.route.straight(4);
    d.coneLane(4, 3.5f, 0.8f);
    d.route.straight(4).arc(6.5f, 90).straight(3);
    d.coneLane(2, 3.0f, 0.8f);
    d.route.straight(3);
    d.park(1.0f, 1.0f);
    d.neighbours(2.9f, 2, 1);
    add(d, true);
  }
  {
    Design d(v, "Back It In", south(-4, -36));
    d.route.straight(26);
    d.route.reverse().arc(6.0f, -90).straight(3.5f);
    d.park(1.2f, 1.2f);
    d.neighbours(3.2f, 1, 1);
    add(d, false);
  }
  {
    Design d(v, "Tight Corner", south(-14, -38));
    d.route.straight(8).arc(6.5f, 90).straight(6);
    d.coneLane(2, 3.0f, 0.9f);
    d.route.arc(6.5f, -90).straight(8);
    d.park(0.9f, 1.0f);
    d.neighbours(2.8f, 2, 2);
    add(d, false);
  }
  {
    Design d(v, "Parallel Parking", south(0, -36));
    // Along the kerb, past the gap, then back into it with two arcs.
    d.route.straight(22);
    d.route.reverse().arc(4.8f, 44.0f).arc(4.8f, -44.0f);
    d.route.drive().straight(0.6f);
    d.park(0.8f, 2.6f);
    const Pose s = d.route.centre();
    const float gapLength = v.length + 5.0f;
    d.parked({s.p + heading(s.yaw) * (gapLength * 0.5f + kCarSize.y * 0.5f), s.yaw}, 1);
    d.parked({s.p - heading(s.yaw) * (gapLength * 0.5f + kCarSize.y * 0.5f), s.yaw}, 4);
    d.parked({s.p - heading(s.yaw) * (gapLength * 0.5f + kCarSize.y * 1.5f + 1.2f), s.yaw}, 2);
    d.level.extraBays.clear();
    add(d, false);
  }
  {
    Design d(v, "Around the Island", south(-9, -36));
    d.route.straight(20).arc(9.0f, 180).straight(6);
    d.park(1.1f, 1.1f);
    d.planter({0, -14}, {6.0f, 10.0f});
    d.neighbours(3.0f, 1, 1);
    add(d, false);
  }
  {
    Design d(v, "Reverse Between Cars", south(-6, -38));
    d.route.straight(6);
    d.coneLane(3, 4.5f, 1.0f);
    d.route.straight(10);
    d.route.reverse().arc(6.0f, 90).straight(3.8f);
    d.park(1.0f, 1.1f);
    d.neighbours(2.9f, 2, 2);
    add(d, true);
  }
  {
    Design d(v, "Chicane", south(4, -40));
    d.route.straight(8);
    const Pose a = d.route.centre();
    d.barrier({a.p + rightOf(a.yaw) * (d.hw() + 2.2f) + heading(a.yaw) * 4.0f, a.yaw}, 6.0f);
    d.route.arc(8.0f, -35).arc(8.0f, 35).straight(3);
    const Pose b = d.route.centre();
    d.barrier({b.p - rightOf(b.yaw) * (d.hw() + 1.1f), b.yaw}, 5.0f);
    d.route.arc(8.0f, 35).arc(8.0f, -35).straight(4).arc(6.5f, 90).straight(7);
    d.park(1.0f, 1.0f);
    d.neighbours(2.9f, 2, 2);
    add(d, false);
  }
  {
    Design d(v, "Parallel, Tight", south(2, -36));
    d.route.straight(6);
    d.coneLane(2, 4.0f, 1.4f);
    d.route.straight(12);
    d.route.reverse().arc(4.3f, 44.0f).arc(4.3f, -44.0f);
    d.route.drive().straight(0.5f);
    d.park(0.7f, 2.2f);
    const Pose s = d.route.centre();
    const float gapLength = v.length + 3.9f;
    d.parked({s.p + heading(s.yaw) * (gapLength * 0.5f + kCarSize.y * 0.5f), s.yaw}, 5);
    d.parked({s.p - heading(s.yaw) * (gapLength * 0.5f + kCarSize.y * 0.5f), s.yaw}, 0);
    d.parked({s.p + heading(s.yaw) * (gapLength * 0.5f + kCarSize.y * 1.5f + 1.2f), s.yaw}, 3);
    d.level.extraBays.clear();
    add(d, true);
  }
  {
    Design d(v, "Long Way Round", south(10, -40));
    d.route.straight(6).arc(7.0f, -90).straight(8).arc(7.0f, 90).straight(10);
    d.coneLane(2, 3.5f, 1.0f);
    d.route.straight(14);
    d.route.reverse().arc(6.0f, -90).straight(3.6f);
    d.park(1.0f, 1.0f);
    d.neighbours(2.9f, 2, 2);
    add(d, false);
  }
  {
    Design d(v, "Master Parker", south(-16, -40));
    d.route.straight(4);
    d.slalom(2, 9.0f, 28.0f);
    d.route.arc(8.0f, 180).straight(4);
    d.coneLane(2, 3.5f, 0.9f);
    d.route.straight(13);
    d.route.reverse().arc(6.0f, 90).straight(3.8f);
    d.park(0.9f, 1.0f);
    d.neighbours(2.8f, 2, 2);
    add(d, true);
  }
  return out;
}

// ---- the bus series ----
constexpr Vec2 kBusSize{2.5f, 11.0f};

std::vector<Level> busLevels(const ParkingVehicle& v) {
  std::vector<Level> out;
  auto add = [&](Design& d, bool timeLimit) {
    out.push_back(d.finish(timeLimit, static_cast<int>(out.size())));
  };
  {
    Design d(v, "Depot Bay", south(0, -44));
    d.route.straight(34);
    d.park(1.8f, 1.6f);
    d.neighbours(4.6f, 0, 0, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Between Buses", south(0, -44));
    d.route.straight(10);
    d.coneLane(2, 6.0f, 1.5f);
    d.route.straight(12);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Left at the Lights", south(14, -44));
    d.route.straight(14).arc(12.0f, -90).straight(14);
    d.park(1.6f, 1.4f);
    d.neighbours(4.4f, 1, 0, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Right Past the Cones", south(-16, -44));
    d.route.straight(10);
    d.coneLane(2, 5.0f, 1.4f);
    d.route.arc(11.0f, 90).straight(14);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "S-Bend", south(-4, -46));
    d.route.straight(8).arc(13.0f, 40).arc(13.0f, -40).straight(16);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Back Into the Depot", {{0, 30}, 180.0f});
    // Facing out of the depot: reverse straight down the lane into the bay.
    d.route.reverse().straight(10);
    d.coneLane(2, 6.0f, 1.5f);
    d.route.straight(16);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    add(d, true);
  }
  {
    Design d(v, "Wide Slalom", south(0, -48));
    d.route.straight(6);
    d.slalom(2, 16.0f, 24.0f);
    d.route.straight(14);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Turnaround", south(-13, -44));
    d.route.straight(22).arc(13.0f, 180).straight(12);
    d.park(1.5f, 1.4f);
    d.planter({0, -22}, {10.0f, 16.0f});
    d.neighbours(4.3f, 1, 1, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Reverse Round the Corner", south(-6, -46));
    d.route.straight(40);
    d.route.reverse().arc(11.0f, -90).straight(6);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Tight Depot", south(16, -46));
    d.route.straight(10).arc(12.0f, -90).straight(6);
    d.coneLane(1, 5.0f, 1.2f);
    d.route.straight(6);
    d.park(1.2f, 1.2f);
    d.neighbours(3.9f, 2, 2, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Roadworks", south(4, -48));
    d.route.straight(10);
    const Pose a = d.route.centre();
    d.barrier({a.p + rightOf(a.yaw) * (d.hw() + 3.0f) + heading(a.yaw) * 5.0f, a.yaw}, 8.0f);
    d.route.arc(14.0f, -30).arc(14.0f, 30).straight(4);
    const Pose b = d.route.centre();
    // Wide of the tail's swing in the next bend.
    d.barrier({b.p - rightOf(b.yaw) * (d.hw() + 2.4f), b.yaw}, 6.0f);
    d.route.arc(14.0f, 30).arc(14.0f, -30).straight(16);
    d.park(1.4f, 1.3f);
    d.neighbours(4.2f, 1, 1, kBusSize);
    add(d, true);
  }
  {
    Design d(v, "Narrow S", south(-8, -48));
    d.route.straight(6);
    d.coneLane(1, 5.0f, 1.2f);
    d.route.arc(13.0f, 40).arc(13.0f, -40).straight(6);
    d.coneLane(1, 5.0f, 1.1f);
    d.route.straight(10);
    d.park(1.2f, 1.2f);
    d.neighbours(3.9f, 2, 2, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Reverse, Tight", south(-8, -48));
    d.route.straight(6);
    d.coneLane(3, 6.0f, 1.4f);
    d.route.straight(20);
    d.route.reverse().arc(11.0f, -90).straight(7);
    d.park(1.3f, 1.3f);
    d.neighbours(4.0f, 2, 2, kBusSize);
    add(d, true);
  }
  {
    Design d(v, "Round and Weave", south(-14, -20));
    d.route.straight(12).arc(14.0f, 180).straight(4);
    d.slalom(2, 16.0f, 22.0f);
    d.route.straight(8);
    d.park(1.3f, 1.3f);
    d.planter({0, -4}, {12.0f, 10.0f});
    d.neighbours(4.0f, 2, 2, kBusSize);
    add(d, false);
  }
  {
    Design d(v, "Master Driver", south(12, -50));
    d.route.straight(6).arc(12.0f, -90).straight(2);
    d.slalom(2, 16.0f, 20.0f);
    d.route.straight(10);
    d.route.reverse().arc(11.0f, 90).straight(7);
    d.park(1.2f, 1.2f);
    d.neighbours(3.9f, 2, 2, kBusSize);
    add(d, true);
  }
  return out;
}

// ---- the truck series (forward only: a trailer is not for reversing) ----
constexpr Vec2 kTruckSize{2.5f, 16.0f};

std::vector<Level> truckLevels(const ParkingVehicle& v) {
  std::vector<Level> out;
  auto add = [&](Design& d, bool timeLimit) {
    out.push_back(d.finish(timeLimit, static_cast<int>(out.size())));
  };
  {
    Design d(v, "Loading Dock", south(0, -52));
    d.route.straight(48);
    d.park(1.8f, 1.6f);
    d.neighbours(4.8f, 0, 0, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Cone Lane", south(0, -52));
    d.route.straight(12);
    d.coneLane(3, 7.0f, 1.6f);
    d.route.straight(20);
    d.park(1.6f, 1.5f);
    d.neighbours(4.6f, 1, 1, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Gentle Left", south(10, -54));
    d.route.straight(10).arc(22.0f, -30).straight(4).arc(22.0f, 30).straight(30);
    d.park(1.6f, 1.5f);
    d.neighbours(4.6f, 1, 0, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Gentle Right", south(-10, -54));
    d.route.straight(10).arc(20.0f, 35).straight(2).arc(20.0f, -35).straight(30);
    d.park(1.6f, 1.5f);
    d.neighbours(4.6f, 1, 1, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Lane Change", south(-6, -56));
    d.route.straight(8).arc(24.0f, 25).arc(24.0f, -25).straight(8);
    d.coneLane(2, 6.0f, 1.5f);
    d.route.straight(20);
    d.park(1.5f, 1.5f);
    d.neighbours(4.5f, 1, 1, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Left Into the Yard", {{-34, -30}, 90.0f});
    d.route.straight(16).arc(16.0f, -90).straight(32);
    d.park(1.6f, 1.5f);
    d.neighbours(4.6f, 1, 1, kTruckSize);
    add(d, true);
  }
  {
    Design d(v, "Truck Slalom", south(0, -56));
    d.route.straight(6);
    d.slalom(2, 26.0f, 18.0f);
    d.route.straight(28);
    d.park(1.5f, 1.5f);
    d.neighbours(4.5f, 1, 1, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Right at the Gate", {{34, -30}, -90.0f});
    d.route.straight(10);
    d.coneLane(1, 6.0f, 1.5f);
    d.route.straight(10).arc(15.0f, 90).straight(8);
    d.coneLane(2, 7.0f, 1.4f);
    d.route.straight(12);
    d.park(1.5f, 1.4f);
    d.neighbours(4.4f, 1, 1, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Between Trucks", south(6, -56));
    d.route.straight(8).arc(24.0f, -25).arc(24.0f, 25).straight(32);
    d.park(1.3f, 1.4f);
    d.neighbours(4.0f, 2, 2, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Turn Round the Yard", south(-15, -50));
    d.route.straight(30).arc(15.0f, 180).straight(34);
    d.park(1.5f, 1.5f);
    d.planter({0, -23}, {8.0f, 10.0f});
    d.neighbours(4.4f, 1, 1, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Roadworks Chicane", south(4, -58));
    d.route.straight(10);
    const Pose a = d.route.centre();
    d.barrier({a.p + rightOf(a.yaw) * (d.hw() + 3.0f) + heading(a.yaw) * 6.0f, a.yaw}, 10.0f);
    d.route.arc(26.0f, -20).arc(26.0f, 20).straight(4);
    const Pose b = d.route.centre();
    d.barrier({b.p - rightOf(b.yaw) * (d.hw() + 1.6f), b.yaw}, 8.0f);
    d.route.arc(26.0f, 20).arc(26.0f, -20).straight(30);
    d.park(1.5f, 1.5f);
    d.neighbours(4.4f, 1, 1, kTruckSize);
    add(d, true);
  }
  {
    Design d(v, "Zig-Zag", {{-36, -40}, 90.0f});
    d.route.straight(8)
        .arc(16.0f, -90)
        .straight(6)
        .arc(16.0f, 90)
        .straight(8)
        .arc(16.0f, -90)
        .straight(30);
    d.park(1.5f, 1.5f);
    d.neighbours(4.4f, 1, 1, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Narrow Gates", south(0, -58));
    d.route.straight(8);
    d.coneLane(4, 6.0f, 1.0f);
    d.route.straight(24);
    d.park(1.2f, 1.3f);
    d.neighbours(3.9f, 2, 2, kTruckSize);
    add(d, true);
  }
  {
    Design d(v, "Round and Weave", south(-16, -12));
    d.route.straight(16).arc(16.0f, 180).straight(4);
    d.slalom(2, 26.0f, 16.0f);
    d.route.straight(26);
    d.park(1.3f, 1.4f);
    d.planter({0, 0}, {10.0f, 12.0f});
    d.neighbours(4.0f, 2, 2, kTruckSize);
    add(d, false);
  }
  {
    Design d(v, "Master Trucker", {{-38, -44}, 90.0f});
    d.route.straight(6).arc(24.0f, -25).arc(24.0f, 25).straight(4).arc(16.0f, -90).straight(6);
    d.coneLane(2, 6.0f, 1.2f);
    d.route.straight(24);
    d.park(1.2f, 1.3f);
    d.neighbours(3.9f, 2, 2, kTruckSize);
    add(d, true);
  }
  return out;
}

// ---- clearance ----
struct Box {
  Vec2 c;
  float yaw;
  Vec2 half;  // across, along
};

bool overlaps(const Box& a, const Box& b) {
  const Vec2 axes[4] = {rightOf(a.yaw), heading(a.yaw), rightOf(b.yaw), heading(b.yaw)};
  const Vec2 d = b.c - a.c;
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

std::vector<std::string> clearanceProblems(const std::vector<Level>& levels, Series series,
                                           float margin) {
  std::vector<std::string> problems;
  const ParkingVehicle& v = vehicles(series).front();
  for (size_t li = 0; li < levels.size(); ++li) {
    const Level& level = levels[li];
    std::vector<Box> swept;
    for (const Segment& s : level.route)
      for (const Pose& p : s.poses)
        swept.push_back(
            {p.p + heading(p.yaw) * v.centreOffset(), p.yaw, {v.width * 0.5f, v.length * 0.5f}});
    if (v.trailer)
      for (const Pose& t : trackTrailer(v, level.route).centres)
        swept.push_back({t.p, t.yaw, {v.width * 0.5f, v.trailerLength * 0.5f}});
    // Everything stays inside the lot's fence.
    constexpr float kLot = 72.0f;
    for (const Box& b : swept)
      if (std::fabs(b.c.x) + b.half.y > kLot || std::fabs(b.c.y) + b.half.y > kLot) {
        problems.push_back("level " + std::to_string(li) + " (" + level.title +
                           "): the route leaves the lot at " + std::to_string(b.c.x) + ", " +
                           std::to_string(b.c.y));
        break;
      }
    for (const Obstacle& o : level.obstacles) {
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
