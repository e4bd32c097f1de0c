#pragma once
// Stands in for the renderer in tests that have none: says whether the
// current frame is drawn, so looks that are posed only for drawn frames
// (limbs, wheels) can be checked either way.
#include "engine/core/Runtime.h"

namespace test {

class DrawnFrames final : public engine::System {
 public:
  bool on = true;
  bool drawsThisFrame() const override { return on; }
};

}  // namespace test
