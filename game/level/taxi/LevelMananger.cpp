/*
 * Runs the city's missions as a polled state machine: other components raise static flags, and
 * onFrameTick turns them into timers, panels, sounds and payments. CanShow marks a mission as
 * offered, so the tick picks the next one after LoseTrue or LevelComOk clears it. A loss goes
 * through TimeLose or CrashLose to the fail panel, from which LoseCTime continues and LoseTrue
 * gives up. The private one-letter flags keep a panel's sounds or the timer's activation from
 * repeating every frame.
 */
#include "game/level/taxi/LevelMananger.h"

#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/ads/core/AdsMaster.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/PasCom.h"
#include "game/state/Links.h"
#include "game/state/PrefKeys.h"
#include "game/state/SharedState.h"

namespace {

void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (o) o->setActive(active);
}
void play(const engine::Ref<engine::AudioSource>& s) {
  if (s) s->play();
}
void showMoney(const engine::Ref<engine::Text>& text, int32_t money) {
  if (text) text->setText(std::to_string(money));
}
// Money is an int32 in the store; a reward never wraps it negative.
int32_t addMoney(int32_t money, int32_t reward) {
  // The sum is taken in 64 bits, where two int32 values cannot overflow, and then clamped:
  // 2147483000 + 1000 gives 2147483647.
  int64_t sum = int64_t{money} + int64_t{reward};
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}
void requestInterstitial() {
  zor::ad::AdsMaster::ShowInterstitial();
}

// Registers during static initialisation. The reset covers the shared statics; per-instance fields
// such as Level and CanShow start afresh with each new object.
const bool kResetRegistered = addSharedStateReset("LevelMananger", [] {
  LevelMananger::Lose = false;
  LevelMananger::LosePre = false;
  LevelMananger::TimerTime = 0.0f;
  LevelMananger::MoneyLevelCom = false;
  LevelMananger::Money = 0;
  LevelMananger::SecOver = false;
  LevelMananger::Parking = false;
  LevelMananger::CrashOver = false;
  LevelMananger::CrashADCan = false;
});

}  // namespace

void LevelMananger::onFirstFrame() {
  // A restart from the drop-down menu reloads the city mid-mission: flags
  // the last run left set would reopen its complete panel, freeze the car
  // or sound the countdown warning in the new run. GoalCom::TimerCan is left
  // alone: every destination zone sets it afresh when it starts, possibly
  // in this same frame.
  Parking = false;
  SecOver = false;
  GoalCom::LevelComPre = false;
  Lose = false;
  LosePre = false;
  CrashADCan = false;
  setActive(CoinAn, false);
  MoneyLevelCom = false;
  // A reward cleared here is never paid: the delivery's count waits no longer.
  engine::Prefs::endGroup(kDeliveryWrites);
  Money = engine::Prefs::getInt(kMoneyPre.name, kMoneyPre.def);
  showMoney(MoneyText, Money);
  b = false;
  requestInterstitial();
  CrashOver = false;
}

void LevelMananger::onFrameTick() {
  // The flag is consumed here, so one raise gives one play of the sound.
  if (SecOver) {
    play(SecSound);
    SecOver = false;
  }
  // Must come before the Parking test: with Parking cleared first, the timer switched off here is
  // not switched on again in the same tick. Clearing c lets the next parking show it again.
  if (LosePre) {
    Parking = false;
    setActive(Timer, false);
    c = false;
  }
  if (Parking && !c) {
    setActive(Timer, true);
    c = true;
  }
  // CrashLose clears CrashOver, so one crash is handled once. While LevelText is true the crash is
  // not acted on and the flag stays up.
  if (CrashOver && !LevelText) CrashLose();
  if (GoalCom::LevelComPre) {
    setActive(ComGui, true);
    if (!b) {
      play(ComSound);
      play(ComSound2);
      if (SecSound) SecSound->stop();
      b = true;
    }
  }
  if (Lose) {
    engine::Log::info("Lose");
    setActive(Timer, false);
  }
  // With AllLevel or more deliveries the mission is drawn at random. RandomLevel is zero-based
  // like Pass: at AllLevel 50 and Pass 53, a draw of 7 offers mission 8. The draw stands until
  // LevelComOk clears RamdomLevelTrue.
  if (PasCom::Pass >= AllLevel && !RamdomLevelTrue) {
    RandomLevel = engine::Runtime::current().random().range(0, AllLevel);
    RamdomLevelTrue = true;
  }
  for (int32_t n = 1; n <= kMissionCount; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    // The first match sets CanShow, which stops later passes of the loop from offering a second
    // mission. TimerTime is set here, ahead of the timer's activation on parking, because the
    // countdown takes its start from it.
    if ((PasCom::Pass == n - 1 || RandomLevel == n - 1) && !CanShow) {
      CanShow = true;
      Level = n;
      TimerTime = LevelTime[i];
      setActive(LevelGoal[i], true);
    }
    if (MoneyLevelCom && Level == n) {
      Money = addMoney(Money, MoneyLevel[i]);
      engine::Prefs::setInt(kMoneyPre.name, Money);
      // The group ends after the new balance is written, so the reward is stored together with the
      // delivery's other grouped writes.
      engine::Prefs::endGroup(kDeliveryWrites);
      Money = engine::Prefs::getInt(kMoneyPre.name, kMoneyPre.def);
      showMoney(MoneyText, Money);
      MoneyLevelCom = false;
      setActive(CoinAn, true);
    }
  }
  // Reached with CanShow still false when the loop offered nothing. Level becomes 51, for which
  // currentReward returns 0.
  if ((PasCom::Pass == kMissionCount || RandomLevel == kMissionCount) && !CanShow) {
    Level = kMissionCount + 1;
    CanShow = true;
  }
}

// LosePre is raised on every call, but the panel and sound wait for a to be cleared, so a repeated
// time-up does not replay them.
void LevelMananger::TimeLose() {
  LosePre = true;
  if (!a) {
    setActive(FailGui, true);
    play(FailSound);
    a = true;
  }
}

// Setting a here keeps a later TimeLose from opening the panel and playing the sound a second
// time.
void LevelMananger::CrashLose() {
  LosePre = true;
  setActive(Timer, false);
  setActive(FailGui, true);
  play(FailSound);
  a = true;
  CrashOver = false;
}

// Continues the same mission with 20 seconds. TimerTime has to be set before the timer is
// activated, since activation reads it, and LosePre has to drop or the next tick would switch the
// timer off again.
void LevelMananger::LoseCTime() {
  setActive(FailGui, false);
  TimerTime = 20.0f;
  setActive(Timer, true);
  LosePre = false;
  a = false;
}

// Gives the mission up. Pass and the random draw are left as they are, so the next tick offers the
// same mission again. Lose stays raised for the components that poll it.
void LevelMananger::LoseTrue() {
  requestInterstitial();
  CanShow = false;
  Lose = true;
  setActive(FailGui, false);
  LosePre = false;
  CrashADCan = true;
  a = false;
  playVoice(canman, LoseManSound);
}

// Closes a completed mission. Unlike LoseTrue it also releases the random draw, so a new one
// follows once the table is played through, and it clears b so the next completion sounds again.
void LevelMananger::LevelComOk() {
  CanShow = false;
  RamdomLevelTrue = false;
  requestInterstitial();
  Parking = false;
  GoalCom::LevelComPre = false;
  setActive(ComGui, false);
  b = false;
  playVoice(comman, ComManSound);
}

int32_t LevelMananger::currentReward() const {
  return Level >= 1 && Level <= kMissionCount ? MoneyLevel[static_cast<size_t>(Level - 1)] : 0;
}

void LevelMananger::ButtonS() {
  play(ButtonSound);
}

void LevelMananger::rate() {
  openLink(Links::current().cityRate);
}

void LevelMananger::AD01() {
  openLink(Links::current().cityMoreGames);
}

void LevelMananger::DeleData() {
  engine::Prefs::deleteAll();
}

void LevelMananger::playVoice(bool& flag,
                              const std::array<engine::Ref<engine::AudioSource>, 5>& voices) {
  if (flag) return;
  int pick = engine::Runtime::current().random().range(0, 5);
  play(voices[static_cast<size_t>(pick)]);
  flag = true;
  startSequence(voiceSequence());
}

// Lose and both voice flags last one second, long enough for other components to see Lose in their
// own ticks. CrashADCan falls four seconds later, five after the start.
engine::Sequence LevelMananger::voiceSequence() {
  co_await engine::waitSeconds(1.0f);
  Parking = false;
  Lose = false;
  canman = false;
  comman = false;
  co_await engine::waitSeconds(4.0f);
  CrashADCan = false;
}

ENGINE_REGISTER_TYPE(LevelMananger, "LevelMananger") {
  type.field("MoneyText", &LevelMananger::MoneyText)
      .field("CoinAn", &LevelMananger::CoinAn)
      .field("Timer", &LevelMananger::Timer);
  // Bound names count from one while elements count from zero: i = 0 binds Level1Time, Level1Goal
  // and MoneyLevel1.
  for (size_t i = 0; i < LevelMananger::kMissionCount; ++i) {
    const std::string n = std::to_string(i + 1);
    type.fieldElement("Level" + n + "Time", &LevelMananger::LevelTime, i)
        .fieldElement("Level" + n + "Goal", &LevelMananger::LevelGoal, i)
        .fieldElement("MoneyLevel" + n, &LevelMananger::MoneyLevel, i);
  }
  type.field("FailSound", &LevelMananger::FailSound)
      .field("ComSound", &LevelMananger::ComSound)
      .field("SecSound", &LevelMananger::SecSound)
      .field("ComSound2", &LevelMananger::ComSound2)
      .field("ButtonSound", &LevelMananger::ButtonSound)
      .field("FailGui", &LevelMananger::FailGui)
      .field("ComGui", &LevelMananger::ComGui);
  for (size_t i = 0; i < 5; ++i)
    type.fieldElement("LoseManSound" + std::to_string(i + 1), &LevelMananger::LoseManSound, i);
  for (size_t i = 0; i < 5; ++i)
    type.fieldElement("ComManSound" + std::to_string(i + 1), &LevelMananger::ComManSound, i);
  type.field("AllLevel", &LevelMananger::AllLevel)
      .field("LevelText", &LevelMananger::LevelText)
      .method("TimeLose", &LevelMananger::TimeLose)
      .method("CrashLose", &LevelMananger::CrashLose)
      .method("LoseCTime", &LevelMananger::LoseCTime)
      .method("LoseTrue", &LevelMananger::LoseTrue)
      .method("LevelComOk", &LevelMananger::LevelComOk)
      .method("ButtonS", &LevelMananger::ButtonS)
      .method("rate", &LevelMananger::rate)
      .method("AD01", &LevelMananger::AD01)
      .method("DeleData", &LevelMananger::DeleData);
}
