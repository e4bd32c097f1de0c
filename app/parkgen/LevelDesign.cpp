// The building blocks of the level series (see LevelDesign.h).
#include "app/parkgen/LevelDesign.h"

#include <algorithm>
#include <cmath>

namespace parkgen {

using engine::Vec2;

// The gap is measured to the cone's centre, so its 0.5 m footprint takes 0.25 m of it: with a body
// 2 m wide and a gap of 0.6 the cones stand 1.6 m from the path.
void Design::gateHere(float gap) {
  const Pose c = route.centre();
  const Vec2 r = rightOf(c.yaw);
  cone(c.p + r * (hw() + gap));
  cone(c.p - r * (hw() + gap));
}

// Places one gate more than `count`, since the lane is closed by a gate after the last straight: a
// count of 4 gives 5 gates over 4 spacings.
void Design::coneLane(int count, float spacing, float gap) {
  for (int i = 0; i < count; ++i) {
    gateHere(gap);
    route.straight(spacing);
  }
  gateHere(gap);
}

void Design::slalom(int gates, float radius, float degrees) {
  // Sideways travel of an arc followed by its mirror image: radius 10 and 30 degrees give 20 * (1
  // - 0.866), about 2.7 m.
  const float sideShift = 2.0f * radius * (1.0f - std::cos(degrees * engine::kDeg2Rad));
  for (int i = 0; i < gates; ++i) {
    const float dir = i % 2 == 0 ? 1.0f : -1.0f;
    route.arc(radius, dir * degrees);
    const Pose c = route.centre();
    // The cone stands on the line the weave crosses, on the far side.
    // Long bodies swing their ends wider through the weave.
    cone(c.p - rightOf(c.yaw) * dir * (sideShift * 0.5f + hw() + 0.9f + 0.12f * v.length));
    // The opposite arc turns the vehicle back to the heading it had before the weave, so each gate
    // starts out straight.
    route.arc(radius, -dir * degrees);
    route.straight(2.0f);
  }
}

// Call after park(), because spotLength() reads the size stored there. Three bays are painted on
// each side whatever the counts, so a count above 3 adds no cars. With paintFrom 0 the right side
// takes paints 1 to 3 and the left 4 to 6.
void Design::neighbours(float spacing, int left, int right, Vec2 size, int paintFrom) {
  const Pose s = spotCentre();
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

Design::RigEnds Design::rigEnds() const {
  // Replays the whole route so far; the last trailer pose is where it stands now.
  const TrailerTrack t = trackTrailer(v, route.segments());
  const Pose tractor = route.centre();
  const Pose& tc = t.centres.back();
  return {tractor.p + heading(tractor.yaw) * (v.length * 0.5f),
          tc.p - heading(tc.yaw) * (v.trailerLength * 0.5f)};
}

void Design::kerbside(float gapLength, int ahead, int behind, End third, int thirdPaint) {
  const Pose s = route.centre();
  parked({s.p + heading(s.yaw) * (gapLength * 0.5f + kCarSize.y * 0.5f), s.yaw}, ahead);
  parked({s.p - heading(s.yaw) * (gapLength * 0.5f + kCarSize.y * 0.5f), s.yaw}, behind);
  // Half the gap, one whole car, half the third car and 1.2 m between their bumpers.
  const float beyond = gapLength * 0.5f + kCarSize.y * 1.5f + 1.2f;
  parked({third == Ahead ? s.p + heading(s.yaw) * beyond : s.p - heading(s.yaw) * beyond, s.yaw},
         thirdPaint);
}

Pose Design::spotCentre() const {
  if (!v.trailer) return route.centre();
  const RigEnds ends = rigEnds();
  // The tractor's heading stands for the whole rig, so bring the rig straight before parking.
  return {(ends.front + ends.rear) * 0.5f, route.centre().yaw};
}

void Design::park(float widthGap, float lengthGap) {
  // A copy, so driving on after this call no longer reaches the level.
  level.route = route.segments();
  level.spot = spotCentre();
  level.bodyLength = bodyLength();
  level.spotSize = {v.width + widthGap, level.bodyLength + lengthGap};
}

float Design::bodyLength() const {
  if (!v.trailer) return v.length;
  const RigEnds ends = rigEnds();
  return (ends.front - ends.rear).length();
}

// Needs park() first, as the time is worked out from level.route. The fourth car level (index 3)
// with a time limit has base 30 + 36 + 15 = 81, rounded to 80, which gives coins of 80, 48, 24 and
// 8.
Level Design::finish(bool timeLimit, int index) {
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
    // For 60 m in 2 segments this is 2 * (30 + 12 + 6) = 96 s, and minutes becomes ceil(96 / 59) -
    // 1 = 1.
    const float need =
        2.0f * (metres / 2.0f + 6.0f * static_cast<float>(level.route.size()) + 6.0f);
    level.minutes = std::max(0, static_cast<int>(std::ceil(need / 59.0f)) - 1);
  }
  return level;
}
Pose south(float x, float z) {
  return {{x, z}, 0.0f};
}

void addLevel(std::vector<Level>& series, Design& d, bool timeLimit) {
  // The size before the push is the new level's zero-based index, which raises its coins.
  series.push_back(d.finish(timeLimit, static_cast<int>(series.size())));
}

}  // namespace parkgen
