/*
 * Checks the taxi level's countdown, elapsed-time label, self-hiding elements, vehicle freeze and
 * world boundary by loading small JSON scenes and stepping frames. Tests and components talk
 * through statics: a countdown takes its start value from LevelMananger::TimerTime when its object
 * is activated, so that value has to be set first, and it reports its warning through
 * LevelMananger::SecOver. A TaxiTest frame lasts 0.02 s, and the expected values are worked out in
 * those steps. Margins around a threshold are a few frames wide, so accumulated float error does
 * not decide a result.
 */
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/level/taxi/HudHelpers.h"
#include "tests/game/level/taxi/TaxiTestSupport.h"

namespace {

using KTimer = Kestrel::Timer::Timer;
using taxitest::TaxiTest;
using taxitest::TaxiWorld;

// Counts time-up calls bound through the scene.
struct TimeUpProbe : engine::Behaviour {
  int calls = 0;
  void Hit() { ++calls; }
};

}  // namespace

// Scene files create the probe by this string and events find Hit by its name, so both must match
// what kCountdownScene writes.
ENGINE_REGISTER_TYPE(TimeUpProbe, "test.TimeUpProbe") {
  type.method("Hit", &TimeUpProbe::Hit);
}

namespace {

// Cases fill this by position, so the order of the fields matters. Flags left out stay true:
// Format{false, true, true, true} hides hours and keeps all three leading zeros.
struct Format {
  bool h = true, m = true, s = true, ms = true;  // timerFormat
  bool zh = true, zm = true, zs = true;          // leadingZero
};

TEST_F(TaxiTest, FormatSecondsFollowsTheChosenPartsAndLeadingZeros) {
  auto& t = rt.scene().createObject("t").addComponent<KTimer>();
  t.timerType = KTimer::TimerType::CountDown;
  struct Case {
    Format f;
    float value;
    const char* want;
  };
  // Hides hours and milliseconds and drops the leading zero of minutes only, so 90 s reads "1:30"
  // and 605 s "10:05".
  const Format minSec{false, true, true, false, true, false, true};
  // The value becomes whole milliseconds before it is split: 59.9996 s rounds to 60000 ms and
  // carries into the minute. After that a hidden part is simply cut, so 10.7 s without
  // milliseconds is "0:10".
  const Case cases[] = {
      {minSec, 90.0f, "1:30"},
      {minSec, 10.7f, "0:10"},  // components are truncated, never rounded up
      {minSec, 605.0f, "10:05"},
      {minSec, 0.0f, "0:00"},
      {Format{}, 3725.5f, "01:02:05.500"},
      {Format{}, 86405.0f, "00:00:05.000"},  // days are not shown
      {Format{}, 59.9996f, "00:01:00.000"},  // rounded to whole milliseconds first
      {Format{}, 0.0005f, "00:00:00.001"},
      {Format{false, true, true, true}, 3725.0f, "02:05.000"},  // hours hidden, not folded in
      {Format{false, false, true, false, true, true, false}, 7.2f, "7"},
      {Format{false, false, true, false, true, true, false}, 17.2f, "17"},
      {Format{true, true, true, false, false, false, false}, 3661.0f, "1:1:1"},
      // A hidden part stays hidden even when its leading zero is dropped.
      {Format{false, true, false, false, true, true, false}, 65.0f, "01:"},
  };
  for (const Case& c : cases) {
    // The timer's own structs are filled from the smallest unit up, the reverse of Format.
    t.timerFormat = {c.f.ms, c.f.s, c.f.m, c.f.h};
    t.leadingZero = {c.f.zs, c.f.zm, c.f.zh};
    EXPECT_EQ(t.FormatSeconds(c.value), c.want) << c.value;
  }
}

// 90061.5 s is 86400 + 3600 + 60 + 1.5, one of each unit plus half a second. Days take three
// digits.
TEST_F(TaxiTest, EndlessClockFormatsDaysAndStoresTheComponents) {
  auto& t = rt.scene().createObject("t").addComponent<KTimer>();
  t.timerType = KTimer::TimerType::CountUpInfinite;
  t.leadingZero = {false, false, false};  // no shortening for the endless clock
  EXPECT_EQ(t.FormatSeconds(90061.5f), "001:01:01:01.500");
  // Formatting has a side effect: the split parts stay behind in the timer's fields.
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.second, 1);
  EXPECT_EQ(t.millisecond, 500);
  // The endless clock hides parts through displayOptions, where the countdown uses timerFormat.
  t.displayOptions.days = false;
  t.displayOptions.milliseconds = false;
  EXPECT_EQ(t.FormatSeconds(5.0f), "00:00:05");
}

// The box starts inactive so that a test can set TimerTime before the countdown wakes. Text, probe
// and junk sit outside the box and are reached by "@" references.
const char* kCountdownScene = R"({"objects": [
  {"id": "box", "name": "box", "active": false, "children": [
    {"id": "cd", "name": "cd", "components": [{"type": "Kestrel.Timer.Timer", "timerType": "CountDown",
      "timerText": "@text", "timerFormat": {"hours": false, "milliseconds": false},
      "leadingZero": {"minutes": false},
      "timesUpEvent": [{"target": "@probe", "method": "Hit"}], "destroyOnFinish": ["@junk"]}]}]},
  {"id": "text", "name": "text", "components": [{"type": "Text"}]},
  {"id": "probe", "name": "probe", "components": [{"type": "test.TimeUpProbe"}]},
  {"id": "junk", "name": "junk"}
]})";

TEST_F(TaxiTest, CountdownStartsFromTimerTimeAndWarnsWhenItDropsToEleven) {
  load(kCountdownScene);
  LevelMananger::TimerTime = 90.0f;
  LevelMananger::SecOver = true;  // activation clears a stale warning
  obj("box").setActive(true);
  EXPECT_FALSE(LevelMananger::SecOver);
  auto& cd = comp<KTimer>("cd");
  EXPECT_EQ(cd.timerState, KTimer::TimerState::Counting);
  frames(1);
  // One tick leaves 89.98 s, and the cut fraction makes that 1:29.
  EXPECT_EQ(comp<engine::Text>("text").text, "1:29");
  seconds(78.9);  // 90 - 0.02 - 78.9 = 11.08
  EXPECT_FALSE(LevelMananger::SecOver);
  // Checked at the start of each tick: raised on the tick after the value reaches 11.
  frames(7);
  // From 11.08, four ticks reach about 11.00 and the next one raises the warning; seven leave room
  // for float drift.
  EXPECT_TRUE(LevelMananger::SecOver) << cd.gameTime;
  EXPECT_TRUE(TaxiTestAccess::warned(cd));
}

TEST_F(TaxiTest, CountdownFirstFrameShowsTheStartValue) {
  load(kCountdownScene);
  LevelMananger::TimerTime = 90.0f;
  // The display is set by the first-frame step before any time is taken off.
  auto& cd = comp<KTimer>("cd");
  obj("box").setActive(true);
  // Called by hand because frames(1) would also tick and already show 1:29.
  cd.onFirstFrame();
  EXPECT_EQ(comp<engine::Text>("text").text, "1:30");
}

TEST(Countdown, ElevenSecondsOrLessWarnsOnTheFirstTick) {
  struct Case {
    float start;
    bool warnedAtOnce;
  };
  // The first tick tests the value before subtracting, so 11.0 warns at once while 11.05 has to
  // wait for a later tick.
  for (const Case& c : {Case{8.0f, true}, Case{11.0f, true}, Case{11.05f, false}}) {
    SCOPED_TRACE(c.start);
    TaxiWorld w;
    w.load(kCountdownScene);
    LevelMananger::TimerTime = c.start;
    w.obj("box").setActive(true);
    w.frames(1);
    EXPECT_EQ(LevelMananger::SecOver, c.warnedAtOnce);
  }
}

TEST_F(TaxiTest, TimeUpStopsAtZeroInvokesTheEventAndRemovesObjects) {
  load(kCountdownScene);
  LevelMananger::TimerTime = 0.05f;
  obj("box").setActive(true);
  auto& cd = comp<KTimer>("cd");
  auto& probe = comp<TimeUpProbe>("probe");
  frames(3);  // 0.05 -> 0.03 -> 0.01 -> -0.01: stopped and set to 0
  EXPECT_EQ(probe.calls, 1);
  // An exact comparison works because the overshoot of -0.01 is replaced by zero.
  EXPECT_EQ(cd.gameTime, 0.0f);
  EXPECT_EQ(cd.timerState, KTimer::TimerState::Disabled);
  EXPECT_EQ(comp<engine::Text>("text").text, "0:00");
  bool junkLeft = false;
  // The object must be gone from the scene, not just inactive, so the whole list is searched.
  for (auto* o : rt.scene().objects()) junkLeft |= o->name() == "junk";
  EXPECT_FALSE(junkLeft);
  // Further frames show that the stopped timer does not fire its event again.
  frames(10);
  EXPECT_EQ(probe.calls, 1);
}

TEST_F(TaxiTest, DeactivationPausesAndReactivationRestartsFromTimerTime) {
  load(kCountdownScene);
  LevelMananger::TimerTime = 30.0f;
  obj("box").setActive(true);
  auto& cd = comp<KTimer>("cd");
  seconds(1);
  obj("box").setActive(false);
  const float paused = cd.gameTime;
  seconds(2);
  EXPECT_EQ(cd.gameTime, paused);
  // About 29 s were left, so reading 20 shows that activation starts over and does not resume.
  LevelMananger::TimerTime = 20.0f;
  obj("box").setActive(true);
  EXPECT_EQ(cd.gameTime, 20.0f);
  EXPECT_FALSE(TaxiTestAccess::warned(cd));
}

TEST_F(TaxiTest, TimerOperations) {
  auto& cd = rt.scene().createObject("t").addComponent<KTimer>();
  cd.timerType = KTimer::TimerType::CountDown;
  LevelMananger::TimerTime = 40.0f;
  // The timer was added before TimerTime was set. Switching the object off and on runs the
  // activation that picks up 40.
  cd.object().setActive(false);
  cd.object().setActive(true);
  cd.AddTime(5.0f);
  EXPECT_EQ(cd.GetTimerValue(), 45.0f);
  cd.StopTimer();
  EXPECT_EQ(cd.timerState, KTimer::TimerState::Disabled);
  cd.ResetTimer();
  // ResetTimer restores the value but leaves the timer stopped; RestartTimer is what sets it
  // counting.
  EXPECT_EQ(cd.GetTimerValue(), 40.0f);
  EXPECT_EQ(cd.timerState, KTimer::TimerState::Disabled);
  cd.RestartTimer();
  EXPECT_EQ(cd.timerState, KTimer::TimerState::Counting);
  // With this option, stopping the timer also freezes the global time scale.
  cd.setZeroTimescale = true;
  cd.StopTimer();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST(ElapsedLabel, ShowsMinutesSecondsAndHundredthsSinceTheSceneStarted) {
  // Quarter-second frames are exact in binary, so 301 of them give 75.25 s, shown as 01 : 15 : 25.
  TaxiWorld w(0.25);
  w.load(
      R"({"objects": [{"id": "l", "name": "l", "components": [{"type": "Text"}, {"type": "Timer", "timerLabel": "@l"}]}]})");
  w.frames(1);
  EXPECT_EQ(w.comp<engine::Text>("l").text, "00 : 00 : 00");
  w.frames(301);  // 75.25 s later
  EXPECT_EQ(w.comp<engine::Text>("l").text, "01 : 15 : 25");
  // The global Timer is a different class from Kestrel::Timer::Timer, hence the leading colons.
  EXPECT_EQ(TaxiTestAccess::fraction(w.comp<::Timer>("l")), 25);
}

TEST_F(TaxiTest, SelfHidingElementsSwitchOffAfterTheirDelay) {
  struct Case {
    const char* type;
    double delay;
  };
  for (const Case& c : {Case{"UIHide", 1.0}, Case{"ACTIVEFLASE", 0.5}}) {
    SCOPED_TRACE(c.type);
    auto& o = rt.scene().createObject(c.type);
    // The component is added while the object is off, so its delay starts with the activation
    // below.
    o.setActive(false);
    ASSERT_NE(o.addComponentByName(c.type), nullptr);
    o.setActive(true);
    // Stops three frames short of the delay; the next 0.1 s ends two frames past it.
    seconds(c.delay - 0.06);
    EXPECT_TRUE(o.activeSelf());
    seconds(0.1);
    EXPECT_FALSE(o.activeSelf());
    // Shown again, it hides again.
    o.setActive(true);
    seconds(c.delay + 0.06);
    EXPECT_FALSE(o.activeSelf());
  }
}

TEST_F(TaxiTest, VehicleFreezeHoldsTheCarWhileAPanelIsUp) {
  load(R"({"objects": [
    {"id": "car", "name": "car", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
    {"id": "gui", "name": "gui"},
    {"id": "f", "name": "f", "components": [{"type": "Disable", "my": "@car", "DriverGui": "@gui"}]}]})");
  auto& rb = comp<engine::Rigidbody>("car");
  frames(1);
  EXPECT_FALSE(rb.isKinematic);
  struct Case {
    bool complete, failed, kinematic;
  };
  // Either flag alone must freeze the car, and clearing it must release the car before the next
  // one is tried.
  for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true},
                        Case{false, false, false}}) {
    GoalCom::LevelComPre = c.complete;
    LevelMananger::LosePre = c.failed;
    frames(1);
    EXPECT_EQ(rb.isKinematic, c.kinematic);
  }
  EXPECT_FALSE(active("gui"));
}

TEST_F(TaxiTest, WorldBoundaryReloadsTheRelaySceneWhenThePlayerLeaves) {
  std::vector<std::string> loaded;
  rt.scenes().setBuildList({{"PreLoadGame", "scenes/PreLoadGame.json"}});
  // This loader only records the path and reports success, so no scene file is read.
  rt.scenes().setLoader([&loaded](engine::Scene&, const std::string& path) {
    loaded.push_back(path);
    return true;
  });
  load(R"({"objects": [
    {"id": "edge", "name": "edge", "position": [0, 0, 50],
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [100, 10, 2]}, {"type": "WORLD"}]},
    {"id": "traffic", "name": "traffic", "tag": "Vehicle", "position": [20, 0, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]},
    {"id": "taxi", "name": "taxi", "tag": "Player", "position": [0, 0, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]}]})");
  // Both cars start at z = 0, well outside the trigger, which spans z = 49 to 51.
  frames(2);
  // A traffic car crossing the edge changes nothing.
  obj("traffic").transform().setPosition({20, 0, 50});
  frames(3);
  EXPECT_TRUE(loaded.empty());
  obj("taxi").transform().setPosition({0, 0, 50});
  // Contact may take a few physics steps to register. Stepping ends with the first load, which
  // comes while the taxi is still inside the trigger.
  for (int i = 0; i < 3 && loaded.empty(); ++i) frames(1);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], "scenes/PreLoadGame.json");
  EXPECT_EQ(rt.scenes().activeSceneName(), "PreLoadGame");
}

}  // namespace
