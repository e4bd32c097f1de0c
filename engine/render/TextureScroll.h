#pragma once
// Slides the main texture of this object's renderer (water, drifting
// clouds): `speed` texture repeats per second in u and v.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class TextureScroll final : public Behaviour {
 public:
  Vec2 speed{0.01f, 0.0f};

  void onFrameTick() override;

 private:
  Vec2 offset_{};
};

}  // namespace engine
