/*
 * Generates a whole town from a seed: a square grid of roads, a building block or park in each
 * cell, a fringe outside, then missions, parked-out traffic positions and walkers. All steps
 * append to one City and draw from one random generator in a fixed order, so an added or removed
 * draw shifts everything generated after it. The missions need the road graph and the taxi's
 * start, and traffic needs the first mission, so the order in buildCity matters.
 */
#include "app/citygen/City.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

namespace citygen {

using engine::Color;
using engine::Vec3;

// Degrees from +z toward +x, in whole numbers: +z gives 0, +x gives 90, and -x comes out as -90
// and is wrapped to 270.
float headingOf(Vec3 dir) {
  float deg = std::atan2(dir.x, dir.z) * engine::kRad2Deg;
  if (deg < 0) deg += 360.0f;
  return std::round(deg);
}

namespace {

// Row by row, which must match the order in which buildRoads adds the nodes.
int nodeIndex(int col, int row) { return row * kGrid + col; }

// The draws that pick a facade use range(0, 8), whose upper bound is exclusive; change them along
// with the number of colours here.
const Color kFacades[] = {
    {0.72f, 0.69f, 0.64f, 1}, {0.58f, 0.62f, 0.68f, 1}, {0.66f, 0.52f, 0.44f, 1},
    {0.80f, 0.77f, 0.70f, 1}, {0.47f, 0.50f, 0.55f, 1}, {0.62f, 0.40f, 0.34f, 1},
    {0.85f, 0.83f, 0.78f, 1}, {0.52f, 0.58f, 0.52f, 1},
};

bool isPark(int bi, int bj) {
  // A central park and a few squares.
  return (bi == 2 && bj == 3) || (bi == 3 && bj == 3) || (bi == 0 && bj == 5) ||
         (bi == 5 && bj == 1) || (bi == 1 && bj == 0);
}

void addBlockBuildings(City& city, Rng& rng, int bi, int bj) {
  float x0 = bi * kSpacing + kRoadHalfWidth + kPavementWidth + 1.0f;
  float z0 = bj * kSpacing + kRoadHalfWidth + kPavementWidth + 1.0f;
  float inner = kSpacing - 2 * (kRoadHalfWidth + kPavementWidth + 1.0f);  // 42
  float lot = inner / 2;
  // Taller towers toward the middle of town.
  float centre = (kGrid - 1) * kSpacing / 2;
  float dx = (bi + 0.5f) * kSpacing - centre, dz = (bj + 0.5f) * kSpacing - centre;
  // Falls from 1 at the middle of town to 0 at 1.3 times centre; at 0.65 times centre it is 0.5.
  float nearness = 1.0f - std::min(1.0f, std::sqrt(dx * dx + dz * dz) / (centre * 1.3f));
  int layout = rng.range(0, 3);
  auto add = [&](float x, float z, float w, float d) {
    // With nearness 0 the height is 8 to 16; with nearness 1 it is 12 to 50.
    float h = std::round(rng.uniform(8.0f, 16.0f) + nearness * rng.uniform(4.0f, 34.0f));
    Box b;
    b.name = "Building";
    b.size = {std::round(w), h, std::round(d)};
    b.center = {x, h / 2, z};
    b.color = kFacades[rng.range(0, 8)];
    city.buildings.push_back(b);
  };
  if (layout == 0) {  // one block-filling building
    add(x0 + inner / 2, z0 + inner / 2, inner - 4, inner - 4);
  } else if (layout == 1) {  // two slabs
    // With inner at 42 a lot is 21 wide, so each slab is 18 by 38 and a gap of 3 stays between the
    // two.
    add(x0 + lot / 2, z0 + inner / 2, lot - 3, inner - 4);
    add(x0 + lot * 1.5f, z0 + inner / 2, lot - 3, inner - 4);
  } else {  // four lots, one of them maybe a yard
    // Values 0 to 3 leave that lot empty; 4 and 5 match no lot, so all four are built.
    int yard = rng.range(0, 6);
    for (int k = 0; k < 4; ++k) {
      if (k == yard) continue;
      float cx = x0 + lot * (0.5f + (k % 2));
      float cz = z0 + lot * (0.5f + (k / 2));
      // At most 19 in a lot of 21, so neighbours keep at least 2 between them before rounding.
      add(cx, cz, rng.uniform(13.0f, lot - 2), rng.uniform(13.0f, lot - 2));
    }
  }
}

void addPark(City& city, Rng& rng, int bi, int bj) {
  float x0 = bi * kSpacing + kRoadHalfWidth + kPavementWidth;
  float z0 = bj * kSpacing + kRoadHalfWidth + kPavementWidth;
  float inner = kSpacing - 2 * (kRoadHalfWidth + kPavementWidth);
  Box g;
  g.name = "Park";
  g.size = {inner, 0.1f, inner};
  // Half the slab's thickness up, so its underside lies at height 0.
  g.center = {x0 + inner / 2, 0.05f, z0 + inner / 2};
  g.color = {0.30f, 0.55f, 0.25f, 1};
  city.parks.push_back(g);
  int n = rng.range(6, 11);
  for (int i = 0; i < n; ++i)
    city.trees.push_back({{x0 + rng.uniform(4, inner - 4), 0, z0 + rng.uniform(4, inner - 4)},
                          std::round(rng.uniform(5.0f, 9.0f))});
}

void addFringe(City& city, Rng& rng) {
  float edge = (kGrid - 1) * kSpacing;
  float off = kRoadHalfWidth + kPavementWidth + 1.0f;
  // Warehouses north and east, with gaps that lead out of town.
  for (int i = 0; i < kGrid - 1; ++i) {
    // Leaves a gap on both the north and the east side, while the check for 4 below comes after
    // the north warehouse is placed and so opens only the east.
    if (i == 2) continue;
    float h = std::round(rng.uniform(7.0f, 12.0f));
    city.buildings.push_back({"Warehouse", {i * kSpacing + 30, h / 2, edge + off + 8}, {40, h, 16},
                              kFacades[rng.range(0, 8)]});
    if (i == 4) continue;
    h = std::round(rng.uniform(7.0f, 12.0f));
    city.buildings.push_back({"Warehouse", {edge + off + 8, h / 2, i * kSpacing + 30}, {16, h, 40},
                              kFacades[rng.range(0, 8)]});
  }
  // A row of trees along the west edge.
  for (int i = 0; i < 14; ++i)
    city.trees.push_back({{-off - 4, 0, 10.0f + i * 26.0f}, std::round(rng.uniform(5.0f, 8.0f))});
}

void buildRoads(City& city) {
  city.roads.laneOffset = kLaneOffset;
  // All nodes are added before any link, because links name their ends by node index.
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col) city.roads.addNode({col * kSpacing, 0, row * kSpacing});
  for (int row = 0; row < kGrid; ++row)
    for (int col = 0; col < kGrid; ++col) {
      // Each node links only to its next column and next row, so no street is added twice.
      if (col + 1 < kGrid) city.roads.addLink(nodeIndex(col, row), nodeIndex(col + 1, row));
      if (row + 1 < kGrid) city.roads.addLink(nodeIndex(col, row), nodeIndex(col, row + 1));
    }
}

float routeLength(const City& city, Spot a, Spot b) {
  float len = 0;
  auto r = city.roads.route({a.lane, a.along}, {b.lane, b.along}, &len);
  // No route counts as 1e9, which fails the pickup's distance limit and sorts such a spot to the
  // end when destinations are ranked.
  return r.empty() ? 1e9f : len;
}

int32_t laneBetween(const platform::RoadGraph& g, int a, int b) {
  for (int32_t l : g.lanesFrom(a))
    if (g.laneTo(l) == b) return l;
  return -1;
}

void buildMissions(City& city, Rng& rng) {
  std::vector<Spot> spots;
  for (int32_t lane = 0; lane < static_cast<int32_t>(city.roads.laneCount()); ++lane)
    for (float along : {20.0f, 40.0f}) spots.push_back({lane, along});
  std::set<std::pair<int32_t, int>> used;
  // Identifies a spot by lane and whole distance along it, avoiding float comparison in the set.
  auto key = [](Spot s) { return std::make_pair(s.lane, static_cast<int>(s.along)); };
  used.insert(key(city.taxiStart));
  Spot from = city.taxiStart;
  for (int n = 1; n <= kMissions; ++n) {
    // Pickup: a short drive from where the last passenger got out.
    std::vector<Spot> near;
    for (Spot s : spots) {
      if (used.count(key(s))) continue;
      float d = routeLength(city, from, s);
      if (d >= 70 && d <= 240) near.push_back(s);
    }
    Spot pickup = near[static_cast<size_t>(rng.range(0, static_cast<int>(near.size())))];
    used.insert(key(pickup));
    // Destination: the trips grow longer through the table, with some spread.
    float target = 150.0f + (n - 1) * 7.0f + rng.uniform(-30.0f, 30.0f);
    std::vector<std::pair<float, Spot>> ranked;
    for (Spot s : spots) {
      if (used.count(key(s))) continue;
      ranked.push_back({std::fabs(routeLength(city, pickup, s) - target), s});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Takes one of the four spots whose route length is closest to the target, so the trips vary
    // without straying far from it.
    Spot dest = ranked[static_cast<size_t>(rng.range(0, 4))].second;
    used.insert(key(dest));
    Mission m;
    m.number = n;
    m.pickup = pickup;
    m.destination = dest;
    m.routeLength = std::round(routeLength(city, pickup, dest));
    // A decent driver averages about 7 m/s through town; 25 s for parking.
    m.time = std::ceil((25.0f + m.routeLength / 7.0f) / 5.0f) * 5.0f;
    // Time is rounded up to the next 5 and reward to the nearest 10. A route of 210 gives 25 + 30
    // = 55 s and 60 + 94.5 = 154.5, so 150.
    m.reward = static_cast<int32_t>(std::round((60.0f + m.routeLength * 0.45f) / 10.0f) * 10.0f);
    city.missions.push_back(m);
    from = dest;
    // Once fewer than eight entries are left over, all spots become available again. This keeps
    // enough candidates for the four-way choice of a destination, at the price that later missions
    // may reuse earlier places.
    if (used.size() > spots.size() - 8) used.clear();
  }
}

void buildTraffic(City& city, Rng& rng, int scale) {
  std::set<int32_t> lanes;
  lanes.insert(city.taxiStart.lane);
  lanes.insert(city.missions.front().pickup.lane);
  int look = 0;
  while (city.traffic.size() < 24) {
    int32_t lane = rng.range(0, static_cast<int>(city.roads.laneCount()));
    // The set also holds the two reserved lanes, so the first 24 cars each get a lane of their
    // own, away from the taxi's start and the first pickup.
    if (!lanes.insert(lane).second) continue;
    city.traffic.push_back({{lane, 30.0f}, look++ % 8});
  }
  // More cars for denser scenes: a quarter and three quarters along the
  // lanes besides the middle, never two in one place.
  std::set<std::pair<int32_t, int>> taken;
  const size_t wanted = 24u * static_cast<size_t>(scale);
  // Does nothing at scale 1, where 24 cars are already placed; scale 3 fills up to 72.
  while (city.traffic.size() < wanted) {
    int32_t lane = rng.range(0, static_cast<int>(city.roads.laneCount()));
    int slot = rng.range(0, 3);
    if (lane == city.taxiStart.lane || lane == city.missions.front().pickup.lane) continue;
    // Slot 1 is 30 along the lane, exactly where the first loop put its cars, so it is free only
    // on lanes without one.
    if (slot == 1 && lanes.count(lane)) continue;
    if (!taken.insert({lane, slot}).second) continue;
    city.traffic.push_back({{lane, 15.0f + 15.0f * static_cast<float>(slot)}, look++ % 4});
  }
}

void buildWalkers(City& city, Rng& rng, int scale) {
  std::set<int> blocks;
  float o = kRoadHalfWidth + kPavementWidth / 2;
  const size_t wanted = 16u * static_cast<size_t>(scale);
  std::set<std::tuple<int, bool, int>> loops;  // denser scenes: block, way round, first corner
  while (city.walkers.size() < wanted) {
    int b = rng.range(0, (kGrid - 1) * (kGrid - 1));
    // The first 16 walkers get a block each; after that blocks may repeat.
    if (city.walkers.size() < 16 && !blocks.insert(b).second) continue;
    float x = (b % (kGrid - 1)) * kSpacing, z = (b / (kGrid - 1)) * kSpacing;
    Walker w;
    bool clockwise = rng.range(0, 2) == 0;
    std::vector<Vec3> corners = {
        {x + o, 0, z + o}, {x + kSpacing - o, 0, z + o}, {x + kSpacing - o, 0, z + kSpacing - o},
        {x + o, 0, z + kSpacing - o}};
    if (clockwise) std::reverse(corners.begin(), corners.end());
    w.loop = corners;
    // Indexes the loop after any reversal, so the same number can mean a different corner for the
    // two directions.
    w.start = rng.range(0, 4);
    // Block, direction and first corner must differ as a set, which allows at most eight walkers
    // per block.
    if (!loops.insert({b, clockwise, w.start}).second) continue;
    city.walkers.push_back(w);
  }
}

}  // namespace

// For one seed, trafficScale leaves roads, buildings and missions unchanged, since it is first
// used after them. It does alter the walkers even apart from their number, because extra cars use
// up random draws.
City buildCity(uint64_t seed, int trafficScale) {
  City city;
  Rng rng(seed);
  buildRoads(city);
  for (int bj = 0; bj < kGrid - 1; ++bj)
    for (int bi = 0; bi < kGrid - 1; ++bi) {
      if (isPark(bi, bj))
        addPark(city, rng, bi, bj);
      else
        addBlockBuildings(city, rng, bi, bj);
    }
  addFringe(city, rng);
  // The taxi stand: heading north on the avenue x = 180, just above the harbour road.
  city.taxiStart = {laneBetween(city.roads, nodeIndex(3, 0), nodeIndex(3, 1)), 16.0f};
  buildMissions(city, rng);
  buildTraffic(city, rng, trafficScale);
  buildWalkers(city, rng, trafficScale);
  return city;
}

}  // namespace citygen
