#pragma once
// Decorations that move with time: `Parallax` scrolls a UI image's texture
// sideways, `NO` scrolls a surface's texture and its bump map (water),
// `SimpleRotation` spins an object about its local z axis.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

class Parallax : public engine::Behaviour {
 public:
  float speed = 0.5f;
  float start = 0.0f;
  engine::Vec2 offset{0, 0};

  void onFrameTick() override;
};

class NO : public engine::Behaviour {
 public:
  float scrollSpeed = 0.25f;

  void onPhysicsTick() override;
};

class SimpleRotation : public engine::Behaviour {
 public:
  float speed = 0.0f;  // degrees per second

  void onFrameTick() override;
};
