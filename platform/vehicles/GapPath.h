#pragma once
// A path that traffic looks along for what is in its way: its points, and
// each leg (point i to point i + 1) flattened onto the ground with its
// length, worked out once when the path is laid. Every car asks a gap query
// along its path every step; the legs are the same each time.
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"

namespace platform {

class GapPath {
 public:
  struct Leg {
    engine::Vec3 a, ab;  // start and run on the ground (y = 0)
    float len;           // of the run on the ground
    float span;          // between the two points, heights included
  };

  // Takes the points (swapped in: `points` gets the old ones, to refill).
  void lay(std::vector<engine::Vec3>& points);
  void clear() {
    points_.clear();
    legs_.clear();
  }

  const std::vector<engine::Vec3>& points() const { return points_; }
  size_t size() const { return points_.size(); }
  bool empty() const { return points_.empty(); }
  const engine::Vec3& operator[](size_t i) const { return points_[i]; }
  const engine::Vec3& back() const { return points_.back(); }
  // Leg i runs from point i to point i + 1 (i + 1 < size()).
  const Leg& leg(size_t i) const { return legs_[i]; }

 private:
  std::vector<engine::Vec3> points_;
  std::vector<Leg> legs_;
};

}  // namespace platform
