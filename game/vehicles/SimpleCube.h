#pragma once
// A keyboard test mover: slides its object in its own space with the
// "Horizontal" and "Vertical" axes.
#include "engine/core/Behaviour.h"

class SimpleCube : public engine::Behaviour {
 public:
  float moveSpeed = 5.0f;
  float jumpLimit = 5.0f;  // not used

  void onFrameTick() override;
};
