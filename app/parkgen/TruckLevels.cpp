// The truck series (forward only: a trailer is not for reversing).
#include "app/parkgen/LevelDesign.h"

namespace parkgen {

using engine::Vec2;

// Width and length in metres of the parked trucks handed to neighbours.
constexpr Vec2 kTruckSize{2.5f, 16.0f};

// Returns the levels in the order of the blocks, each with its own Design so nothing carries over.
// The route is built step by step, and what is placed along it depends on how far it has got, so
// the order of calls within a block matters: park follows the last move.
std::vector<Level> truckLevels(const ParkingVehicle& v) {
  std::vector<Level> out;
  {
    Design d(v, "Loading Dock", south(0, -52));
    d.route.straight(48);
    d.park(1.8f, 1.6f);
    d.neighbours(4.8f, 0, 0, kTruckSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Cone Lane", south(0, -52));
    d.route.straight(12);
    d.coneLane(3, 7.0f, 1.6f);
    d.route.straight(20);
    d.park(1.6f, 1.5f);
    d.neighbours(4.6f, 1, 1, kTruckSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Gentle Left", south(10, -54));
    // Equal and opposite arcs restore the heading. The axle ends 5.9 m to the left from the arcs
    // plus 2 m from the slanted straight.
    d.route.straight(10).arc(22.0f, -30).straight(4).arc(22.0f, 30).straight(30);
    d.park(1.6f, 1.5f);
    d.neighbours(4.6f, 1, 0, kTruckSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Gentle Right", south(-10, -54));
    // The mirrored idea with a sharper turn: about 8.4 m to the right in all.
    d.route.straight(10).arc(20.0f, 35).straight(2).arc(20.0f, -35).straight(30);
    d.park(1.6f, 1.5f);
    d.neighbours(4.6f, 1, 1, kTruckSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Lane Change", south(-6, -56));
    // Two 25 degree arcs of radius 24 shift the axle 4.5 m to the right without a straight between
    // them.
    d.route.straight(8).arc(24.0f, 25).arc(24.0f, -25).straight(8);
    d.coneLane(2, 6.0f, 1.5f);
    d.route.straight(20);
    d.park(1.5f, 1.5f);
    d.neighbours(4.5f, 1, 1, kTruckSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Left Into the Yard", {{-34, -30}, 90.0f});
    // Heading 90 points along x, and the left turn brings it to 0. The axle travels 32 m in x and
    // 48 m in y.
    d.route.straight(16).arc(16.0f, -90).straight(32);
    d.park(1.6f, 1.5f);
    d.neighbours(4.6f, 1, 1, kTruckSize);
    addLevel(out, d, true);
  }
  {
    Design d(v, "Truck Slalom", south(0, -56));
    d.route.straight(6);
    d.slalom(2, 26.0f, 18.0f);
    d.route.straight(28);
    d.park(1.5f, 1.5f);
    d.neighbours(4.5f, 1, 1, kTruckSize);
    addLevel(out, d, false);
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
    addLevel(out, d, false);
  }
  {
    Design d(v, "Between Trucks", south(6, -56));
    d.route.straight(8).arc(24.0f, -25).arc(24.0f, 25).straight(32);
    d.park(1.3f, 1.4f);
    d.neighbours(4.0f, 2, 2, kTruckSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Turn Round the Yard", south(-15, -50));
    // A half turn of radius 15 brings the truck back 30 m to the side, so the planter, 15 m from
    // the start's x, lies between the two legs.
    d.route.straight(30).arc(15.0f, 180).straight(34);
    d.park(1.5f, 1.5f);
    d.planter({0, -23}, {8.0f, 10.0f});
    d.neighbours(4.4f, 1, 1, kTruckSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Roadworks Chicane", south(4, -58));
    d.route.straight(10);
    // Taken before the next moves, so the barrier is placed from this point: 6 m ahead, on the
    // right, while the route bends 3.1 m to the left.
    const Pose a = d.route.centre();
    d.barrier({a.p + rightOf(a.yaw) * (d.hw() + 3.0f) + heading(a.yaw) * 6.0f, a.yaw}, 10.0f);
    d.route.arc(26.0f, -20).arc(26.0f, 20).straight(4);
    // The second barrier stands on the left, just before the route swings the same 3.1 m back.
    const Pose b = d.route.centre();
    d.barrier({b.p - rightOf(b.yaw) * (d.hw() + 1.6f), b.yaw}, 8.0f);
    d.route.arc(26.0f, 20).arc(26.0f, -20).straight(30);
    d.park(1.5f, 1.5f);
    d.neighbours(4.4f, 1, 1, kTruckSize);
    addLevel(out, d, true);
  }
  {
    Design d(v, "Zig-Zag", {{-36, -40}, 90.0f});
    // The heading goes 90, 0, 90, 0, carrying the axle 64 m in x and 84 m in y.
    d.route.straight(8)
        .arc(16.0f, -90)
        .straight(6)
        .arc(16.0f, 90)
        .straight(8)
        .arc(16.0f, -90)
        .straight(30);
    d.park(1.5f, 1.5f);
    d.neighbours(4.4f, 1, 1, kTruckSize);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Narrow Gates", south(0, -58));
    d.route.straight(8);
    d.coneLane(4, 6.0f, 1.0f);
    d.route.straight(24);
    d.park(1.2f, 1.3f);
    d.neighbours(3.9f, 2, 2, kTruckSize);
    addLevel(out, d, true);
  }
  {
    Design d(v, "Round and Weave", south(-16, -12));
    // The half turn sets the legs 32 m apart.
    d.route.straight(16).arc(16.0f, 180).straight(4);
    d.slalom(2, 26.0f, 16.0f);
    d.route.straight(26);
    d.park(1.3f, 1.4f);
    d.planter({0, 0}, {10.0f, 12.0f});
    d.neighbours(4.0f, 2, 2, kTruckSize);
    addLevel(out, d, false);
  }
  {
    // Shares the list's smallest park and neighbours figures with "Narrow Gates", after a 4.5 m
    // shift to the left and a quarter turn.
    Design d(v, "Master Trucker", {{-38, -44}, 90.0f});
    d.route.straight(6).arc(24.0f, -25).arc(24.0f, 25).straight(4).arc(16.0f, -90).straight(6);
    d.coneLane(2, 6.0f, 1.2f);
    d.route.straight(24);
    d.park(1.2f, 1.3f);
    d.neighbours(3.9f, 2, 2, kTruckSize);
    addLevel(out, d, true);
  }
  return out;
}

}  // namespace parkgen
