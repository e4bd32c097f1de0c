/*
 * Runs the mission timers and the small HUD behaviours around them. The Kestrel timer takes its
 * starting time from LevelMananger when activated, advances each frame, writes its formatted value
 * to a text and, on reaching its end, stops, fires its event and may load a scene. The global
 * Timer is a separate label of elapsed time. The remaining classes hide themselves after a delay,
 * load a scene at the world boundary, or freeze the vehicle according to static flags in GoalCom
 * and LevelMananger.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/HudHelpers.h"
#include "game/level/taxi/KestrelTimer.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/level/taxi/Timer.h"

namespace {

// Appends "{i:Dn}"-style items as an integer with at least n digits,
// zero-padded, the sign in front of the padding.
void appendD(char*& out, const char* end, int64_t value, int width) {
  char digits[24];
  int n = 0;
  // Negating in unsigned arithmetic also covers the lowest int64_t, whose positive value does not
  // fit the signed type.
  uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    // Digits come out lowest first and are written back in reverse below. The value -7 with width
    // 3 becomes "-007": the sign does not count towards the width.
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && n < 24);
  if (value < 0 && out < end) *out++ = '-';
  for (int pad = width - n; pad > 0 && out < end; --pad) *out++ = '0';
  while (n > 0 && out < end) *out++ = digits[--n];
}

// Fills the pieces of a composite format (literal text and "{index:Dwidth}"
// items) in order, without building the format itself: this runs every frame.
std::string fill(std::initializer_list<const std::string*> pieces, const int64_t* args,
                 size_t argCount) {
  // Text beyond 96 characters is cut off, as each write checks the end of the buffer first.
  char buf[96];
  char* out = buf;
  const char* end = buf + sizeof buf;
  for (const std::string* piece : pieces) {
    const std::string& f = *piece;
    for (size_t i = 0; i < f.size(); ++i) {
      const size_t close = f[i] == '{' ? f.find('}', i) : std::string::npos;
      const size_t colon = f[i] == '{' ? f.find(':', i) : std::string::npos;
      // A brace that does not begin a complete item is copied as ordinary text. The width starts
      // two places after the colon, which skips the D.
      if (close == std::string::npos || colon == std::string::npos || colon > close ||
          colon + 2 > close) {
        if (out < end) *out++ = f[i];
        continue;
      }
      size_t index = 0;
      // Digits are taken as they come, so formats passed in must have plain decimal numbers here.
      // "{1:D2}:" with 5 as the second argument gives "05:".
      for (size_t k = i + 1; k < colon; ++k) index = index * 10 + static_cast<size_t>(f[k] - '0');
      int width = 0;
      for (size_t k = colon + 2; k < close; ++k) width = width * 10 + (f[k] - '0');
      // An index beyond the arguments prints nothing, but the item is still skipped as a whole.
      if (index < argCount) appendD(out, end, args[index], width);
      i = close;
    }
  }
  return std::string(buf, out);
}

}  // namespace

namespace Kestrel::Timer {

void Timer::onActivate() {
  timerState = TimerState::Counting;
  a = false;
  // The level's time replaces whatever gameTime held before, and SCounTime keeps a copy for
  // ResetTimer to return to.
  gameTime = SCounTime = LevelMananger::TimerTime;
  LevelMananger::SecOver = false;
}

void Timer::onFirstFrame() {
  if (timerState == TimerState::Counting) showValue();
  if (timerType == TimerType::CountDown)
    gameTime = SCounTime;
  else if (timerType == TimerType::CountUp)
    gameTime = 0.0f;
}

void Timer::onFrameTick() {
  // Raises SecOver at most once per activation, with a as the latch. The threshold equals
  // CountdownWarning::kWarnBelow, so the two need to change together to keep the flag and the red
  // figures in step.
  if (gameTime <= 11.0f && !a) {
    LevelMananger::SecOver = true;
    a = true;
  }
  showValue();
  // A stopped timer goes no further, yet its text has already been refreshed above.
  if (timerState != TimerState::Counting) return;

  const float dt = engine::Time::deltaTime();
  switch (timerType) {
    case TimerType::CountUp:
      gameTime += dt * timerSpeed;
      if (gameTime >= timeToLoadScene && loadSceneOn == LoadSceneOn::SpecificTime) loadScene();
      break;
    case TimerType::CountDown:
      gameTime -= dt * timerSpeed;
      if (gameTime <= timeToLoadScene && loadSceneOn == LoadSceneOn::SpecificTime) loadScene();
      break;
    // Neither finish check below applies to this type, so it runs until StopTimer is called.
    case TimerType::CountUpInfinite:
      if (useSystemTime)
        systemDateTime = engine::Time::now();
      else
        gameTime += dt * timerSpeed;
      break;
  }

  if (timerType == TimerType::CountDown && gameTime <= 0.0f) {
    // Stopping first means that listeners find the timer disabled and clamped to zero, and that
    // one calling RestartTimer leaves it running again. It also keeps this branch from firing
    // again next frame.
    StopTimer();
    timesUpEvent.invoke();
    finish();
  }
  if (timerType == TimerType::CountUp && gameTime >= finishTime) {
    // Here the event comes before the stop: listeners see a timer that is still counting, and a
    // StartTimer call from one of them is cancelled by the next line.
    timesUpEvent.invoke();
    StopTimer();
    finish();
  }
  showValue();
}

void Timer::finish() {
  for (auto& o : destroyOnFinish)
    if (o) o->scene().destroy(*o);
  if (loadSceneOn == LoadSceneOn::TimesUp) loadScene();
}

void Timer::loadScene() {
  engine::Runtime::current().scenes().load(loadSceneName);
}

void Timer::StartTimer() {
  timerState = TimerState::Counting;
}

void Timer::StopTimer() {
  timerState = TimerState::Disabled;
  // This stops game time as a whole, not just this timer, and StartTimer does not set it going
  // again.
  if (setZeroTimescale) engine::Time::setTimeScale(0.0f);
  // The last step of a countdown usually overshoots, for example to -0.01, which must not reach
  // the display.
  if (gameTime < 0.0f) gameTime = 0.0f;
  showValue();
}

void Timer::RestartTimer() {
  ResetTimer();
  timerState = TimerState::Counting;
}

void Timer::ResetTimer() {
  // Only the value changes; a stopped timer stays stopped, which is what sets this apart from
  // RestartTimer.
  gameTime = timerType == TimerType::CountDown ? SCounTime : 0.0f;
  showValue();
}

void Timer::showValue() {
  if (timerText) timerText->setText(FormatSeconds(gameTime));
}

std::string Timer::FormatSeconds(float elapsed) {
  // Whole milliseconds, half away from zero.
  const double scaled = static_cast<double>(elapsed) * 1000.0;
  const auto total = static_cast<int64_t>(scaled + (scaled >= 0.0 ? 0.5 : -0.5));
  // 3725.5 s is 3725500 ms and splits into 0 days, 1 hour, 2 minutes, 5 seconds and 500
  // milliseconds.
  const int64_t days = total / 86400000;
  const int64_t hours = (total / 3600000) % 24;
  const int64_t minutes = (total / 60000) % 60;
  const int64_t secs = (total / 1000) % 60;
  const int64_t millis = total % 1000;

  if (timerType == TimerType::CountUpInfinite) {
    // Days take index 0 in this branch, so every later index is one higher than in the formats
    // further down. Each piece carries its own separator, so hiding a part hides its colon too.
    d = displayOptions.days ? "{0:D3}:" : "";
    h = displayOptions.hours ? "{1:D2}:" : "";
    m = displayOptions.minutes ? "{2:D2}:" : "";
    s = displayOptions.seconds ? "{3:D2}" : "";
    ms = displayOptions.milliseconds ? ".{4:D3}" : "";
    // These fields are refreshed for this timer type only; the other types leave them untouched.
    day = static_cast<int32_t>(days);
    hour = static_cast<int32_t>(hours);
    minute = static_cast<int32_t>(minutes);
    second = static_cast<int32_t>(secs);
    millisecond = static_cast<int32_t>(millis);
    const int64_t args[] = {days, hours, minutes, secs, millis};
    return fill({&d, &h, &m, &s, &ms}, args, 5);
  }

  // There is no days part here and hours wrap at 24, so 25 hours shows an hour value of 01.
  h = timerFormat.hours ? "{0:D2}:" : "";
  m = timerFormat.minutes ? "{1:D2}:" : "";
  s = timerFormat.seconds ? "{2:D2}" : "";
  ms = timerFormat.milliseconds ? ".{3:D3}" : "";
  // Dropping a leading zero never brings back a hidden part.
  if (!leadingZero.seconds && secs < 10 && timerFormat.seconds) s = "{2:D1}";
  // With 4 minutes this gives "4:" instead of "04:"; from 10 upwards both formats print the same.
  if (!leadingZero.minutes && minutes < 10 && timerFormat.minutes) m = "{1:D1}:";
  if (!leadingZero.hours && hours < 10 && timerFormat.hours) h = "{0:D1}:";
  const int64_t args[] = {hours, minutes, secs, millis};
  return fill({&h, &m, &s, &ms}, args, 4);
}

}  // namespace Kestrel::Timer

// ---- elapsed-time label ----

void Timer::onFirstFrame() {
  // Counting starts at this object's first frame, not at the level load.
  starttime = engine::Time::timeSinceLevelLoad();
}

void Timer::onFrameTick() {
  timecount = engine::Time::timeSinceLevelLoad() - starttime;
  // 75.25 s gives 1 minute, 15 seconds and 25 hundredths, shown as "01 : 15 : 25".
  minutes = static_cast<int32_t>(std::floor(timecount / 60.0f));
  seconds = static_cast<int32_t>(std::floor(std::fmod(timecount, 60.0f)));
  fraction = static_cast<int32_t>(std::floor(std::fmod(timecount * 100.0f, 100.0f)));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d : %02d : %02d", minutes, seconds, fraction);
  if (timerLabel) timerLabel->setText(buf);
}

// ---- self-hiding elements ----

void UIHide::onActivate() {
  // Started on each activation, so the element can be shown again and will hide itself again.
  startSequence(hideLater());
}

engine::Sequence UIHide::hideLater() {
  co_await engine::waitSeconds(1.0f);
  object().setActive(false);
}

void ACTIVEFLASE::onActivate() {
  startSequence(hideLater());
}

engine::Sequence ACTIVEFLASE::hideLater() {
  co_await engine::waitSeconds(0.5f);
  object().setActive(false);
}

// ---- world boundary ----

void WORLD::onTriggerEnter(engine::Collider& other) {
  // Colliders without the Player tag pass through with no effect.
  if (other.object().compareTag("Player")) engine::Runtime::current().scenes().load("PreLoadGame");
}

// ---- vehicle freeze ----

void Disable::onFrameTick() {
  // The flags are polled, so the body is released in the first frame in which both are clear. That
  // release also undoes a kinematic state set by other code. DriverGui is only ever hidden here,
  // so showing it again is left to others.
  if (GoalCom::LevelComPre || LevelMananger::LosePre) {
    if (my && !my->isKinematic) my->setKinematic(true);
    if (DriverGui) DriverGui->setActive(false);
  } else if (my && my->isKinematic) {
    my->setKinematic(false);
  }
}

// ---- registration ----

using KTimer = Kestrel::Timer::Timer;

ENGINE_REGISTER_RECORD(KTimer::DisplayOptions, "Kestrel.Timer.Timer.DisplayOptions") {
  type.field("milliseconds", &KTimer::DisplayOptions::milliseconds)
      .field("seconds", &KTimer::DisplayOptions::seconds)
      .field("minutes", &KTimer::DisplayOptions::minutes)
      .field("hours", &KTimer::DisplayOptions::hours)
      .field("days", &KTimer::DisplayOptions::days);
}
ENGINE_REGISTER_RECORD(KTimer::TimerFormat, "Kestrel.Timer.Timer.TimerFormat") {
  type.field("milliseconds", &KTimer::TimerFormat::milliseconds)
      .field("seconds", &KTimer::TimerFormat::seconds)
      .field("minutes", &KTimer::TimerFormat::minutes)
      .field("hours", &KTimer::TimerFormat::hours);
}
ENGINE_REGISTER_RECORD(KTimer::LeadingZero, "Kestrel.Timer.Timer.LeadingZero") {
  type.field("seconds", &KTimer::LeadingZero::seconds)
      .field("minutes", &KTimer::LeadingZero::minutes)
      .field("hours", &KTimer::LeadingZero::hours);
}
ENGINE_REGISTER_ENUM(KTimer::TimerState, "Kestrel.Timer.Timer.TimerState") {
  type.value("Disabled", KTimer::TimerState::Disabled)
      .value("Counting", KTimer::TimerState::Counting);
}
ENGINE_REGISTER_ENUM(KTimer::TimerType, "Kestrel.Timer.Timer.TimerType") {
  type.value("CountUp", KTimer::TimerType::CountUp)
      .value("CountDown", KTimer::TimerType::CountDown)
      .value("CountUpInfinite", KTimer::TimerType::CountUpInfinite);
}
ENGINE_REGISTER_ENUM(KTimer::LoadSceneOn, "Kestrel.Timer.Timer.LoadSceneOn") {
  type.value("Disabled", KTimer::LoadSceneOn::Disabled)
      .value("TimesUp", KTimer::LoadSceneOn::TimesUp)
      .value("SpecificTime", KTimer::LoadSceneOn::SpecificTime);
}

// SCounTime and the latch a are not registered, as onActivate sets both.
ENGINE_REGISTER_TYPE(KTimer, "Kestrel.Timer.Timer") {
  type.field("displayOptions", &KTimer::displayOptions)
      .field("timerFormat", &KTimer::timerFormat)
      .field("leadingZero", &KTimer::leadingZero)
      .field("timerState", &KTimer::timerState)
      .field("useSystemTime", &KTimer::useSystemTime)
      .field("gameTime", &KTimer::gameTime)
      .field("timerText", &KTimer::timerText)
      .field("timerSpeed", &KTimer::timerSpeed)
      .field("day", &KTimer::day)
      .field("hour", &KTimer::hour)
      .field("minute", &KTimer::minute)
      .field("second", &KTimer::second)
      .field("millisecond", &KTimer::millisecond)
      .field("setZeroTimescale", &KTimer::setZeroTimescale)
      .field("timesUpEvent", &KTimer::timesUpEvent)
      .field("destroyOnFinish", &KTimer::destroyOnFinish)
      .field("timerType", &KTimer::timerType)
      .field("startTime", &KTimer::startTime)
      .field("finishTime", &KTimer::finishTime)
      .field("loadSceneOn", &KTimer::loadSceneOn)
      .field("loadSceneName", &KTimer::loadSceneName)
      .field("timeToLoadScene", &KTimer::timeToLoadScene)
      .method("StartTimer", &KTimer::StartTimer)
      .method("StopTimer", &KTimer::StopTimer)
      .method("RestartTimer", &KTimer::RestartTimer)
      .method("ResetTimer", &KTimer::ResetTimer)
      .method("AddTime", &KTimer::AddTime);
}

// The leading colons pick the global label class, which shares its short name with the Kestrel
// timer; the registered names keep the two apart.
ENGINE_REGISTER_TYPE(::Timer, "Timer") {
  type.field("timerLabel", &::Timer::timerLabel);
}
// There are no fields to expose, and the cast just avoids an unused-parameter warning.
ENGINE_REGISTER_TYPE(UIHide, "UIHide") {
  (void)type;
}
ENGINE_REGISTER_TYPE(ACTIVEFLASE, "ACTIVEFLASE") {
  (void)type;
}
ENGINE_REGISTER_TYPE(WORLD, "WORLD") {
  (void)type;
}
ENGINE_REGISTER_TYPE(Disable, "Disable") {
  type.field("my", &Disable::my)
      .field("DriverGui", &Disable::DriverGui)
      .field("NDriverGui", &Disable::NDriverGui);
}
