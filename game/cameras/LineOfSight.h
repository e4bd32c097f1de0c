#pragma once
// How far a camera may back off from `from` along `direction` before
// something on `mask` stands in the way: the hit distance, or `reach` when
// nothing does (an empty mask sees nothing).
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

inline float lineOfSight(engine::Vec3 from, engine::Vec3 direction, float reach, int32_t mask) {
  engine::RaycastHit hit;
  if (mask != 0 && engine::physics::raycast(from, direction, hit, reach, mask)) return hit.distance;
  return reach;
}
