// The bus series.
#include "app/parkgen/LevelDesign.h"

namespace parkgen {

using engine::Vec2;

// Every neighbours call in the series passes this size, so a change reaches all the levels at
// once. The first numbers of those calls, 3.9 to 4.6, are written by hand and need checking along
// with it.
constexpr Vec2 kBusSize{2.5f, 11.0f};

// Each block has its own Design, so nothing carries over between levels. The route is finished
// before park is called, the neighbours follow, and addLevel comes last; obstacles tied to a point
// on the way are placed between the route's pieces.
std::vector<Level> busLevels(const ParkingVehicle& v) {
  std::vector<Level> out;
  {
    Design d(v, "Depot Bay", south(0, -44));
    d.route.straight(34);
    d.park(1.8f, 1.6f);
    d.neighbours(4.6f, 0, 0, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Between Buses", south(0, -44));
    d.route.straight(10);
    d.coneLane(2, 6.0f, 1.5f);
    d.route.straight(12);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Left at the Lights", south(14, -44));
    d.route.straight(14).arc(12.0f, -90).straight(14);
    d.park(1.6f, 1.4f);
    d.neighbours(4.4f, 1, 0, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Right Past the Cones", south(-16, -44));
    d.route.straight(10);
    d.coneLane(2, 5.0f, 1.4f);
    d.route.arc(11.0f, 90).straight(14);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "S-Bend", south(-4, -46));
    // Equal and opposite arcs restore the heading and leave a sideways shift of 2 * 13 * (1 - cos
    // 40), about 6.1, over some 16.7 of forward travel.
    d.route.straight(8).arc(13.0f, 40).arc(13.0f, -40).straight(16);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Back Into the Depot", {{0, 30}, 180.0f});
    // Facing out of the depot: reverse straight down the lane into the bay.
    d.route.reverse().straight(10);
    d.coneLane(2, 6.0f, 1.5f);
    d.route.straight(16);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    addLevel(out, d, true);
  }
  {
    Design d(v, "Wide Slalom", south(0, -48));
    d.route.straight(6);
    d.slalom(2, 16.0f, 24.0f);
    d.route.straight(14);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Turnaround", south(-13, -44));
    // The half turn moves the lane sideways by twice its radius, from x = -13 to x = 13. The
    // planter below has fixed coordinates at x = 0, midway between the two legs, so it must be
    // moved by hand if the start or radius changes.
    d.route.straight(22).arc(13.0f, 180).straight(12);
    d.park(1.5f, 1.4f);
    d.planter({0, -22}, {10.0f, 16.0f});
    d.neighbours(4.3f, 1, 1, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Reverse Round the Corner", south(-6, -46));
    d.route.straight(40);
    // The bus first drives past the bay. Backing round the corner takes back 11 of the 40, so the
    // bay lies off the lane 29 from the start and 11 + 6 = 17 to the side.
    d.route.reverse().arc(11.0f, -90).straight(6);
    d.park(1.5f, 1.4f);
    d.neighbours(4.3f, 1, 1, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Tight Depot", south(16, -46));
    d.route.straight(10).arc(12.0f, -90).straight(6);
    d.coneLane(1, 5.0f, 1.2f);
    d.route.straight(6);
    d.park(1.2f, 1.2f);
    d.neighbours(3.9f, 2, 2, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Roadworks", south(4, -48));
    d.route.straight(10);
    // The pose is taken before the route goes on, so the barrier stays beside this point and
    // follows any change to the start.
    const Pose a = d.route.centre();
    d.barrier({a.p + rightOf(a.yaw) * (d.hw() + 3.0f) + heading(a.yaw) * 5.0f, a.yaw}, 8.0f);
    // Shifts the lane about 3.75 to the left; the mirrored pair after the second barrier brings it
    // back into line.
    d.route.arc(14.0f, -30).arc(14.0f, 30).straight(4);
    const Pose b = d.route.centre();
    // Wide of the tail's swing in the next bend.
    d.barrier({b.p - rightOf(b.yaw) * (d.hw() + 2.4f), b.yaw}, 6.0f);
    d.route.arc(14.0f, 30).arc(14.0f, -30).straight(16);
    d.park(1.4f, 1.3f);
    d.neighbours(4.2f, 1, 1, kBusSize);
    addLevel(out, d, true);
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
    addLevel(out, d, false);
  }
  {
    Design d(v, "Reverse, Tight", south(-8, -48));
    d.route.straight(6);
    d.coneLane(3, 6.0f, 1.4f);
    d.route.straight(20);
    d.route.reverse().arc(11.0f, -90).straight(7);
    d.park(1.3f, 1.3f);
    d.neighbours(4.0f, 2, 2, kBusSize);
    addLevel(out, d, true);
  }
  {
    Design d(v, "Round and Weave", south(-14, -20));
    // Here the return leg lies at x = 14, with the planter again at x = 0 between the legs.
    d.route.straight(12).arc(14.0f, 180).straight(4);
    d.slalom(2, 16.0f, 22.0f);
    d.route.straight(8);
    d.park(1.3f, 1.3f);
    d.planter({0, -4}, {12.0f, 10.0f});
    d.neighbours(4.0f, 2, 2, kBusSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Master Driver", south(12, -50));
    d.route.straight(6).arc(12.0f, -90).straight(2);
    d.slalom(2, 16.0f, 20.0f);
    d.route.straight(10);
    // The backward quarter turn and straight end 11 + 7 = 18 to the side of the lane.
    d.route.reverse().arc(11.0f, 90).straight(7);
    d.park(1.2f, 1.2f);
    d.neighbours(3.9f, 2, 2, kBusSize);
    addLevel(out, d, true);
  }
  return out;
}

}  // namespace parkgen
