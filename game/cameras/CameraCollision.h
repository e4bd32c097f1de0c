#pragma once
// Keeps a camera that hangs off a pivot out of walls: it slides along its
// offset toward the pivot when something lies between them.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

class CameraCollision : public engine::Behaviour {
 public:
  float minDistance = 1.0f;
  float maxDistance = 4.0f;
  float smooth = 10.0f;
  engine::Vec3 dollyDir;
  engine::Vec3 dollyDirAdjusted;  // kept for the scene; not used
  float distance = 0.0f;

  void onCreate() override;
  void onFrameTick() override;
};
