#pragma once
// Offers the get-in prompt only while the watched object stands still: it
// keeps the last three positions and calls the object moving when any step
// between them is at least the threshold.
#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class CheckMove : public engine::Behaviour {
 public:
  static constexpr int noMovementFrames = 3;
  engine::Ref<engine::Transform> objectTransfom;
  float noMovementThreshold = 0.0001f;
  std::array<engine::Vec3, noMovementFrames> previousLocations{};
  bool isMoving = false;

  bool IsMoving() const { return isMoving; }
  void onCreate() override;
  void onFrameTick() override;
};
