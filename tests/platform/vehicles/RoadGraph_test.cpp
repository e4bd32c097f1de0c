#include "platform/vehicles/RoadGraph.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Vec3;
using platform::LanePosition;
using platform::RoadGraph;

namespace {

// 3 x 3 junctions, 50 m apart: node index = row * 3 + col, x = col * 50, z = row * 50.
RoadGraph grid() {
  RoadGraph g;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) g.addNode({c * 50.0f, 0, r * 50.0f});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      if (c < 2) g.addLink(r * 3 + c, r * 3 + c + 1);
      if (r < 2) g.addLink(r * 3 + c, (r + 1) * 3 + c);
    }
  return g;
}

int32_t laneBetween(const RoadGraph& g, int32_t a, int32_t b) {
  for (int32_t l : g.lanesFrom(a))
    if (g.laneTo(l) == b) return l;
  return -1;
}

}  // namespace

TEST(RoadGraph, LanesKeepToTheRight) {
  RoadGraph g = grid();
  int32_t east = laneBetween(g, 0, 1);  // heading +X: right is -Z
  int32_t north = laneBetween(g, 0, 3);  // heading +Z: right is +X
  ASSERT_GE(east, 0);
  ASSERT_GE(north, 0);
  EXPECT_NEAR(g.lanePoint(east, 10).z, -g.laneOffset, 1e-4);
  EXPECT_NEAR(g.lanePoint(north, 10).x, g.laneOffset, 1e-4);
  EXPECT_EQ(RoadGraph::reverseLane(east), laneBetween(g, 1, 0));
}

TEST(RoadGraph, LocateUsesHeadingToPickTheLane) {
  RoadGraph g = grid();
  // On the road 0-1, slightly left of the axis, heading west: the b->a lane.
  LanePosition p = g.locate({20, 0, 1.0f}, {-1, 0, 0});
  ASSERT_TRUE(p.valid());
  EXPECT_EQ(g.laneFrom(p.lane), 1);
  EXPECT_EQ(g.laneTo(p.lane), 0);
  EXPECT_NEAR(p.along, 30.0f, 1e-3);
  // Heading east at the same place: the a->b lane, 3.2 m left of its centre.
  LanePosition q = g.locate({20, 0, 1.0f}, {1, 0, 0});
  EXPECT_EQ(g.laneFrom(q.lane), 0);
  EXPECT_NEAR(q.lateral, -(1.0f + g.laneOffset), 1e-3);
}

TEST(RoadGraph, RoutesAreShortestWithoutTurningBack) {
  RoadGraph g = grid();
  struct Case {
    int32_t fa, fb;
    float fromAlong;
    int32_t ta, tb;
    float toAlong;
    float expected;
  };
  const Case cases[] = {
      {0, 1, 10, 0, 1, 40, 30},                // ahead on the same lane
      {0, 1, 10, 1, 2, 20, 40 + 20},           // straight on through a junction
      {0, 1, 10, 1, 4, 5, 40 + 5},             // left turn
      {3, 4, 10, 4, 1, 5, 40 + 5},             // right turn
      {0, 1, 40, 0, 1, 10, 10 + 50 + 50 + 50 + 10},  // behind: round the block
      {0, 1, 10, 1, 0, 10, 40 + 4 * 50 + 10},     // the opposite lane: round a block, no U-turn
  };
  for (const Case& c : cases) {
    LanePosition from{laneBetween(g, c.fa, c.fb), c.fromAlong};
    LanePosition to{laneBetween(g, c.ta, c.tb), c.toAlong};
    float len = -1;
    auto r = g.route(from, to, &len);
    ASSERT_FALSE(r.empty()) << c.fa << c.fb << "->" << c.ta << c.tb;
    EXPECT_NEAR(len, c.expected, 1e-3) << c.fa << c.fb << "->" << c.ta << c.tb;
    EXPECT_EQ(r.front(), from.lane);
    EXPECT_EQ(r.back(), to.lane);
    for (size_t i = 0; i + 1 < r.size(); ++i) {
      EXPECT_EQ(g.laneTo(r[i]), g.laneFrom(r[i + 1]));
      EXPECT_NE(r[i + 1], RoadGraph::reverseLane(r[i])) << "turned back";
    }
  }
}

TEST(RoadGraph, DeadEndTurnsRound) {
  RoadGraph g;
  g.addNode({0, 0, 0});
  g.addNode({0, 0, 40});
  g.addLink(0, 1);
  LanePosition from{0, 5};
  LanePosition to{1, 30};
  float len = 0;
  auto r = g.route(from, to, &len);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(len, 35 + 30, 1e-3);
  std::vector<Vec3> pts;
  g.waypoints(r, from, to, pts);
  ASSERT_FALSE(pts.empty());
  EXPECT_NEAR(pts.back().x, g.lanePoint(1, 30).x, 1e-3);
}

TEST(RoadGraph, WaypointsFollowTheLanesAndStayClose) {
  RoadGraph g = grid();
  LanePosition from{laneBetween(g, 0, 1), 5};
  LanePosition to{laneBetween(g, 4, 7), 25};
  auto r = g.route(from, to);
  ASSERT_FALSE(r.empty());
  std::vector<Vec3> pts;
  g.waypoints(r, from, to, pts, 4.0f);
  ASSERT_GE(pts.size(), 10u);
  Vec3 start = g.lanePoint(from.lane, 5);
  Vec3 end = g.lanePoint(to.lane, 25);
  EXPECT_LT(engine::distance(pts.front(), start), 1e-3);
  EXPECT_LT(engine::distance(pts.back(), end), 1e-3);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    EXPECT_LE(engine::distance(pts[i], pts[i + 1]), 4.0f + 1e-3);
    // Every point stays on some road: within a road's half width of an axis line.
    LanePosition onRoad = g.nearest(pts[i]);
    Vec3 axis = g.lanePoint(onRoad.lane, onRoad.along) -
                Vec3{g.laneDirection(onRoad.lane).z, 0, -g.laneDirection(onRoad.lane).x} * g.laneOffset;
    EXPECT_LT(engine::distance(pts[i], axis), 5.0f) << i;
  }
}

TEST(RoadGraph, NoRouteBetweenSeparateNetworks) {
  RoadGraph g;
  g.addNode({0, 0, 0});
  g.addNode({0, 0, 40});
  g.addNode({100, 0, 0});
  g.addNode({100, 0, 40});
  g.addLink(0, 1);
  g.addLink(2, 3);
  EXPECT_TRUE(g.route({0, 1}, {2, 1}).empty());
}
