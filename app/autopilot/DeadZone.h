#pragma once
// The bots drive through the gamepad, whose axes the engine reads through
// dead zones: they send the raw value that reads as what they mean.
#include <algorithm>
#include <cmath>

namespace autopilot {

inline constexpr float kStickDead = 0.19f;  // the engine's gamepad dead zones
inline constexpr float kTriggerDead = 0.05f;

// Stick value that reads as `v` after the engine's dead zone.
inline float throughDeadZone(float v, float dead) {
  if (std::fabs(v) < 1e-3f) return 0.0f;
  float a = dead + std::min(1.0f, std::fabs(v)) * (1.0f - dead);
  return v < 0 ? -a : a;
}

}  // namespace autopilot
