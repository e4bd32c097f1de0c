#pragma once
// The parking levels of the three series. Each level is written as the
// route the vehicle takes (straights and arcs, forward or in reverse); the
// parking spot is where the route ends, and obstacles are placed beside
// the route. A clearance check proves every obstacle clears the swept body
// (and trailer) along the route by a margin, so the route the bot follows
// is a way through.
#include <string>
#include <vector>

#include "app/parkgen/Vehicles.h"
#include "engine/core/Math.h"

namespace parkgen {

// A pose on the ground: position and heading (degrees, 0 faces +z, 90 +x).
struct Pose {
  engine::Vec2 p;
  float yaw = 0.0f;
};
engine::Vec2 heading(float yawDegrees);
engine::Vec2 rightOf(float yawDegrees);

// A stretch of the route driven in one gear: rear-axle points and headings.
struct Segment {
  bool reverse = false;
  std::vector<Pose> poses;
};

enum class ObstacleKind { Cone, Barrier, ParkedCar, Planter, Bollard };
struct Obstacle {
  ObstacleKind kind;
  Pose pose;
  engine::Vec2 size;  // width (across), length (along its heading)
  int variant = 0;    // paint of a parked car
};

struct Level {
  std::string title;
  Pose start;  // rear axle at the start
  std::vector<Segment> route;
  Pose spot;              // body centre when parked
  engine::Vec2 spotSize;  // width, length of the painted bay
  float bodyLength = 0;   // bumper to bumper of the parked vehicle (with its trailer)
  std::vector<Obstacle> obstacles;
  std::vector<Pose> extraBays;  // painted neighbour bays (looks only)
  bool timeLimit = false;
  int minutes = 0;
  int coins[4] = {3, 2, 1, 0};
};

std::vector<Level> buildLevels(Series series);

// Every obstacle that comes within `margin` of the vehicle (or its trailer)
// anywhere along the route, as "level N: <kind> at x, z" lines.
std::vector<std::string> clearanceProblems(const std::vector<Level>& levels, Series series,
                                           float margin);

}  // namespace parkgen
