/*
 * Drives the mission counter, the passenger's ride and the objects that switch with a mission's
 * outcome, in headless scenes loaded from inline JSON. The tests steer the components mainly
 * through static flags: they set one, advance a few frames and look at the scene. Such flags
 * outlive a scene, so the TaxiWorld under each test resets them when it is built and when it is
 * torn down.
 */
#include "engine/anim/Animator.h"
#include "game/level/taxi/LevelActivePass.h"
#include "game/level/taxi/PasCom.h"
#include "game/level/taxi/PassAn.h"
#include "game/level/taxi/PassengerStates.h"
#include "tests/game/level/taxi/TaxiTestSupport.h"

namespace {

using taxitest::TaxiTest;

// Unlike obj(), which throws for an unknown name, this answers false, and it passes over an object
// that is already marked destroyed.
bool exists(TaxiTest& t, const std::string& name) {
  for (auto* o : t.rt.scene().objects())
    if (o->name() == name && !o->isDestroyed()) return true;
  return false;
}

TEST_F(TaxiTest, MissionCounterShowsTheDeliveredCountAndRefreshesAfterEachDelivery) {
  load(
      R"({"objects": [{"id": "c", "name": "c", "components": [{"type": "Text"}, {"type": "PasCom", "PassText": "@c"}]}]})");
  frames(1);
  EXPECT_EQ(comp<engine::Text>("c").text, "Mission: 0");
  engine::Prefs::setInt("Passen", 1);
  frames(2);
  EXPECT_EQ(comp<engine::Text>("c").text, "Mission: 0");  // only a delivery refreshes it
  // The component consumes this flag: one frame later it is down again, and Pass and the text both
  // match the 1 stored in Passen.
  GoalCom::LPass = true;
  frames(1);
  EXPECT_EQ(comp<engine::Text>("c").text, "Mission: 1");
  EXPECT_EQ(PasCom::Pass, 1);
  EXPECT_FALSE(GoalCom::LPass);
}

// The taxi is tilted on all three axes, so a rider that merely kept its world rotation on release
// would not end up upright.
const char* kPassengerScene = R"({"objects": [
  {"id": "taxi", "name": "taxi", "position": [5, 1, 7], "rotation": [20, 135, 15], "children": [
    {"id": "rider", "name": "rider", "position": [0.5, 0.3, -0.2], "active": false, "components": [
      {"type": "Animator", "controller": "animators/passenger.json"},
      {"type": "PassAn", "animator": "@rider"}]}]}
]})";

TEST_F(TaxiTest, BoardingEndOpensTheCountdownDisplay) {
  load(kPassengerScene);
  obj("rider").setActive(true);
  frames(10);
  EXPECT_FALSE(GoalCom::TimerCan);
  seconds(1.2);
  EXPECT_TRUE(GoalCom::TimerCan);
}

TEST_F(TaxiTest, GiveUpSendsThePassengerOutUprightAndRemovesItFiveSecondsLater) {
  load(kPassengerScene);
  obj("rider").setActive(true);
  seconds(1.5);  // aboard
  auto& rider = obj("rider");
  auto* animator = rider.getComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  const engine::Vec3 where = rider.transform().position();
  const float heading = rider.transform().eulerAngles().y;

  LevelMananger::Lose = true;
  frames(1);
  EXPECT_TRUE(animator->getBool("GetOut"));
  // The get-out animation ends after a second: Lose is cleared early, the
  // passenger leaves the taxi where it sat, upright, keeping its heading.
  bool released = false;
  // At most 100 frames (2 s) are allowed. Stopping at the release makes the five seconds below
  // count from that moment.
  for (int i = 0; i < 100 && !released; ++i) {
    frames(1);
    released = rider.transform().parent() == nullptr;
  }
  ASSERT_TRUE(released);
  EXPECT_FALSE(LevelMananger::Lose);
  EXPECT_FALSE(PassOut::PassOu);
  EXPECT_LT((rider.transform().position() - where).length(), 1e-4f);
  const engine::Vec3 e = rider.transform().eulerAngles();
  // A tiny negative angle may read as 359.9999. Adding 180, taking the remainder by 360 and
  // subtracting 180 turns that into -0.0001, which compares as near zero.
  EXPECT_NEAR(std::fmod(e.x + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
  EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
  EXPECT_NEAR(e.y, heading, 1e-2f);
  EXPECT_NEAR(TaxiTestAccess::PRotation(*rider.getComponent<PassAn>()).y, heading, 1e-2f);
  seconds(4.9);
  EXPECT_TRUE(exists(*this, "rider"));
  seconds(0.2);
  EXPECT_FALSE(exists(*this, "rider"));
}

TEST_F(TaxiTest, PassengerActivationClearsAStaleGetOut) {
  load(kPassengerScene);
  PassOut::PassOu = true;
  obj("rider").setActive(true);
  // No frame has run yet, so the activation itself must have cleared the flag.
  EXPECT_FALSE(PassOut::PassOu);
  frames(1);
  EXPECT_NE(obj("rider").transform().parent(), nullptr);
}

TEST_F(TaxiTest, MissionObjectsSwitchBackOnLossAndCompletion) {
  struct Case {
    bool lose, complete;
    bool selfActiveAfter;
  };
  for (const Case& c : {Case{true, false, true}, Case{false, true, false}}) {
    SCOPED_TRACE(c.lose ? "lost" : "completed");
    resetSharedStateForTests();
    // Both cases share one runtime. Without this clean-up obj(), which returns the first match,
    // could find the previous round's objects.
    for (auto* o : rt.scene().objects()) rt.scene().destroy(*o);
    frames(1);
    load(R"({"objects": [
      {"id": "m", "name": "m", "components": [{"type": "LevelActivePass", "LevelCGoal": "@cg", "LevelPGoal": "@pg"}]},
      {"id": "cg", "name": "cg", "active": false}, {"id": "pg", "name": "pg"}]})");
    frames(2);
    EXPECT_FALSE(active("cg"));
    LevelMananger::Lose = c.lose;
    GoalCom::LevelComPre = c.complete;
    frames(1);
    EXPECT_TRUE(active("cg"));
    EXPECT_FALSE(active("pg"));
    EXPECT_EQ(obj("m").activeSelf(), c.selfActiveAfter);
  }
}

}  // namespace
