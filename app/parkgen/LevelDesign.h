#pragma once
// What the level series are written with: a Design drives the series'
// vehicle along its route, places obstacles beside the way, ends the route
// in the spot and scores the level.
#include <string>
#include <vector>

#include "app/parkgen/Levels.h"
#include "app/parkgen/Route.h"

namespace parkgen {

inline constexpr engine::Vec2 kCarSize{1.85f, 4.3f};  // a parked car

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

  void cone(engine::Vec2 p) {
    level.obstacles.push_back({ObstacleKind::Cone, {p, 0}, {0.5f, 0.5f}});
  }
  void bollard(engine::Vec2 p) {
    level.obstacles.push_back({ObstacleKind::Bollard, {p, 0}, {0.35f, 0.35f}});
  }
  void barrier(Pose p, float length) {
    level.obstacles.push_back({ObstacleKind::Barrier, p, {0.4f, length}});
  }
  void planter(engine::Vec2 p, engine::Vec2 size, float yaw = 0) {
    level.obstacles.push_back({ObstacleKind::Planter, {p, yaw}, size});
  }
  void parked(Pose p, int variant, engine::Vec2 size = kCarSize) {
    level.obstacles.push_back({ObstacleKind::ParkedCar, p, size, variant});
  }
  // Cones on both sides of the body's path now, `gap` clear of its sides.
  void gateHere(float gap);
  // A lane of cones: `count` gates every `spacing` metres while driving straight.
  void coneLane(int count, float spacing, float gap);
  // Slalom: weave round cones set on the centre line.
  void slalom(int gates, float radius, float degrees);
  // Parallel parking: cars along the kerb ahead of and behind a gap of
  // `gapLength` round the spot (paints `ahead`, `behind`), and one more
  // beyond them at the `third` end (paint `thirdPaint`).
  enum End { Ahead, Behind };
  void kerbside(float gapLength, int ahead, int behind, End third, int thirdPaint);
  // Cars in the neighbouring bays of the spot (spacing apart), and painted
  // bays beyond.
  void neighbours(float spacing, int left, int right, engine::Vec2 size = kCarSize,
                  int paintFrom = 0);
  float spotLength() const { return level.spotSize.y; }
  Pose spotCentre() const;
  // Ends the route here: the spot is where the vehicle now stands.
  void park(float widthGap, float lengthGap);
  // Front bumper to back bumper (of the trailer, for a truck) as it stands now.
  float bodyLength() const;
  Level finish(bool timeLimit, int index);

 private:
  // The tractor's front bumper and the trailer's back one, as they stand now.
  struct RigEnds {
    engine::Vec2 front, rear;
  };
  RigEnds rigEnds() const;
};

Pose south(float x, float z = -40.0f);

// Finishes the design as the next level of the series.
void addLevel(std::vector<Level>& series, Design& d, bool timeLimit);

// The levels of each series, laid out for its first vehicle.
std::vector<Level> carLevels(const ParkingVehicle& v);
std::vector<Level> busLevels(const ParkingVehicle& v);
std::vector<Level> truckLevels(const ParkingVehicle& v);

}  // namespace parkgen
