/*
 * Holds a timer's settings, state and running value in one component, with gameTime as the value
 * the inline accessors work on. GetTimerValue returns it and AddTime shifts it, neither looking at
 * timerState, timerType or finishTime. A default-constructed timer is Disabled, of type CountUp,
 * at speed 1 and with all its times at zero.
 */
#pragma once
// The mission countdown (also usable as a count-up or an endless clock).
// Every activation restarts it from LevelMananger::TimerTime; in its last
// eleven seconds it raises LevelMananger::SecOver once, and at zero it stops
// and invokes its time-up actions.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

// Declared here at global scope because the friend line inside Timer names ::TaxiTestAccess, and a
// friend named with a qualifier must already be declared.
struct TaxiTestAccess;

namespace Kestrel::Timer {

class Timer : public engine::Behaviour {
 public:
  // Days can be switched here alone; TimerFormat and LeadingZero have no entry for them.
  struct DisplayOptions {
    bool milliseconds = true;
    bool seconds = true;
    bool minutes = true;
    bool hours = true;
    bool days = true;
  };
  struct TimerFormat {
    bool milliseconds = true;
    bool seconds = true;
    bool minutes = true;
    bool hours = true;
  };
  struct LeadingZero {
    bool seconds = true;
    bool minutes = true;
    bool hours = true;
  };
  enum class TimerState : int32_t { Disabled = 0, Counting = 1 };
  enum class TimerType : int32_t { CountUp = 0, CountDown = 1, CountUpInfinite = 2 };
  enum class LoadSceneOn : int32_t { Disabled = 0, TimesUp = 1, SpecificTime = 2 };

 private:
  float SCounTime = 0.0f;

 public:
  DisplayOptions displayOptions;
  TimerFormat timerFormat;
  LeadingZero leadingZero;

 private:
  std::string ms, s, m, d, h;

 public:
  TimerState timerState = TimerState::Disabled;
  bool useSystemTime = false;

 private:
  std::chrono::system_clock::time_point systemDateTime{};

 public:
  float gameTime = 0.0f;
  engine::Ref<engine::Text> timerText;
  float timerSpeed = 1.0f;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
  bool setZeroTimescale = false;
  engine::ActionList timesUpEvent;
  std::vector<engine::Ref<engine::SceneObject>> destroyOnFinish;
  TimerType timerType = TimerType::CountUp;
  float startTime = 0.0f;
  float finishTime = 0.0f;
  LoadSceneOn loadSceneOn = LoadSceneOn::Disabled;
  std::string loadSceneName;
  float timeToLoadScene = 0.0f;

 private:
  bool a = false;

 public:
  void onActivate() override;
  void onFirstFrame() override;
  void onFrameTick() override;

  void StartTimer();
  void StopTimer();
  void RestartTimer();
  void ResetTimer();
  float GetTimerValue() const { return gameTime; }
  // Adds the value as given, with no clamp: at gameTime 5, AddTime(-8) leaves -3. A running
  // countdown gains time from a positive value.
  void AddTime(float value) { gameTime += value; }
  std::string FormatSeconds(float elapsed);

 private:
  friend struct ::TaxiTestAccess;
  void showValue();
  void loadScene();
  void finish();
};

}  // namespace Kestrel::Timer
