/*
 * Holds two independent countdowns that write minutes and seconds to a label. TimeDown keeps the
 * two as separate counters and reports failure to the ParkingManager on its own object. CountDown
 * derives both from one remaining time, while a sequence refreshes its text every 0.2 seconds.
 */
#include "game/level/parking/Countdowns.h"

#include <cmath>
#include <string>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/level/parking/ParkingManager.h"

namespace {
std::string whole(float v) {
  return std::to_string(static_cast<long>(v));
}
}  // namespace

void TimeDown::onFrameTick() {
  if (seconds <= 0.0f) {
    // Borrows from the minutes: 2 and 0 become 1 and 59. With less than one minute left to borrow,
    // the time is up.
    seconds = 59.0f;
    if (minutes >= 1.0f) {
      minutes -= 1.0f;
    } else {
      minutes = seconds = 0.0f;
      if (auto* t = _text.get()) t->setText("0:00");
    }
  } else {
    seconds -= engine::Time::deltaTime();
    // Clamped before rounding down, since floor(-0.01) would show -1.
    if (auto* t = _text.get())
      t->setText(whole(minutes) + ":" + whole(std::floor(std::max(0.0f, seconds))));
  }
  if (minutes <= 0.0f && seconds <= 0.0f)
    if (auto* m = object().getComponent<ParkingManager>()) m->TimeFailed();
}

void CountDown::startTimer(float from) {
  stop = false;
  timeLeft = from;
}

void CountDown::onFrameTick() {
  if (stop) return;
  timeLeft -= engine::Time::deltaTime();
  // One display loop at a time: a new one every tick would pile up forever.
  if (!displaying_) {
    // Stays set until the loop ends, so a restart during its last pause reuses that loop.
    displaying_ = true;
    startSequence(display());
  }
  // 125.4 seconds left gives 2 and 5.4, shown as "2:05". The cap at 59 keeps 59.7 from rounding to
  // "60".
  minutes = std::floor(timeLeft / 60.0f);
  seconds = std::min(59.0f, std::fmod(timeLeft, 60.0f));
  // Rounding down makes this -1 as soon as timeLeft drops below zero.
  if (minutes < 0.0f) {
    stop = true;
    minutes = seconds = 0.0f;
  }
}

engine::Sequence CountDown::display() {
  const engine::WaitSeconds pause{0.2f};
  while (!stop) {
    // "{0:0}:{1:00}": whole minutes, then seconds rounded to two digits.
    if (auto* t = text.get()) {
      const long s = std::lround(seconds);
      t->setText(std::to_string(static_cast<long>(minutes)) + ":" + (s < 10 ? "0" : "") +
                 std::to_string(s));
    }
    co_await pause;
  }
  displaying_ = false;
}

ENGINE_REGISTER_TYPE(TimeDown, "TimeDown") {
  type.field("_text", &TimeDown::_text)
      .field("seconds", &TimeDown::seconds)
      .field("minutes", &TimeDown::minutes);
}
ENGINE_REGISTER_TYPE(CountDown, "CountDown") {
  type.field("timeLeft", &CountDown::timeLeft)
      .field("stop", &CountDown::stop)
      .field("text", &CountDown::text)
      .method("startTimer", &CountDown::startTimer);
}
