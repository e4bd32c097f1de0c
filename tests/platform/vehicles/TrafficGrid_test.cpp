// The traffic grid finds what is near a point, across cell and sign
// boundaries, in index order, and never misses a point within the radius.
#include "platform/vehicles/TrafficGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using engine::Vec3;
using platform::TrafficGrid;

TEST(TrafficGrid, FindsEveryPointWithinTheRadiusInIndexOrder) {
  // A spread over negative and positive cells, some on cell edges.
  std::vector<Vec3> points;
  for (int i = 0; i < 400; ++i) {
    float x = std::fmod(float(i) * 37.7f, 300.0f) - 150.0f;
    float z = std::fmod(float(i) * 61.3f, 300.0f) - 150.0f;
    points.push_back({x, float(i % 3), z});
  }
  points.push_back({0, 0, 0});
  points.push_back({-16, 0, 16});
  struct Query {
    Vec3 at;
    float radius;
  };
  const Query queries[] = {{{0, 0, 0}, 5},     {{-16, 0, 16}, 0.5f}, {{-150, 0, -150}, 30},
                           {{33, 7, -47}, 27}, {{0, 0, 0}, 200},     {{1000, 0, 1000}, 10},
                           {{1.0e6f, 0, -1.0e6f}, 3}};
  // Rectangles, as the gap query asks along a stretch of road.
  const float rects[][4] = {{-40, -3, 60, 3}, {-17, 15, -15, 17}, {100, -150, 150, 150}};

  auto check = [&](const TrafficGrid& grid) {
    std::vector<uint32_t> found;
    for (const Query& q : queries) {
      grid.near(q.at, q.radius, found);
      EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
      for (uint32_t i = 0; i < points.size(); ++i) {
        float dx = points[i].x - q.at.x, dz = points[i].z - q.at.z;
        bool within = dx * dx + dz * dz <= q.radius * q.radius;
        bool listed = std::binary_search(found.begin(), found.end(), i);
        EXPECT_TRUE(listed || !within) << "point " << i << " near (" << q.at.x << ", " << q.at.z << ")";
      }
    }
    for (const auto& r : rects) {
      grid.within(r[0], r[1], r[2], r[3], found);
      EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
      for (uint32_t i = 0; i < points.size(); ++i) {
        bool inside = points[i].x >= r[0] && points[i].x <= r[2] && points[i].z >= r[1] && points[i].z <= r[3];
        bool listed = std::binary_search(found.begin(), found.end(), i);
        EXPECT_TRUE(listed || !inside) << "point " << i << " in rectangle from (" << r[0] << ", " << r[1] << ")";
      }
    }
  };
  auto build = [&](TrafficGrid& grid) {
    grid.clear();
    for (uint32_t i = 0; i < points.size(); ++i) grid.add(i, points[i]);
    grid.finish();
  };

  TrafficGrid grid(16.0f);
  build(grid);
  {
    SCOPED_TRACE("the city's spread");
    check(grid);
  }
  std::vector<uint32_t> found;
  grid.near({1000, 0, 1000}, 10, found);
  EXPECT_TRUE(found.empty());
  // Far-flung points (a car fallen off the map) spread the grid thinly:
  // what it answers must still hold everything asked for.
  points.push_back({1.0e6f, 0, -1.0e6f});
  points.push_back({-1.0e6f, 0, 2.0e5f});
  build(grid);
  {
    SCOPED_TRACE("with far-flung points");
    check(grid);
  }
  grid.clear();
  grid.finish();
  grid.near({0, 0, 0}, 200, found);
  EXPECT_TRUE(found.empty()) << "cleared";
}

// Cells are floored, not cut toward zero: both sides of every edge, on
// either sign, land where flooring puts them.
TEST(TrafficGrid, CellEdgesFallWhereFlooringPutsThem) {
  TrafficGrid grid(16.0f);
  struct Case {
    float a, b;
    bool same;
  } cases[] = {
      {-0.0f, 0.0f, true},         {-0.001f, 0.0f, false},     {-16.0f, -0.001f, true},
      {-16.001f, -16.0f, false},   {15.999f, 0.0f, true},      {16.0f, 15.999f, false},
      {-1.0e6f, -999984.1f, true}, {-1.0e6f, -1000000.1f, false}, {5.0e8f, 5.0e8f + 64.0f, false},
  };
  for (const Case& c : cases) {
    // Each point's cell is the one kept for it, by the order it was added in.
    grid.clear();
    grid.add(7, {c.a, 0, 0});
    grid.add(3, {0, 0, c.a});
    EXPECT_EQ(grid.inCellOf(0, {c.b, 0, 0}), c.same) << c.a << " / " << c.b << " along x";
    EXPECT_EQ(grid.inCellOf(1, {0, 0, c.b}), c.same) << c.a << " / " << c.b << " along z";
    EXPECT_FALSE(grid.inCellOf(2, {c.a, 0, 0})) << "past the points added";
  }
}
