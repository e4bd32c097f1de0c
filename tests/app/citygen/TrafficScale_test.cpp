// Benchmarks load the city with more traffic: the scale multiplies cars and
// pedestrians, never puts two in one place, and leaves the game's city as it is.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <utility>

#include "app/citygen/City.h"

TEST(CityTrafficScale, MultipliesTrafficAndWalkersWithoutStackingThem) {
  const citygen::City base = citygen::buildCity(20260101);
  for (int scale : {1, 2, 4, 8}) {
    const citygen::City c = citygen::buildCity(20260101, scale);
    EXPECT_EQ(c.traffic.size(), 24u * scale);
    EXPECT_EQ(c.walkers.size(), 16u * scale);
    std::set<std::pair<int32_t, float>> spots;
    for (const auto& t : c.traffic) {
      EXPECT_TRUE(spots.insert({t.spot.lane, t.spot.along}).second) << "two cars at lane " << t.spot.lane;
      EXPECT_NE(t.spot.lane, c.taxiStart.lane) << "the taxi stand stays clear";
    }
    std::set<std::tuple<float, float, int>> walks;
    for (const auto& w : c.walkers)
      EXPECT_TRUE(walks.insert({w.loop[0].x + w.loop[1].x * 3, w.loop[0].z + w.loop[1].z * 3, w.start}).second);
    // The first ones are the game's own, so the 1x city is the committed one.
    for (size_t i = 0; i < base.traffic.size(); ++i) {
      EXPECT_EQ(c.traffic[i].spot.lane, base.traffic[i].spot.lane);
      EXPECT_EQ(c.traffic[i].spot.along, base.traffic[i].spot.along);
    }
    EXPECT_EQ(c.missions.size(), base.missions.size());
  }
}
