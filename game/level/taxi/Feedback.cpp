/*
 * Gives the player feedback on how a mission ended. FareReport and FailReason fill in their texts
 * when their objects are activated, so whatever they show has to be set before that.
 * CountdownWarning instead checks its timers every frame, and HarbourSplash starts a delayed
 * sequence that reloads the scene.
 */
#include "game/level/taxi/Feedback.h"

#include <cmath>
#include <string>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/level/taxi/KestrelTimer.h"
#include "game/level/taxi/LevelMananger.h"

// ---- FareReport ----

void FareReport::onActivate() {
  if (!manager) return;
  std::string fare = "$" + std::to_string(manager->currentReward());
  if (fareText) fareText->setText("Fare paid: " + fare);
  if (coinText) coinText->setText("+ " + fare);
}

// ---- FailReason ----

void FailReason::onActivate() {
  if (reasonText) reasonText->setText(timeUp_ ? kTimeUpText : kCrashText);
  // The flag serves one opening only; left set, it would label a later crash as a timeout.
  timeUp_ = false;
}

// ---- CountdownWarning ----

void CountdownWarning::onFirstFrame() {
  for (auto* t : object().getComponentsInChildren<Kestrel::Timer::Timer>(true)) {
    // Both lists grow together, so index i in normal_ is the resting colour of timer i. A timer
    // without a text still takes a slot, filled with white.
    timers_.emplace_back(t);
    normal_.push_back(t->timerText ? t->timerText->color : engine::Color::white());
  }
}

void CountdownWarning::onFrameTick() {
  for (size_t i = 0; i < timers_.size(); ++i) {
    Kestrel::Timer::Timer* t = timers_[i].get();
    if (!t || !t->isActiveAndEnabled() || !t->timerText) continue;
    engine::Text& text = *t->timerText;
    bool warn = t->gameTime <= kWarnBelow;
    text.color = warn ? warningColor : normal_[i];
    // Two beats a second while counting, still once it stops at zero.
    float beat = warn && t->gameTime > 0.0f
                     ? std::fabs(std::sin(engine::Time::timeAsDouble() * 2.0 * 3.14159265)) : 0.0f;
    // The scale runs from 1.0 to 1.18: at 0.25 s the sine is 1, giving 1.18. A zero beat puts the
    // text back to its normal size.
    float s = 1.0f + 0.18f * beat;
    text.transform().setLocalScale({s, s, 1.0f});
  }
}

// ---- HarbourSplash ----

HarbourSplash* HarbourSplash::find() {
  if (!engine::Runtime::exists()) return nullptr;
  return engine::Runtime::current().scene().findComponent<HarbourSplash>();
}

bool HarbourSplash::splashAt(engine::Vec3 at) {
  // A repeated call still reports the restart as taken over, but starts no second sequence.
  if (splashing_) return true;
  splashing_ = true;
  if (splash) {
    splash->transform().setPosition(at);
    splash->setActive(true);
  }
  if (message) message->setActive(true);
  startSequence(restartLater());
  return true;
}

engine::Sequence HarbourSplash::restartLater() {
  co_await engine::waitRealSeconds(restartAfter);
  engine::Runtime::current().scenes().reload();
}

ENGINE_REGISTER_TYPE(FareReport, "FareReport") {
  type.field("manager", &FareReport::manager)
      .field("fareText", &FareReport::fareText)
      .field("coinText", &FareReport::coinText);
}
ENGINE_REGISTER_TYPE(FailReason, "FailReason") {
  type.field("reasonText", &FailReason::reasonText).method("TimeUp", &FailReason::TimeUp);
}
ENGINE_REGISTER_TYPE(CountdownWarning, "CountdownWarning") {
  type.field("warningColor", &CountdownWarning::warningColor);
}
ENGINE_REGISTER_TYPE(HarbourSplash, "HarbourSplash") {
  type.field("splash", &HarbourSplash::splash)
      .field("message", &HarbourSplash::message)
      .field("restartAfter", &HarbourSplash::restartAfter);
}
