#pragma once
// Frame time as behaviours read it. All values come from the current Runtime.
#include <chrono>
#include <cstdint>

namespace engine {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;

  // Scaled seconds of the current frame (inside a physics tick: the fixed step).
  static float deltaTime();
  // Unscaled seconds of the current frame.
  static float unscaledDeltaTime();
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  // Scaled seconds since start, and since the current scene was loaded.
  static float time();
  static double timeAsDouble();
  static float timeSinceLevelLoad();
  // Real seconds since start; runs on while paused.
  static float realtimeSinceStartup();
  static double realtimeAsDouble();
  // Global multiplier: 0 pauses physics ticks and scaled waits.
  static float timeScale();
  static void setTimeScale(float scale);
  // Cap on one frame's unscaled time.
  static float maximumDeltaTime();
  static void setMaximumDeltaTime(float seconds);
  static int64_t frameCount();
  // Local date-time, from the injectable clock.
  static std::chrono::system_clock::time_point now();
  static int64_t utcOffsetSeconds();
};

}  // namespace engine
