#pragma once
// A grid over the ground plane of numbered points (the traffic registry's
// entries), so "who is near here" looks at a few cells instead of at every
// vehicle and pedestrian: gap and junction queries stay linear in traffic.
//
// The points are bucketed by cell once per rebuild (a counting sort over
// the cells they span, no comparisons), and a row of cells is one run of
// the buckets, so a query reads its rows straight off.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace platform {

class TrafficGrid {
 public:
  explicit TrafficGrid(float cellSize = 16.0f) : cell_(cellSize) {}

  void clear() { points_.clear(); }
  void add(uint32_t index, engine::Vec3 p) { points_.push_back({cellOf(p.x), cellOf(p.z), index}); }
  // After the adds, before the queries.
  void finish();
  // Replaces `out` with the indices of the points whose cells the circle of
  // `radius` about `p` touches (a superset of those within it), ascending.
  void near(engine::Vec3 p, float radius, std::vector<uint32_t>& out) const {
    within(p.x - radius, p.z - radius, p.x + radius, p.z + radius, out);
  }
  // The same for the cells a ground rectangle (x0, z0)-(x1, z1) touches.
  void within(float x0, float z0, float x1, float z1, std::vector<uint32_t>& out) const;
  // Whether `p` falls in the cell of the `n`-th point added (answers go by
  // cells only; the cell is kept, so checking for a move floors only `p`).
  bool inCellOf(size_t n, engine::Vec3 p) const {
    return n < points_.size() && points_[n].cx == cellOf(p.x) && points_[n].cz == cellOf(p.z);
  }

 private:
  struct Point {
    int32_t cx, cz;
    uint32_t index;
  };
  // Inline and without a library call for floor: every query and every
  // refreshed entry asks it. The same as flooring the quotient; out of the
  // integers' range (or NaN) it is left to std::floor as before.
  int32_t cellOf(float v) const {
    const float f = v / cell_;
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return static_cast<int32_t>(std::floor(f));
    const int32_t i = static_cast<int32_t>(f);
    return f < static_cast<float>(i) ? i - 1 : i;
  }
  // A grid cell's bucket along one axis (buckets merge cells when the
  // points are spread too thinly for one bucket a cell).
  int32_t bucketOf(int32_t c, int32_t origin) const;

  float cell_;
  std::vector<Point> points_;  // in the order added
  int32_t originX_ = 0, originZ_ = 0;
  int32_t spanX_ = 0, spanZ_ = 0;  // buckets along each axis
  int32_t merge_ = 1;              // cells a bucket, along each axis
  std::vector<uint32_t> start_;    // bucket (x * spanZ_ + z) holds order_[start_[b], start_[b + 1])
  std::vector<uint32_t> order_;    // point indices, bucket by bucket, each in the order added
  std::vector<uint32_t> bucket_;   // each point's bucket (scratch)
};

}  // namespace platform
