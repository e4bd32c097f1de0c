#include "platform/vehicles/TrafficGrid.h"

#include <algorithm>
#include <cmath>

namespace platform {

int32_t TrafficGrid::cellOf(float v) const {
  return static_cast<int32_t>(std::floor(v / cell_));
}

void TrafficGrid::finish() {
  std::sort(cells_.begin(), cells_.end());
}

void TrafficGrid::within(float minX, float minZ, float maxX, float maxZ, std::vector<uint32_t>& out) const {
  out.clear();
  const int32_t x0 = cellOf(minX), x1 = cellOf(maxX);
  const int32_t z0 = cellOf(minZ), z1 = cellOf(maxZ);
  for (int32_t cx = x0; cx <= x1; ++cx) {
    // One row of cells is one run of keys, from (cx, z0) to (cx, z1).
    auto it = std::lower_bound(cells_.begin(), cells_.end(), std::pair<uint64_t, uint32_t>{key(cx, z0), 0});
    for (; it != cells_.end() && it->first <= key(cx, z1); ++it) out.push_back(it->second);
  }
  std::sort(out.begin(), out.end());
}

}  // namespace platform
