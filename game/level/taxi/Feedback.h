#pragma once
// What the taxi city tells the player about a mission's end, beside the
// panels the level manager opens: the fare paid, why a mission failed, the
// countdown's last seconds, and the taxi going into the harbour.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

class LevelMananger;
namespace Kestrel::Timer {
class Timer;
}

// On the complete panel: writes the fare of the mission just delivered into
// the panel and into the coin animation's "+ $" as the panel opens.
class FareReport : public engine::Behaviour {
 public:
  engine::Ref<LevelMananger> manager;
  engine::Ref<engine::Text> fareText;
  engine::Ref<engine::Text> coinText;

  void onActivate() override;
};

// On the fail panel: says whether the countdown ran out or the taxi crashed.
// The countdowns' time-up actions call TimeUp() just before the manager's
// TimeLose, which opens the panel; any other opening is a crash.
class FailReason : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> reasonText;

  void onActivate() override;
  void TimeUp() { timeUp_ = true; }

  static constexpr const char* kTimeUpText = "Time is up! The passenger could not wait any longer.";
  static constexpr const char* kCrashText = "You crashed with a passenger aboard!";

 private:
  bool timeUp_ = false;
};

// On the countdown container: the running countdown's figures turn red and
// pulse in its last eleven seconds, as the warning sounds.
class CountdownWarning : public engine::Behaviour {
 public:
  engine::Color warningColor{1.0f, 0.25f, 0.2f, 1.0f};

  void onFirstFrame() override;
  void onFrameTick() override;

  static constexpr float kWarnBelow = 11.0f;

 private:
  std::vector<engine::Ref<Kestrel::Timer::Timer>> timers_;
  std::vector<engine::Color> normal_;
};

// The taxi going into the harbour: a splash where it went in and a short
// message, then the level starts again (as it does at once without one).
class HarbourSplash : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> splash;   // effect moved to where the taxi went in
  engine::Ref<engine::SceneObject> message;  // the notice on screen
  float restartAfter = 1.6f;                 // seconds, real time

  // The scene's splash, or null.
  static HarbourSplash* find();
  // Shows the splash at `at` and restarts the level a moment later; true
  // when it took over the restart (once per splash).
  bool splashAt(engine::Vec3 at);

 private:
  engine::Sequence restartLater();
  bool splashing_ = false;
};
