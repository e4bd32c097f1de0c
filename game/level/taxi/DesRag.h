#pragma once
// Removes its own object `destime` seconds after it is spawned.
#include "engine/core/Behaviour.h"

class DesRag : public engine::Behaviour {
 public:
  float destime = 0.0f;

  void onFirstFrame() override;
};
