// The parking level's rules through real trigger volumes and collisions.
#include "engine/render/Material.h"
#include "game/level/parking/FailReason.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/level/parking/ParkingTestSupport.h"

namespace {

using parkingtest::ParkingWorld;

engine::Color spotColour(ParkingWorld& w) {
  return w.obj("paint").getComponent<engine::MeshRenderer>()->material().color;
}
// White also has full green, so the limit on red is what tells the two colours apart.
bool green(ParkingWorld& w) {
  return spotColour(w).g > 0.8f && spotColour(w).r < 0.5f;
}

// Each case gets a fresh world, parks, takes its hits during the hold and then lets the hold run
// out.
TEST(ParkingRules, ParkedWithZeroToThreeHitsPaysStarsJingleRecordAndFreezes) {
  const struct {
    int hits;
    int coins;
    const char* star;  // shown, or null
    const char* jingle;
  } cases[] = {{0, 30, "star3", "complete"},
               {1, 20, "star2", "complete"},
               {2, 10, "star1", "complete"},
               {3, 5, nullptr, "fail"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hits);
    ParkingWorld w(parkingtest::levelScene());
    engine::Prefs::setInt("Coins", 100);
    engine::Prefs::setInt("CarLevelNum", 1);
    w.frames(3);
    w.park();
    w.frames(2);
    // Uses a different cone for each hit, because one cone counts only once in three seconds.
    // Three hits take 15 frames, or 0.3 s, so they fall well inside the hold.
    for (int i = 0; i < c.hits; ++i) w.hit(i);
    w.frames(2);
    ASSERT_TRUE(w.mgr->parked());
    EXPECT_TRUE(green(w));
    EXPECT_EQ(w.text("hits"), c.hits ? std::to_string(c.hits) : "");
    // Just over the four seconds of the hold.
    w.seconds(4.2);
    EXPECT_TRUE(w.active("finish"));
    EXPECT_EQ(w.text("score"), "Awarded Coins : " + std::to_string(c.coins));
    EXPECT_EQ(engine::Prefs::getInt("Coins"), 100 + c.coins);
    for (const char* star : {"star1", "star2", "star3"})
      EXPECT_EQ(w.active(star), c.star && std::string(c.star) == star) << star;
    // With three hits the finish panel still opens and 5 coins are paid, but the jingle is the
    // failing one and no star shows.
    EXPECT_EQ(w.jingles(c.jingle), 1);
    EXPECT_TRUE(w.body("car").isKinematic);
    EXPECT_FALSE(w.active("controls"));
    EXPECT_FALSE(w.active("hold"));
    // No time limit: 0 minutes 59 seconds remain, and that is the record.
    EXPECT_EQ(engine::Prefs::getFloat("CarSeconds0"), 59.0f);
    EXPECT_EQ(w.text("best"), "Best Time : 00:59");
    EXPECT_EQ(w.text("current"), "CurrentTime : 00:59");
    // Level 0 was the last one unlocked, so finishing it raises the count from 1 to 2.
    EXPECT_EQ(engine::Prefs::getInt("CarLevelNum"), 2);
  }
}

TEST(ParkingRules, BackwardsNeverParksAndTheSpotStaysWhite) {
  ParkingWorld w(parkingtest::levelScene());
  w.frames(3);
  // Turned by 180 degrees the body covers the same ground, so all four corners report it. Its
  // front sensor now lies in the back volume and the other way round, so neither of those two
  // flags is set.
  w.place(0, 0, 180);
  w.seconds(5);
  EXPECT_TRUE(w.mgr->t0 && w.mgr->t1 && w.mgr->t2 && w.mgr->t3);
  EXPECT_FALSE(w.mgr->tFront);
  EXPECT_FALSE(w.mgr->tBack);
  EXPECT_FALSE(w.active("finish"));
  EXPECT_EQ(spotColour(w), engine::Color::white());
  EXPECT_EQ(w.text("digit"), "3");
}

TEST(ParkingRules, ATrailerOutsideACornerNeverParks) {
  // A rig: the tractor over the front corners, its trailer over the back ones.
  std::string scene = parkingtest::levelScene();
  const std::string car = R"("components": [
       {"type": "Rigidbody", "mass": 1000, "useGravity": false},
       {"type": "BoxCollider", "size": [2.2, 1, 4.8], "center": [0, 1, 0]}],)";
  const std::string tractor = R"("components": [
       {"type": "Rigidbody", "mass": 1000, "useGravity": false},
       {"type": "BoxCollider", "size": [2.2, 1, 2.0], "center": [0, 1, 1.5]}],)";
  // The text in car must match levelScene character for character, spaces included. Otherwise find
  // returns npos and replace throws std::out_of_range.
  scene.replace(scene.find(car), car.size(), tractor);
  // Goes in front of the first cone, so the inserted object ends with a comma.
  scene.insert(scene.find(R"({"id": "cone0")"),
               R"({"id": "trailer", "name": "trailer", "tag": "Trailer", "position": [0, 0, 0],
                  "components": [{"type": "Rigidbody", "mass": 500, "useGravity": false},
                                 {"type": "BoxCollider", "size": [2.2, 1, 2.0], "center": [0, 1, -1.5]}]},)");
  ParkingWorld w(scene);
  w.frames(3);
  w.park();
  w.frames(3);
  EXPECT_TRUE(w.mgr->parked());
  // The trailer swings out past the left back corner.
  w.body("trailer").movePosition({1.0f, 0, 0});
  // Moved by 1, the trailer spans x from -0.1 to 2.1. That leaves the back corner at x = -1 and
  // still covers the one at x = 1. The wait outlasts the hold that began while the rig was parked.
  w.seconds(5);
  EXPECT_FALSE(w.mgr->t2);
  EXPECT_TRUE(w.mgr->t3);
  EXPECT_FALSE(w.active("finish"));
}

TEST(ParkingRules, AFourthHitFailsAndAHoldStartedBeforeItScoresNothing) {
  ParkingWorld w(parkingtest::levelScene());
  engine::Prefs::setInt("Coins", 100);
  w.frames(3);
  w.park();
  w.frames(3);
  ASSERT_TRUE(w.mgr->parked());
  // Four hits take 0.4 s, so the level fails while the hold is still counting.
  for (int i = 0; i < 4; ++i) w.hit(i);
  EXPECT_TRUE(w.active("fail"));
  EXPECT_EQ(w.text("fail"), ParkingFailReason::kHitsText);
  EXPECT_FALSE(w.active("controls"));
  EXPECT_TRUE(w.body("car").isKinematic);
  EXPECT_EQ(w.text("hits"), "4");
  // From here on w.mgr must not be used: it still holds the address of the removed component.
  EXPECT_EQ(w.rt.scene().findComponent<ParkingManager>(), nullptr) << "the manager is removed";
  // Runs past the end of the hold, to show that it pays nothing once the level has failed.
  w.seconds(5);
  EXPECT_FALSE(w.active("finish"));
  EXPECT_EQ(engine::Prefs::getInt("Coins"), 100);
}

TEST(ParkingRules, OneConeCountsOnceInThreeSeconds) {
  ParkingWorld w(parkingtest::levelScene());
  w.frames(3);
  w.hit(0);
  w.hit(0);
  // The second knock came 0.1 s after the first, so it was not counted.
  EXPECT_EQ(w.mgr->CollisionCount, 1);
  w.seconds(3);
  w.hit(0);
  EXPECT_EQ(w.mgr->CollisionCount, 2);
}

TEST(ParkingRules, LeavingDuringTheHoldResetsTheDigitButAnEarlierCheckStillScores) {
  ParkingWorld w(parkingtest::levelScene());
  w.frames(3);
  w.park();
  w.seconds(1.5);
  EXPECT_EQ(w.text("digit"), "2");
  w.leave();
  w.frames(3);
  EXPECT_EQ(w.text("digit"), "3");
  EXPECT_FALSE(w.active("hold"));
  EXPECT_FALSE(green(w));
  // Back in the spot before the first check's four seconds are up.
  w.seconds(1.0);
  w.park();
  // By now 4.26 s have passed since the first parking (1.5 + 0.06 + 1.0 + 1.7) but only 1.7 s
  // since the second, so only the first check can have opened the panel.
  w.seconds(1.7);
  EXPECT_TRUE(w.active("finish")) << "the check started at the first parking scores at its end";
  EXPECT_NE(w.text("digit"), "0") << "well before the new hold would have ended";
}

TEST(ParkingRules, UnlocksOnlyWhenTheLevelIsTheLastUnlockedOne) {
  // The count goes up only when levelID + 1 equals levelNum: 1 with 2 gives 3, while replaying
  // level 0 with 2 unlocked leaves 2.
  const struct {
    int levelID, levelNum, after;
  } cases[] = {{0, 1, 2}, {0, 2, 2}, {1, 2, 3}, {2, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.levelID) + " of " + std::to_string(c.levelNum));
    ParkingWorld w(parkingtest::levelScene());
    engine::Prefs::setInt("CarLevelID", c.levelID);
    engine::Prefs::setInt("CarLevelNum", c.levelNum);
    w.frames(3);
    w.park();
    w.seconds(4.2);
    ASSERT_TRUE(w.active("finish"));
    EXPECT_EQ(engine::Prefs::getInt("CarLevelNum"), c.after);
  }
}

TEST(ParkingRules, TimeLimitOfOneMinuteFiftyNineRunsAbout118SecondsThenFails) {
  ParkingWorld w(parkingtest::levelScene(true, 1));
  w.frames(1);
  EXPECT_TRUE(w.active("timePanel"));
  // The first frame already takes one second off the starting 1:59.
  EXPECT_EQ(w.text("time"), "01:58");
  w.seconds(58.9);
  EXPECT_EQ(w.text("time"), "01:00");
  w.seconds(1.2);
  EXPECT_EQ(w.mgr->minutes, 0.0f) << "the seconds restart at 59 with one minute less";
  // 117.12 s in all, shortly before the limit; the next step brings it to 119.12 s.
  w.seconds(57.0);
  EXPECT_FALSE(w.active("fail"));
  w.seconds(2.0);
  EXPECT_TRUE(w.active("fail"));
  EXPECT_EQ(w.text("fail"), ParkingFailReason::kTimeText);
  EXPECT_EQ(w.text("time"), "00:00");
  // Running out of time disables the manager, whereas a fourth hit removes it, so w.mgr can still
  // be read here.
  EXPECT_FALSE(w.mgr->enabled());
  EXPECT_TRUE(w.body("car").isKinematic);
  EXPECT_EQ(w.jingles("fail"), 1);
}

TEST(ParkingRules, ParkedWhenTheTimeRunsOutFailsAndAHoldStartedBeforeScoresNothing) {
  ParkingWorld w(parkingtest::levelScene(true, 0));
  engine::Prefs::setInt("Coins", 100);
  engine::Prefs::setInt("CarLevelNum", 1);
  // With 0 minutes the limit runs out after about 58 s. Parking at 57 s starts a hold that would
  // end at about 61 s, after the failure.
  w.seconds(57.0);
  w.park();
  w.seconds(2.5);  // the limit runs out while the hold is under way
  ASSERT_TRUE(w.active("fail"));
  // Carries the run past the point where the hold would have paid.
  w.seconds(5);
  EXPECT_FALSE(w.active("finish"));
  EXPECT_EQ(engine::Prefs::getInt("Coins"), 100);
  EXPECT_EQ(engine::Prefs::getInt("CarLevelNum"), 1);
}

TEST(ParkingRules, BestRecordKeepsTheLargestRemainingTime) {
  // Stored 1:20; a run ending with the remaining time below replaces it or not.
  const struct {
    float minutes, seconds;
    // Minutes decide before seconds: 2:00 beats 1:20 although 0 is less than 20, and 0:59 loses
    // although 59 is more.
    float storedMinutes, storedSeconds;
  } cases[] = {{1, 35, 1, 35}, {2, 0, 2, 0}, {1, 10, 1, 20}, {0, 59, 1, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.minutes) + ":" + std::to_string(c.seconds));
    ParkingWorld w(parkingtest::levelScene());
    engine::Prefs::setFloat("CarMinutes0", 1);
    engine::Prefs::setFloat("CarSeconds0", 20);
    w.frames(3);
    // The level has no time limit, so the values set here stand unchanged until the finish stores
    // them.
    w.mgr->minutes = c.minutes;
    w.mgr->seconds = c.seconds;
    w.park();
    w.seconds(4.2);
    ASSERT_TRUE(w.active("finish"));
    EXPECT_EQ(engine::Prefs::getFloat("CarMinutes0"), c.storedMinutes);
    EXPECT_EQ(engine::Prefs::getFloat("CarSeconds0"), c.storedSeconds);
  }
}

}  // namespace
