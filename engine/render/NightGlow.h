#pragma once
// Lamps and lit windows: sets the emission of this object's renderer to
// `night` while the scene's look is "Night" and to `day` otherwise. With
// `hideByDay` the renderer is drawn only at night (the light pools under
// street lamps), so by day it costs nothing.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class NightGlow final : public Behaviour {
 public:
  Color day = Color::black();
  Color night{1.0f, 0.85f, 0.6f, 1};
  bool hideByDay = false;

  void onFrameTick() override;

 private:
  int shown_ = -1;  // 0 day, 1 night, -1 not yet applied
};

}  // namespace engine
