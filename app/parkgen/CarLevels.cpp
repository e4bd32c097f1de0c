// The car series.
#include "app/parkgen/LevelDesign.h"

namespace parkgen {

// Each block is one level with its own Design: the route is completed first, then park, then the
// parked cars beside it, and addLevel last.
std::vector<Level> carLevels(const ParkingVehicle& v) {
  std::vector<Level> out;
  {
    Design d(v, "First Bay", south(0, -34));
    d.route.straight(26);
    d.park(1.6f, 1.4f);
    d.neighbours(3.6f, 0, 0);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Left Turn", south(8, -36));
    // From its start the route ends 7 + 10 = 17 to the left and 14 + 7 = 21 ahead.
    d.route.straight(14).arc(7, -90).straight(10);
    d.park(1.4f, 1.2f);
    d.neighbours(3.5f, 1, 0);
    addLevel(out, d, false);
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
    addLevel(out, d, false);
  }
  {
    Design d(v, "Between Two Cars", south(0, -36));
    d.route.straight(8);
    d.coneLane(3, 5.0f, 1.1f);
    d.route.straight(6);
    d.park(1.1f, 1.2f);
    d.neighbours(3.0f, 2, 2);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Slalom", south(0, -40));
    d.route.straight(6);
    d.slalom(3, 9.0f, 28.0f);
    d.route.straight(8);
    d.park(1.2f, 1.2f);
    d.neighbours(3.1f, 1, 2);
    addLevel(out, d, false);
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
    addLevel(out, d, true);
  }
  {
    Design d(v, "Back It In", south(-4, -36));
    d.route.straight(26);
    // Backing takes back 6 of the 26 driven, so the bay is off the lane 20 from the start and 6 +
    // 3.5 = 9.5 to the side.
    d.route.reverse().arc(6.0f, -90).straight(3.5f);
    d.park(1.2f, 1.2f);
    d.neighbours(3.2f, 1, 1);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Tight Corner", south(-14, -38));
    d.route.straight(8).arc(6.5f, 90).straight(6);
    d.coneLane(2, 3.0f, 0.9f);
    d.route.arc(6.5f, -90).straight(8);
    d.park(0.9f, 1.0f);
    d.neighbours(2.8f, 2, 2);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Parallel Parking", south(0, -36));
    // Along the kerb, past the gap, then back into it with two arcs.
    d.route.straight(22);
    // The two arcs cancel in heading, so the car ends parallel to the kerb, moved sideways by 2 *
    // 4.8 * (1 - cos 44), about 2.7, and back by about 6.7. Changing the radius or angle changes
    // both, and the gap has to match.
    d.route.reverse().arc(4.8f, 44.0f).arc(4.8f, -44.0f);
    // Ends the reversing begun above; the car then pulls forward a little to settle in the gap.
    d.route.drive().straight(0.6f);
    d.park(0.8f, 2.6f);
    d.kerbside(v.length + 5.0f, 1, 4, Design::Behind, 2);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Around the Island", south(-9, -36));
    // The half turn leads from x = -9 to x = 9, round the planter at x = 0. The planter's position
    // is fixed, so it does not follow a changed start or radius.
    d.route.straight(20).arc(9.0f, 180).straight(6);
    d.park(1.1f, 1.1f);
    d.planter({0, -14}, {6.0f, 10.0f});
    d.neighbours(3.0f, 1, 1);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Reverse Between Cars", south(-6, -38));
    d.route.straight(6);
    d.coneLane(3, 4.5f, 1.0f);
    d.route.straight(10);
    d.route.reverse().arc(6.0f, 90).straight(3.8f);
    d.park(1.0f, 1.1f);
    d.neighbours(2.9f, 2, 2);
    addLevel(out, d, true);
  }
  {
    Design d(v, "Chicane", south(4, -40));
    d.route.straight(8);
    // Read before the bends are added, since the barrier belongs beside this point of the route
    // and not its end.
    const Pose a = d.route.centre();
    d.barrier({a.p + rightOf(a.yaw) * (d.hw() + 2.2f) + heading(a.yaw) * 4.0f, a.yaw}, 6.0f);
    // Moves the lane about 2.9 to the left, so the second pose, and the barrier placed from it,
    // include that shift. The opposite pair further down undoes it before the final turn.
    d.route.arc(8.0f, -35).arc(8.0f, 35).straight(3);
    const Pose b = d.route.centre();
    d.barrier({b.p - rightOf(b.yaw) * (d.hw() + 1.1f), b.yaw}, 5.0f);
    d.route.arc(8.0f, 35).arc(8.0f, -35).straight(4).arc(6.5f, 90).straight(7);
    d.park(1.0f, 1.0f);
    d.neighbours(2.9f, 2, 2);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Parallel, Tight", south(2, -36));
    d.route.straight(6);
    d.coneLane(2, 4.0f, 1.4f);
    d.route.straight(12);
    // The smaller radius gives a sideways shift of only about 2.4 and some 6.0 backwards, to go
    // with a kerbside length cut from v.length + 5.0 to v.length + 3.9.
    d.route.reverse().arc(4.3f, 44.0f).arc(4.3f, -44.0f);
    d.route.drive().straight(0.5f);
    d.park(0.7f, 2.2f);
    d.kerbside(v.length + 3.9f, 5, 0, Design::Ahead, 3);
    addLevel(out, d, true);
  }
  {
    Design d(v, "Long Way Round", south(10, -40));
    // Two opposite quarter turns keep the heading but move the lane 7 + 8 + 7 = 22 to the left,
    // from x = 10 to x = -12.
    d.route.straight(6).arc(7.0f, -90).straight(8).arc(7.0f, 90).straight(10);
    d.coneLane(2, 3.5f, 1.0f);
    d.route.straight(14);
    d.route.reverse().arc(6.0f, -90).straight(3.6f);
    d.park(1.0f, 1.0f);
    d.neighbours(2.9f, 2, 2);
    addLevel(out, d, false);
  }
  {
    Design d(v, "Master Parker", south(-16, -40));
    d.route.straight(4);
    d.slalom(2, 9.0f, 28.0f);
    // The return leg runs 2 * 8 = 16 to the side of the point where the turn begins.
    d.route.arc(8.0f, 180).straight(4);
    d.coneLane(2, 3.5f, 0.9f);
    d.route.straight(13);
    // The straight before this must be longer than the 6 that the backward arc takes back along
    // the lane.
    d.route.reverse().arc(6.0f, 90).straight(3.8f);
    d.park(0.9f, 1.0f);
    d.neighbours(2.8f, 2, 2);
    addLevel(out, d, true);
  }
  return out;
}

}  // namespace parkgen
