#pragma once
// The taxi city's layout, computed from a seed: road grid, blocks, buildings,
// parks, harbour, traffic and pedestrian placements and the 50 missions.
// Pure data; Emit.cpp turns it into scene and template files.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "platform/vehicles/RoadGraph.h"

namespace citygen {

constexpr int kGrid = 7;              // junctions per side
constexpr float kSpacing = 60.0f;     // between junctions
constexpr float kRoadHalfWidth = 5.0f;
constexpr float kPavementWidth = 3.0f;
constexpr float kLaneOffset = 2.2f;
constexpr float kQuayZ = -12.0f;      // the city floor ends here; water beyond
constexpr float kWaterTop = -1.6f;
constexpr int kMissions = 50;
constexpr int kAllLevel = 20;

// Deterministic across compilers and libraries (the output is committed).
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    return lo + static_cast<int>(next() % static_cast<uint64_t>(hiExclusive - lo));
  }
  // Multiples of 1/1024 keep printed values short and exact.
  float uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(next() % 1025) / 1024.0f;
  }

 private:
  uint64_t s_;
};

struct Box {
  std::string name;
  engine::Vec3 center;  // world
  engine::Vec3 size;
  engine::Color color;
  float yaw = 0.0f;
};

struct Tree {
  engine::Vec3 base;
  float height;
};

struct Spot {
  int32_t lane = 0;
  float along = 0.0f;
};

struct Mission {
  int number = 0;
  Spot pickup;
  Spot destination;
  float routeLength = 0.0f;  // pickup to destination, metres driven
  float time = 0.0f;         // countdown seconds
  int32_t reward = 0;
};

struct Walker {
  std::vector<engine::Vec3> loop;  // pavement points walked in order, closed
  int32_t start = 0;               // index of the first target
};

struct Traffic {
  Spot spot;
  int look = 0;
};

struct City {
  platform::RoadGraph roads;
  std::vector<Box> buildings;
  std::vector<Box> parks;     // grass plots
  std::vector<Tree> trees;
  std::vector<Mission> missions;
  std::vector<Traffic> traffic;
  std::vector<Walker> walkers;
  Spot taxiStart;
};

// `trafficScale` multiplies the traffic cars and pedestrians (benchmarks
// load the city with 2, 4 and 8 times as many); the game's city is 1.
City buildCity(uint64_t seed, int trafficScale = 1);

// Heading in degrees (about +Y) of a horizontal direction.
float headingOf(engine::Vec3 dir);

}  // namespace citygen
