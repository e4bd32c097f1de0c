#pragma once
// Shakes the camera once on a hard impact.
#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"

class Shakec : public engine::Behaviour {
 public:
  float x = 0.0f;     // magnitude
  float y = 0.0f;     // roughness
  float z = 0.0f;     // fade-in seconds
  float time = 0.0f;  // fade-out seconds

  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Sequence rearm();
  bool a = false;
};
