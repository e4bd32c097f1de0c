#pragma once
// The lot every parking level stands in: its materials (by day or by night)
// and the world round the levels: sun, ground, kerbs, trees, lamps and
// buildings.
#include <string>

#include "app/citygen/SceneJson.h"

namespace parkgen {

struct Look {
  bool night;
  std::string asphalt, line, grass, kerb, cone, coneStripe, barrier, planter, leaves, bark, facade,
      roof, pole, lamp, glass, bay, marking, tyre;
  std::string parkedPaint[6];
};

Look makeLook(bool night, citygen::Materials& mats);

// A point on the ground at height `y`.
inline engine::Vec3 ground(engine::Vec2 p, float y = 0.0f) {
  return {p.x, y, p.y};
}

citygen::J world(const Look& look);

}  // namespace parkgen
