/*
 * Drives the mission manager through selection, pickup, countdown, crash, failure, continue,
 * give-up, completion and reward. Game events are imitated by writing static flags such as
 * Parking, CrashOver or MoneyLevelCom, which the manager acts on in its next tick, so a frame has
 * to run before the result is checked. Panel buttons are imitated by calling its methods directly,
 * and their first effects show without a frame. Outcomes are read from active objects, texts,
 * sounds, ad counts and stored preferences.
 */
#include <climits>
#include <set>

#include "engine/platform/Application.h"
#include "game/level/taxi/PasCom.h"
#include "game/state/Links.h"
#include "tests/game/level/taxi/TaxiTestSupport.h"

namespace {

using taxitest::ManagerOptions;
using taxitest::TaxiTest;
using taxitest::TaxiWorld;

LevelMananger& manager(TaxiWorld& w) {
  return w.comp<LevelMananger>("mgr");
}
int level(TaxiWorld& w) {
  return TaxiTestAccess::Level(manager(w));
}
// Goals are numbered from 1. Counting them all lets a test prove that no second goal is on beside
// the expected one.
int activeGoals(TaxiWorld& w, int missions) {
  int n = 0;
  for (int i = 1; i <= missions; ++i) n += w.active("goal" + std::to_string(i)) ? 1 : 0;
  return n;
}

// The mission is the delivered count plus one, so 7 delivered gives mission 8. With 9 delivered
// and AllLevel 10 the order still holds, and 50 delivered leaves none of the 50 missions.
TEST(LevelManangerSelection, MissionFollowsTheDeliveredCountOnTheFirstFrameTick) {
  struct Case {
    int passen;  // -1: key absent
    int allLevel;
    int mission;  // expected; 51 = none left
  };
  const Case cases[] = {{-1, 10, 1}, {7, 10, 8}, {9, 10, 10}, {49, 60, 50}, {50, 60, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE("Passen " + std::to_string(c.passen) + ", AllLevel " + std::to_string(c.allLevel));
    TaxiWorld w;
    // Stored before the scene loads, since the counter reads it once the scene runs. The -1 case
    // skips this and must behave like zero.
    if (c.passen >= 0) engine::Prefs::setInt("Passen", c.passen);
    ManagerOptions o;
    o.missions = 50;
    o.allLevel = c.allLevel;
    // The counter on screen is what reads "Passen" into PasCom::Pass.
    o.extraObjects =
        R"({"id": "counter", "name": "counter", "components": [{"type": "Text"}, {"type": "PasCom", "PassText": "@counter"}]},)";
    w.load(taxitest::managerScene(o));
    w.frames(1);
    EXPECT_EQ(level(w), c.mission);
    if (c.mission <= 50) {
      EXPECT_TRUE(w.active("goal" + std::to_string(c.mission)));
      EXPECT_EQ(activeGoals(w, 50), 1);
      // Each mission's time is the base of 60 s plus its number, so mission 8 gets 68 s.
      EXPECT_FLOAT_EQ(LevelMananger::TimerTime, 60.0f + static_cast<float>(c.mission));
    } else {
      EXPECT_EQ(activeGoals(w, 50), 0);
      EXPECT_FLOAT_EQ(LevelMananger::TimerTime, 0.0f);
    }
    // Nothing else is selected while the mission is in progress.
    PasCom::Pass = 3;
    // A fresh selection would now give mission 4, so an unchanged level shows that the manager
    // holds its choice.
    w.frames(3);
    EXPECT_EQ(level(w), c.mission);
  }
}

TEST_F(TaxiTest, LevelStartShowsStoredMoneyHidesCoinAndRequestsAnInterstitial) {
  ads.install();
  engine::Prefs::setInt("MoneyPre", 1234);
  // All five flags are raised before loading, so finding them false later proves that the level
  // start cleared them.
  LevelMananger::Lose = LevelMananger::LosePre = LevelMananger::CrashADCan = true;
  LevelMananger::CrashOver = LevelMananger::MoneyLevelCom = true;
  load(taxitest::managerScene({}));
  // The coin is visible as loaded; it is the first frame that hides it.
  EXPECT_TRUE(active("coin"));
  frames(1);
  EXPECT_EQ(comp<engine::Text>("money").text, "1234");
  EXPECT_EQ(LevelMananger::Money, 1234);
  EXPECT_FALSE(active("coin"));
  EXPECT_FALSE(LevelMananger::Lose || LevelMananger::LosePre || LevelMananger::CrashADCan ||
               LevelMananger::CrashOver || LevelMananger::MoneyLevelCom);
  EXPECT_EQ(ads.count, 1);
  frames(5);
  // The count stays at one, so the request belongs to the level start and not to every tick.
  EXPECT_EQ(ads.count, 1);
}

// A restart reloads the city in the middle of a run: what the last run left
// set (a pickup, the warning, a completed mission, the countdown's opening)
// does not reach the new one.
TEST_F(TaxiTest, LevelStartClearsWhatARestartWouldCarryOver) {
  LevelMananger::Parking = LevelMananger::SecOver = true;
  GoalCom::LevelComPre = true;
  load(taxitest::managerScene({}));
  // Several frames give a leftover flag time to open the panel or sound the warning, not just to
  // be cleared.
  frames(3);
  EXPECT_FALSE(LevelMananger::Parking || LevelMananger::SecOver || GoalCom::LevelComPre);
  EXPECT_FALSE(active("com")) << "the complete panel opened again";
  EXPECT_EQ(plays("sfx_sec"), 0) << "the countdown warning sounded";
}

TEST_F(TaxiTest, FreshStoreStartsAtMissionOneWithMoneyZero) {
  load(taxitest::managerScene({}));
  frames(1);
  EXPECT_EQ(comp<engine::Text>("money").text, "0");
  EXPECT_EQ(level(*this), 1);
  EXPECT_TRUE(active("goal1"));
}

// Once the delivered count reaches AllLevel, here 6, missions are drawn at random instead of taken
// in order.
TEST_F(TaxiTest, RandomModeDrawsAmongAllLevelRedrawsAfterCompletionKeepsAfterGiveUp) {
  ManagerOptions o;
  o.missions = 6;
  o.allLevel = 6;
  load(taxitest::managerScene(o));
  PasCom::Pass = 6;
  frames(1);
  LevelMananger& m = manager(*this);
  const int first = level(*this);
  ASSERT_GE(first, 1);
  ASSERT_LE(first, 6);
  // RandomLevel counts from zero and Level from one.
  EXPECT_EQ(TaxiTestAccess::RandomLevel(m), first - 1);
  EXPECT_TRUE(TaxiTestAccess::RamdomLevelTrue(m));

  // A give-up keeps the drawn mission.
  m.LoseTrue();
  frames(1);
  EXPECT_EQ(level(*this), first);

  // Completions draw afresh, always among 1 ... AllLevel.
  std::set<int> seen;
  // With even, independent draws, the chance that 60 of them leave out one of six missions is
  // about 6 x (5/6)^60, or 1 in 9000.
  for (int i = 0; i < 60; ++i) {
    // LevelComOk has to come first: it frees the manager, and the next tick then draws a new
    // mission.
    m.LevelComOk();
    PasCom::Pass += 1;
    frames(1);
    const int l = level(*this);
    ASSERT_GE(l, 1);
    ASSERT_LE(l, 6);
    seen.insert(l);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(TaxiTest, RewardIsPaidOnceStoredAndShownWithTheCoinAnimation) {
  engine::Prefs::setInt("MoneyPre", 100);
  ManagerOptions o;
  // The payout is this amount times the mission number: mission 2 earns 500, which takes the
  // stored 100 to 600.
  o.reward = 250;
  load(taxitest::managerScene(o));
  PasCom::Pass = 1;  // mission 2: reward 500
  frames(1);
  ASSERT_EQ(level(*this), 2);
  LevelMananger::MoneyLevelCom = true;
  frames(1);
  EXPECT_EQ(engine::Prefs::getInt("MoneyPre"), 600);
  EXPECT_EQ(comp<engine::Text>("money").text, "600");
  EXPECT_TRUE(active("coin"));
  EXPECT_FALSE(LevelMananger::MoneyLevelCom);
  // The flag was used up by the payout, so more frames must not pay again.
  frames(10);
  EXPECT_EQ(engine::Prefs::getInt("MoneyPre"), 600);
}

TEST_F(TaxiTest, RewardNeverWrapsTheMoneyNegative) {
  // Only 50 below the int limit, so a larger reward would overflow; the total has to stop at
  // INT_MAX.
  engine::Prefs::setInt("MoneyPre", INT_MAX - 50);
  load(taxitest::managerScene({}));
  frames(1);
  LevelMananger::MoneyLevelCom = true;
  frames(1);
  EXPECT_EQ(engine::Prefs::getInt("MoneyPre"), INT_MAX);
  EXPECT_EQ(comp<engine::Text>("money").text, std::to_string(INT_MAX));
}

TEST_F(TaxiTest, PickupShowsCountdownFromMissionTimeAndFailurePendingHidesIt) {
  load(taxitest::managerScene({}));
  frames(1);
  EXPECT_FALSE(active("timer"));
  LevelMananger::Parking = true;
  frames(1);
  EXPECT_TRUE(active("timer"));
  auto& countdown = comp<Kestrel::Timer::Timer>("countdown");
  // Mission 1 has 60 + 1 seconds, taken over when the pickup activates the countdown.
  EXPECT_FLOAT_EQ(TaxiTestAccess::SCounTime(countdown), 61.0f);
  LevelMananger::LosePre = true;
  frames(1);
  EXPECT_FALSE(active("timer"));
  // A pending failure also ends the pickup state, so the countdown does not reopen on the next
  // tick.
  EXPECT_FALSE(LevelMananger::Parking);
}

TEST_F(TaxiTest, ContinueRestartsTheCountdownAtTwentySecondsWithTheWarningRearmed) {
  load(taxitest::managerScene({}));
  frames(1);
  LevelMananger::Parking = true;
  frames(1);
  auto& countdown = comp<Kestrel::Timer::Timer>("countdown");
  // Let the first countdown run out: the time-up event fails the mission.
  seconds(62);
  EXPECT_TRUE(LevelMananger::LosePre);
  EXPECT_TRUE(active("fail"));
  EXPECT_EQ(plays("sfx_fail"), 1);
  // The time-up event opens the panel, but the countdown display is hidden by a manager tick,
  // hence one more frame.
  frames(1);
  EXPECT_FALSE(active("timer"));

  // Takes effect without a frame: the display is reactivated and starts from 20 s in place of the
  // mission's 61.
  manager(*this).LoseCTime();
  EXPECT_FALSE(active("fail"));
  EXPECT_FALSE(LevelMananger::LosePre);
  EXPECT_TRUE(active("timer"));
  EXPECT_FLOAT_EQ(countdown.gameTime, 20.0f);
  EXPECT_FALSE(TaxiTestAccess::warned(countdown));

  // Silences what the first countdown may have left playing, so the checks below hear only the new
  // warning.
  comp<engine::AudioSource>("sfx_sec").stop();
  // 20 - 8.9 leaves 11.1 s, just above the threshold; another 0.2 s brings it to 10.9.
  seconds(8.9);
  EXPECT_FALSE(playing("sfx_sec"));
  seconds(0.2);
  EXPECT_TRUE(playing("sfx_sec"));
  // Parking stays clear, so a crash no longer ends the mission...
  EXPECT_FALSE(LevelMananger::Parking);
  // ...but a second countdown end fails it again, with the jingle.
  seconds(11.1);
  // 8.9 + 0.2 + 11.1 is 20.2 s, just past the end of the second countdown. The jingle count
  // includes the first failure.
  EXPECT_TRUE(LevelMananger::LosePre);
  EXPECT_TRUE(active("fail"));
  EXPECT_EQ(plays("sfx_fail"), 2);
}

TEST_F(TaxiTest, WarningPlaysOnceAtElevenSecondsAndDeliveryStopsIt) {
  ManagerOptions o;
  o.time = 13.0f;  // mission 1: 14 s
  load(taxitest::managerScene(o));
  frames(1);
  LevelMananger::Parking = true;
  frames(1);
  auto& sec = comp<engine::AudioSource>("sfx_sec");
  // 14 - 2.9 is 11.1 s, still above the threshold, and the next 0.2 s crosses it.
  seconds(2.9);
  EXPECT_FALSE(sec.isPlaying());
  seconds(0.2);
  EXPECT_TRUE(sec.isPlaying());
  // Once per activation: stopping it does not bring it back.
  sec.stop();
  seconds(3);
  EXPECT_FALSE(sec.isPlaying());
  // SecOver is already lowered although the time is still under 11 s. The countdown remembers that
  // it has warned, so the flag is not raised again.
  EXPECT_FALSE(LevelMananger::SecOver);

  // Started by hand so that the delivery has a sound to stop.
  sec.play();
  GoalCom::LevelComPre = true;
  frames(1);
  EXPECT_FALSE(sec.isPlaying());
  EXPECT_TRUE(active("com"));
  EXPECT_TRUE(playing("sfx_com"));
  EXPECT_TRUE(playing("sfx_com2"));
}

TEST_F(TaxiTest, TimeLoseWhileThePanelIsUpPlaysNoSecondJingle) {
  load(taxitest::managerScene({}));
  frames(1);
  LevelMananger& m = manager(*this);
  m.TimeLose();
  EXPECT_TRUE(active("fail"));
  EXPECT_TRUE(playing("sfx_fail"));
  // Stopped so that a second jingle could be noticed; the panel is still open at the next call.
  comp<engine::AudioSource>("sfx_fail").stop();
  m.TimeLose();
  EXPECT_TRUE(LevelMananger::LosePre);
  EXPECT_FALSE(playing("sfx_fail"));
}

TEST_F(TaxiTest, CrashIsIgnoredWhileLevelTextIsSet) {
  ManagerOptions o;
  o.levelText = true;
  load(taxitest::managerScene(o));
  frames(1);
  LevelMananger::Parking = true;
  frames(1);
  LevelMananger::CrashOver = true;
  frames(3);
  // The crash stays pending: the flag is left set, not consumed, and the countdown carries on.
  EXPECT_TRUE(LevelMananger::CrashOver);
  EXPECT_FALSE(active("fail"));
  EXPECT_TRUE(active("timer"));
}

TEST_F(TaxiTest, CrashLoseStopsTheCountdownAndOpensTheFailPanelInOneTick) {
  load(taxitest::managerScene({}));
  frames(1);
  // The pickup has to come first, because a crash ends the mission only while Parking is set.
  LevelMananger::Parking = true;
  frames(1);
  LevelMananger::CrashOver = true;
  frames(1);
  EXPECT_FALSE(active("timer"));
  EXPECT_TRUE(active("fail"));
  EXPECT_TRUE(playing("sfx_fail"));
  EXPECT_TRUE(LevelMananger::LosePre);
  EXPECT_FALSE(LevelMananger::CrashOver);
}

TEST_F(TaxiTest, GiveUpVoiceSequenceClearsLoseAfterOneSecondAndCrashBlockAfterFive) {
  ads.install();
  load(taxitest::managerScene({}));
  frames(1);
  LevelMananger& m = manager(*this);
  m.TimeLose();
  // The level start and the failure may already have requested ads, so only the increase is
  // checked.
  const int adsBefore = ads.count;
  m.LoseTrue();
  EXPECT_EQ(ads.count, adsBefore + 1);
  EXPECT_FALSE(active("fail"));
  EXPECT_FALSE(LevelMananger::LosePre);
  EXPECT_TRUE(LevelMananger::Lose);
  EXPECT_TRUE(LevelMananger::CrashADCan);
  int voices = 0;
  for (int i = 1; i <= 5; ++i) voices += playing("lose" + std::to_string(i)) ? 1 : 0;
  // Which of the five voices plays is not fixed, so the test counts them and expects exactly one.
  EXPECT_EQ(voices, 1);
  EXPECT_FALSE(TaxiTestAccess::CanShow(m));

  // A second give-up inside the sequence plays no voice.
  for (int i = 1; i <= 5; ++i) comp<engine::AudioSource>("lose" + std::to_string(i)).stop();
  // CanShow is still false, so this call must leave all five silenced voices quiet.
  m.LoseTrue();
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(playing("lose" + std::to_string(i)));

  frames(1);
  EXPECT_EQ(level(*this), 1);  // the same mission is offered again
  EXPECT_TRUE(log.contains("Lose"));
  // With the frame above this makes 48 frames, or 0.96 s, just before Lose is cleared. Three more
  // reach 1.02 s.
  frames(47);
  EXPECT_TRUE(LevelMananger::Lose);
  frames(3);
  EXPECT_FALSE(LevelMananger::Lose);
  EXPECT_FALSE(TaxiTestAccess::canman(m));
  EXPECT_TRUE(LevelMananger::CrashADCan);
  // 1.02 + 3.9 is 4.92 s after the give-up, and the last 0.2 s passes the five-second mark.
  seconds(3.9);
  EXPECT_TRUE(LevelMananger::CrashADCan);
  seconds(0.2);
  EXPECT_FALSE(LevelMananger::CrashADCan);
}

TEST_F(TaxiTest, CompleteOkFreesTheManagerForTheNextMission) {
  ads.install();
  load(taxitest::managerScene({}));
  frames(1);
  LevelMananger& m = manager(*this);
  LevelMananger::Parking = true;
  GoalCom::LevelComPre = true;
  frames(1);
  EXPECT_TRUE(active("com"));
  const int adsBefore = ads.count;
  // The button closes the panel, clears both flags, requests an ad and plays one voice, all before
  // another frame runs.
  m.LevelComOk();
  EXPECT_EQ(ads.count, adsBefore + 1);
  EXPECT_FALSE(active("com"));
  EXPECT_FALSE(GoalCom::LevelComPre);
  EXPECT_FALSE(LevelMananger::Parking);
  int voices = 0;
  for (int i = 1; i <= 5; ++i) voices += playing("cv" + std::to_string(i)) ? 1 : 0;
  EXPECT_EQ(voices, 1);
  // Set by hand in place of a delivery. The freed manager then picks mission 2 with 60 + 2
  // seconds.
  PasCom::Pass = 1;
  frames(1);
  EXPECT_EQ(level(*this), 2);
  EXPECT_TRUE(active("goal2"));
  EXPECT_FLOAT_EQ(LevelMananger::TimerTime, 62.0f);
}

TEST_F(TaxiTest, ButtonsPlayTheClickAndResetClearsTheStore) {
  load(taxitest::managerScene({}));
  frames(1);
  LevelMananger& m = manager(*this);
  engine::Prefs::setInt("MoneyPre", 5);
  engine::Prefs::setInt("Passen", 5);
  m.ButtonS();
  EXPECT_TRUE(playing("sfx_button"));
  m.DeleData();
  // The whole store is emptied, not only the two keys written above.
  EXPECT_EQ(engine::Prefs::store().size(), 0u);
  // The store links come from the link settings and go to the URL handler
  // (recorded, not opened, headless).
  Links links;
  links.cityRate = "market://details?id=test.taxi";
  links.cityMoreGames = "market://search?q=pub:Test";
  Links::use(links);
  // Cleared so that the list compared below holds just these two calls, in the order they were
  // made.
  engine::Application::clearOpenedUrls();
  m.rate();
  m.AD01();
  EXPECT_EQ(engine::Application::openedUrls(),
            (std::vector<std::string>{links.cityRate, links.cityMoreGames}));
}

}  // namespace
