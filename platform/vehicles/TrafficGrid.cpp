#include "platform/vehicles/TrafficGrid.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Buckets a point, at most: a few points over a wide city share coarser
// buckets (refilling a mostly empty table every step costs more than the
// extra candidates), and far-flung ones never make a huge table.
constexpr int64_t kBucketsPerPoint = 4;
constexpr int64_t kMinBuckets = 64;
}  // namespace

int32_t TrafficGrid::bucketOf(int32_t c, int32_t origin) const {
  int64_t d = static_cast<int64_t>(c) - origin;
  if (merge_ == 1) return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
  return static_cast<int32_t>(d >= 0 ? d / merge_ : -((-d + merge_ - 1) / merge_));
}

void TrafficGrid::finish() {
  order_.clear();
  if (points_.empty()) {
    spanX_ = spanZ_ = 0;
    start_.assign(1, 0);
    return;
  }
  int32_t x0 = points_[0].cx, x1 = x0, z0 = points_[0].cz, z1 = z0;
  for (const Point& p : points_) {
    x0 = std::min(x0, p.cx);
    x1 = std::max(x1, p.cx);
    z0 = std::min(z0, p.cz);
    z1 = std::max(z1, p.cz);
  }
  const int64_t cellsX = static_cast<int64_t>(x1) - x0 + 1, cellsZ = static_cast<int64_t>(z1) - z0 + 1;
  const int64_t cap = std::max(kMinBuckets, kBucketsPerPoint * static_cast<int64_t>(points_.size()));
  merge_ = 1;
  while (((cellsX + merge_ - 1) / merge_) * ((cellsZ + merge_ - 1) / merge_) > cap) merge_ *= 2;
  originX_ = x0;
  originZ_ = z0;
  spanX_ = static_cast<int32_t>((cellsX + merge_ - 1) / merge_);
  spanZ_ = static_cast<int32_t>((cellsZ + merge_ - 1) / merge_);
  const size_t buckets = static_cast<size_t>(spanX_) * static_cast<size_t>(spanZ_);
  start_.assign(buckets + 1, 0);
  bucket_.resize(points_.size());
  for (size_t i = 0; i < points_.size(); ++i) {
    const Point& p = points_[i];
    const size_t b = static_cast<size_t>(bucketOf(p.cx, originX_)) * static_cast<size_t>(spanZ_) +
                     static_cast<size_t>(bucketOf(p.cz, originZ_));
    bucket_[i] = static_cast<uint32_t>(b);
    ++start_[b];
  }
  for (size_t b = 1; b < buckets; ++b) start_[b] += start_[b - 1];
  start_[buckets] = static_cast<uint32_t>(points_.size());
  // Each bucket's end counts down to its start; backwards, so every bucket
  // keeps the order the points were added in.
  order_.resize(points_.size());
  for (size_t i = points_.size(); i-- > 0;) order_[--start_[bucket_[i]]] = points_[i].index;
}

void TrafficGrid::within(float minX, float minZ, float maxX, float maxZ, std::vector<uint32_t>& out) const {
  out.clear();
  if (spanX_ == 0) return;
  const int32_t bx0 = std::max(0, bucketOf(cellOf(minX), originX_));
  const int32_t bx1 = std::min(spanX_ - 1, bucketOf(cellOf(maxX), originX_));
  const int32_t bz0 = std::max(0, bucketOf(cellOf(minZ), originZ_));
  const int32_t bz1 = std::min(spanZ_ - 1, bucketOf(cellOf(maxZ), originZ_));
  if (bx0 > bx1 || bz0 > bz1) return;
  for (int32_t bx = bx0; bx <= bx1; ++bx) {
    // One row of buckets is one run of the order, from (bx, bz0) to (bx, bz1).
    const size_t row = static_cast<size_t>(bx) * static_cast<size_t>(spanZ_);
    out.insert(out.end(), order_.begin() + start_[row + static_cast<size_t>(bz0)],
               order_.begin() + start_[row + static_cast<size_t>(bz1) + 1]);
  }
  std::sort(out.begin(), out.end());
}

}  // namespace platform
