/*
 * Stores a path by swapping in the caller's points, then derives one leg per neighbouring pair;
 * fewer than two points give no legs.
 */
#include "platform/vehicles/GapPath.h"

#include <utility>

namespace platform {

using engine::Vec3;

void GapPath::lay(std::vector<Vec3>& points) {
  std::swap(points_, points);
  legs_.clear();
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    Vec3 a{points_[i].x, 0, points_[i].z}, b{points_[i + 1].x, 0, points_[i + 1].z};
    Vec3 ab = b - a;
    legs_.push_back({a, ab, ab.length(), engine::distance(points_[i], points_[i + 1])});
  }
}

}  // namespace platform
