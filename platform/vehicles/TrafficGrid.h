#pragma once
// A grid over the ground plane of numbered points (the traffic registry's
// entries), so "who is near here" looks at a few cells instead of at every
// vehicle and pedestrian: gap and junction queries stay linear in traffic.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace platform {

class TrafficGrid {
 public:
  explicit TrafficGrid(float cellSize = 16.0f) : cell_(cellSize) {}

  void clear() { cells_.clear(); }
  void add(uint32_t index, engine::Vec3 p) { cells_.push_back({keyOf(p.x, p.z), index}); }
  // After the adds, before the queries.
  void finish();
  // Replaces `out` with the indices of the points whose cells the circle of
  // `radius` about `p` touches (a superset of those within it), ascending.
  void near(engine::Vec3 p, float radius, std::vector<uint32_t>& out) const {
    within(p.x - radius, p.z - radius, p.x + radius, p.z + radius, out);
  }
  // The same for the cells a ground rectangle (x0, z0)-(x1, z1) touches.
  void within(float x0, float z0, float x1, float z1, std::vector<uint32_t>& out) const;

 private:
  static uint64_t key(int32_t cx, int32_t cz) {
    // The sign bit flipped: keys sort as the cells do, negative ones first.
    auto ordered = [](int32_t c) { return static_cast<uint64_t>(static_cast<uint32_t>(c) ^ 0x80000000u); };
    return (ordered(cx) << 32) | ordered(cz);
  }
  int32_t cellOf(float v) const;
  uint64_t keyOf(float x, float z) const { return key(cellOf(x), cellOf(z)); }

  float cell_;
  std::vector<std::pair<uint64_t, uint32_t>> cells_;  // (cell, index), sorted after finish()
};

}  // namespace platform
