/*
 * Exercises the pickup zone, the destination zone and what a delivery writes to the store. In the
 * pickup tests trigger colliders raise the four corner flags as a kinematic taxi is moved about;
 * in the destination tests the corners arrive as messages, so no physics is involved. Either zone
 * acts only once all four flags are up, and announces it through static flags. The last delivery
 * test adds a level manager and a second connection to the store on disk, to see what each frame
 * has really saved.
 */
#include "engine/physics/Collider.h"
#include "game/level/taxi/GOALGO.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/LevelActiveGoal.h"
#include "game/level/taxi/PasCom.h"
#include "platform/leaderboard/Leaderboard.h"
#include "tests/game/level/taxi/TaxiTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using taxitest::TaxiTest;

// A pickup zone with its four corner sensors (x = +-2, z = +-3), its marker
// and the destination it reveals; a taxi whose two colliders (a body and a
// roof over the same area) are tagged "Player" under an untagged root; a
// traffic car; a trailer tagged "Player" whose load collider is untagged.
std::string pickupScene() {
  std::string s = R"({"objects": [
    {"id": "zone", "name": "zone", "components": [{"type": "GOALGO", "PPark": "@marker", "GoalPark": "@dest",
        "HelloMan01": "@h1", "HelloMan02": "@h2", "HelloMan03": "@h3", "HelloMan04": "@h4", "HelloMan05": "@h5"}],
     "children": [)";
  // The component type doubles as the object's name, which lets a test switch off a single corner
  // with obj("GLD").
  const struct {
    const char* type;
    float x, z;
  } corners[] = {{"GRD", 2, -3}, {"GLD", -2, -3}, {"GRU", 2, 3}, {"GLU", -2, 3}};
  for (const auto& c : corners)
    s +=
        std::string(R"({"id": ")") + c.type + R"(", "name": ")" + c.type + R"(", "position": [)" +
        std::to_string(c.x) + ", 0.5, " + std::to_string(c.z) +
        R"(], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5]}, {"type": ")" +
        c.type + R"("}]},)";
  // The taxi starts at z = 40, clear of the zone. Parked at the origin, its 5 by 7 boxes span x
  // +-2.5 and z +-3.5 and so cover the sensors, whose outer edges lie at 2.25 and 3.25. In height
  // the roof (0.4 to 0.8) still overlaps them (0.25 to 0.75).
  s += R"({"id": "marker", "name": "marker"}]},
    {"id": "dest", "name": "dest", "active": false},
    {"id": "taxi", "name": "taxi", "position": [0, 0, 40],
     "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}],
     "children": [
       {"id": "body", "name": "body", "tag": "Player", "position": [0, 0.5, 0],
        "components": [{"type": "BoxCollider", "size": [5, 1, 7]}]},
       {"id": "roof", "name": "roof", "tag": "Player", "position": [0, 0.6, 0],
        "components": [{"type": "BoxCollider", "size": [5, 0.4, 7]}]}]},
    {"id": "traffic", "name": "traffic", "tag": "Vehicle", "position": [30, 0, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "BoxCollider", "size": [1, 2, 1]}]},
    {"id": "trailer", "name": "trailer", "tag": "Player", "position": [-30, 0, 0],
     "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}],
     "children": [{"id": "load", "name": "load", "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]}]},
    )" +
       taxitest::sound("h1") + "," + taxitest::sound("h2") + "," + taxitest::sound("h3") + "," +
       taxitest::sound("h4") + "," + taxitest::sound("h5") + "]}";
  return s;
}

struct PickupTest : TaxiTest {
  GOALGO* zone = nullptr;
  void SetUp() override {
    load(pickupScene());
    zone = &comp<GOALGO>("zone");
    frames(2);
  }
  int corners() const { return zone->Rdd + zone->Ldd + zone->RUU + zone->LUU; }
  // Counts the sounds playing now, not those ever started. The clips last one second, so a test
  // must look within 50 frames, and must stop the old sounds before checking for a new greeting.
  int greetings() {
    int n = 0;
    for (int i = 1; i <= 5; ++i) n += playing("h" + std::to_string(i)) ? 1 : 0;
    return n;
  }
  void park(float z = 0.0f) {
    obj("taxi").transform().setPosition({0, 0, z});
    frames(2);
  }
};

TEST_F(PickupTest, OnlyCollidersTaggedPlayerThemselvesCount) {
  // The car stands on the GRD corner with the wrong tag. The trailer's load stands on GLU, but
  // only its parent carries the "Player" tag, which must not pass down to the collider.
  obj("traffic").transform().setPosition({2, 0, -3});
  obj("trailer").transform().setPosition({-2, 0, 3});
  frames(3);
  EXPECT_EQ(corners(), 0);
  EXPECT_FALSE(GOALGO::p);
}

TEST_F(PickupTest, ThreeCornersAreNotEnoughTheFourthCompletesThePickup) {
  obj("GLD").setActive(false);
  park();
  EXPECT_EQ(corners(), 3);
  EXPECT_FALSE(zone->Ldd);
  EXPECT_FALSE(LevelMananger::Parking);
  EXPECT_TRUE(active("marker"));
  // The sensor wakes up inside the parked taxi, so its flag has to rise although nothing moves.
  obj("GLD").setActive(true);
  frames(2);
  EXPECT_EQ(corners(), 4);
  EXPECT_TRUE(LevelMananger::Parking);
  EXPECT_TRUE(GOALGO::p);
  EXPECT_FALSE(active("marker"));
  EXPECT_TRUE(active("dest"));
  EXPECT_EQ(greetings(), 1);
  // Still parked: nothing more happens.
  for (int i = 1; i <= 5; ++i) comp<engine::AudioSource>("h" + std::to_string(i)).stop();
  frames(5);
  EXPECT_EQ(greetings(), 0);
}

TEST_F(PickupTest, OneOfSeveralCollidersLeavingReportsTrueAgainFromTheOther) {
  park();
  ASSERT_EQ(corners(), 4);
  // The roof leaves every corner while the body stays in them.
  obj("roof").setActive(false);
  // The roof's exit may drop the flags in the first frame; the body, still inside, must have them
  // up again after the second.
  frames(1);
  frames(1);
  EXPECT_EQ(corners(), 4);
  // The whole taxi leaves: all four flags drop.
  obj("taxi").transform().setPosition({0, 0, 40});
  frames(2);
  EXPECT_EQ(corners(), 0);
}

TEST_F(PickupTest, NoPickupWhileTheGiveUpIsRunning) {
  LevelMananger::Lose = true;
  // The corners go on being tracked while Lose is set and only the pickup is held back. Once Lose
  // clears, the standing flags complete it within a frame, without the taxi entering again.
  park();
  EXPECT_EQ(corners(), 4);
  EXPECT_FALSE(LevelMananger::Parking);
  LevelMananger::Lose = false;
  frames(1);
  EXPECT_TRUE(LevelMananger::Parking);
}

TEST_F(PickupTest, ReactivatedZoneAcceptsANewPickupAndGreetsAgain) {
  park();
  ASSERT_TRUE(LevelMananger::Parking);
  obj("taxi").transform().setPosition({0, 0, 40});
  frames(2);
  obj("zone").setActive(false);
  // The checks below run before any frame, so switching the zone off and on must itself clear the
  // statics and the greeted flag.
  obj("zone").setActive(true);
  EXPECT_FALSE(LevelMananger::Parking);
  EXPECT_FALSE(GOALGO::p);
  EXPECT_FALSE(TaxiTestAccess::greeted(*zone));
  obj("marker").setActive(true);
  // Only a few frames have passed, so the first greeting's one-second clip would still be counted
  // beside the new one.
  for (int i = 1; i <= 5; ++i) comp<engine::AudioSource>("h" + std::to_string(i)).stop();
  park();
  EXPECT_TRUE(LevelMananger::Parking);
  EXPECT_EQ(greetings(), 1);
}

// One test below edits this text by searching for the exact run from "active": false to the
// GoalCom type. Changing the spacing or key order there makes the search fail, and the replace
// then throws.
const char* kDestinationScene = R"({"objects": [
  {"id": "goal", "name": "goal", "active": false, "components": [{"type": "GoalCom",
     "PPark": "@marker", "GoalPark": "@park", "Timergui": "@display", "TimeOpen": "@open", "TimeOpena": "@opena"}]},
  {"id": "marker", "name": "marker"},
  {"id": "park", "name": "park"},
  {"id": "display", "name": "display", "active": false},
  {"id": "open", "name": "open", "components": [{"type": "AudioSource", "playOnAwake": false}]},
  {"id": "opena", "name": "opena", "components": [{"type": "AudioSource", "playOnAwake": false}]}
]})";

TEST_F(TaxiTest, DestinationOpensTheCountdownDisplayOnFirstActivationOnly) {
  load(kDestinationScene);
  obj("goal").setActive(true);
  frames(1);
  EXPECT_TRUE(active("display"));
  EXPECT_TRUE(playing("open"));
  EXPECT_TRUE(playing("opena"));
  // The flag is down after the first opening, so the second activation cannot open the display on
  // a leftover value.
  EXPECT_FALSE(GoalCom::TimerCan);
  // Re-activated later, it waits for the passenger to board.
  obj("display").setActive(false);
  obj("goal").setActive(false);
  obj("goal").setActive(true);
  frames(2);
  EXPECT_FALSE(active("display"));
  GoalCom::TimerCan = true;  // boarding ended
  frames(1);
  EXPECT_TRUE(active("display"));
}

// The level start's clean-up of a restart must not take back the opening of
// a destination zone that starts in the same frame, whichever starts first.
TEST_F(TaxiTest, DestinationActiveFromTheStartOpensItsDisplayBesideTheLevelManager) {
  std::string scene = kDestinationScene;
  // The 17 characters removed are "active": false with its comma and the following space, which
  // leaves the goal active from the start.
  scene.replace(scene.find(R"("active": false, "components": [{"type": "GoalCom")"), 17, "");
  // The last bracket closes the objects array, so the manager is listed after the goal.
  scene.insert(scene.rfind(']'),
               R"(, {"id": "mgr", "name": "mgr", "components": [{"type": "LevelMananger"}]})");
  load(scene);
  frames(1);
  EXPECT_TRUE(active("display"));
  EXPECT_TRUE(playing("open"));
}

TEST_F(TaxiTest, DeliveryCountsReportsAndCompletesExactlyOnce) {
  engine::Prefs::setInt("Passen", 41);
  load(kDestinationScene);
  obj("goal").setActive(true);
  frames(1);
  auto& goal = comp<GoalCom>("goal");
  // Corners arrive by message; any three of the four do nothing.
  const char* corners[] = {"ApplyDamageRD", "ApplyDamageLD", "ApplyDamageLU", "ApplyDamageRU"};
  // Each round sends all four corners, with false for the missing one, which withdraws the true
  // left by an earlier round. The last round leaves RD, LD and LU up, so a single ApplyDamageRU
  // completes the delivery below.
  for (int missing = 0; missing < 4; ++missing) {
    for (int i = 0; i < 4; ++i) obj("goal").sendMessage(corners[i], engine::Value(i != missing));
    frames(2);
    EXPECT_FALSE(LevelMananger::MoneyLevelCom) << corners[missing];
  }
  EXPECT_EQ(engine::Prefs::getInt("Passen"), 41);
  obj("goal").sendMessage("ApplyDamageRU", engine::Value(true));
  frames(1);
  EXPECT_TRUE(LevelMananger::MoneyLevelCom);
  EXPECT_TRUE(GoalCom::LevelComPre);
  EXPECT_TRUE(GoalCom::LPass);
  EXPECT_EQ(engine::Prefs::getInt("Passen"), 42);
  EXPECT_EQ(TaxiTestAccess::PassGet(goal), 42);
  EXPECT_EQ(platform::Leaderboard::lastScore(), 42);
  EXPECT_EQ(platform::Leaderboard::reportCount(), 1);
  EXPECT_TRUE(log.contains("42"));
  EXPECT_FALSE(active("marker"));
  EXPECT_FALSE(active("park"));
  EXPECT_FALSE(active("display"));
  // All four corners are still up. Lowering the flag by hand would expose a second delivery, which
  // would raise it again and move the count to 43.
  LevelMananger::MoneyLevelCom = false;
  frames(3);
  EXPECT_FALSE(LevelMananger::MoneyLevelCom);
  EXPECT_EQ(engine::Prefs::getInt("Passen"), 42);
  EXPECT_EQ(platform::Leaderboard::reportCount(), 1);
  // Leaving a corner clears its flag.
  obj("goal").sendMessage("ApplyDamageRU", engine::Value(false));
  EXPECT_FALSE(goal.RUU);
  EXPECT_TRUE(goal.Rdd && goal.Ldd && goal.LUU);
}

// The level manager ticks before the destination zone, so the delivery's
// count is written in one frame and its reward in the next. The store on
// disk, read through a connection of its own after each frame (as a process
// killed then would leave it), holds both or neither, never the count alone.
TEST(Delivery, TheCountAndItsRewardLandInTheStoreTogether) {
  test::TempDir dir("curbside-delivery");
  {
    // The block closes this store before the runtime opens the same file in its data folder.
    engine::PreferenceStore saved(dir.file("prefs.sqlite3"));
    saved.setInt("Passen", 3);
    saved.setInt("MoneyPre", 50);
  }
  // Every call opens a new connection, so it sees what has reached the file, not what the game's
  // own connection still holds back. The result reads count/money.
  auto onDisk = [&] {
    engine::PreferenceStore peek(dir.file("prefs.sqlite3"));
    return std::to_string(peek.getInt("Passen")) + "/" + std::to_string(peek.getInt("MoneyPre"));
  };
  taxitest::TaxiWorld w(0.02, dir.path().string());
  taxitest::ManagerOptions o;
  o.missions = 4;
  o.allLevel = 4;
  o.reward = 100;  // mission 4 pays 400
  o.extraObjects = R"({"id": "goal", "name": "goal", "components": [{"type": "GoalCom"}]})";
  w.load(taxitest::managerScene(o));
  // Must follow the TaxiWorld constructor, which resets Pass to 0, and precede the first frame, in
  // which the manager settles on mission 3 + 1 = 4.
  PasCom::Pass = 3;
  w.frames(1);
  ASSERT_EQ(TaxiTestAccess::Level(w.comp<LevelMananger>("mgr")), 4);
  for (const char* corner : {"ApplyDamageRD", "ApplyDamageLD", "ApplyDamageLU", "ApplyDamageRU"})
    w.obj("goal").sendMessage(corner, engine::Value(true));
  w.frames(1);
  ASSERT_EQ(engine::Prefs::getInt("Passen"), 4);
  ASSERT_TRUE(LevelMananger::MoneyLevelCom) << "the reward is paid on the next frame";
  // The game already reads a count of 4, yet the file shows neither change until the reward joins
  // it.
  EXPECT_EQ(onDisk(), "3/50");
  w.frames(1);
  // Mission 4 pays 100 * 4 = 400 on top of the 50 saved before.
  EXPECT_EQ(onDisk(), "4/450");
  EXPECT_FALSE(engine::Prefs::store().groupOpen());
  EXPECT_FALSE(w.log.contains("write group"));
}

TEST_F(TaxiTest, GivenUpMissionObjectIsSwitchedBackOn) {
  load(R"({"objects": [
    {"id": "m", "name": "m", "components": [{"type": "LevelActiveGoal", "LevelGoal": "@g"}]},
    {"id": "g", "name": "g", "active": false}]})");
  frames(2);
  EXPECT_FALSE(active("g"));
  LevelMananger::Lose = true;
  frames(1);
  EXPECT_TRUE(active("g"));
}

}  // namespace
