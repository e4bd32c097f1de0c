#pragma once
// Jitters its object's position around its rest position while switched on.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

struct TaxiTestAccess;

class Shakeca : public engine::Behaviour {
 public:
  engine::Vec3 axisShakeMin{};
  bool a = false;
  engine::Vec3 axisShakeMax{};
  float timeOfShake = 0.0f;

  void onFirstFrame() override;
  void onPhysicsTick() override;
  void ShakeCamera(float shakeTime);

 private:
  friend struct TaxiTestAccess;
  float timeOfShakeStore = 0.0f;
  bool shake = false;
  engine::Vec3 startPos{};
};
