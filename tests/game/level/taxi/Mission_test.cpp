// One whole taxi mission through the real frame loop: corner triggers from
// the physics step, the passenger's animation, the countdown, the delivery,
// the reward, the complete panel and its OK button bound in the scene.
#include "engine/anim/Animator.h"
#include "engine/core/ActionList.h"
#include "engine/core/Registry.h"
#include "game/level/taxi/PasCom.h"
#include "platform/leaderboard/Leaderboard.h"
#include "tests/game/level/taxi/TaxiTestSupport.h"

namespace {

// A panel button: its click runs the actions bound in the scene file.
struct ClickButton : engine::Behaviour {
  engine::ActionList onClick;
  void press() { onClick.invoke(); }
};

}  // namespace

ENGINE_REGISTER_TYPE(ClickButton, "test.ClickButton") {
  type.field("onClick", &ClickButton::onClick);
}

namespace {

using taxitest::TaxiTest;

std::string sensors(const char* prefix, float halfX, float halfZ) {
  const struct {
    const char* corner;
    float sx, sz;
  } corners[] = {{"RD", 1, -1}, {"LD", -1, -1}, {"RU", 1, 1}, {"LU", -1, 1}};
  std::string s;
  for (const auto& c : corners) {
    const std::string type = std::string(prefix) + c.corner;
    s +=
        R"({"id": "{N})" + type + R"(", "name": "{N})" + type + R"(", "position": [)" +
        std::to_string(c.sx * halfX) + ", 0.5, " + std::to_string(c.sz * halfZ) +
        R"(], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.4, 0.4, 0.4]}, {"type": ")" +
        type + R"("}]},)";
  }
  return s;
}

// Mission N: pickup at z = 20 N, destination at z = 20 N + 40, on the line x = 30 (N - 1).
std::string goalChildren() {
  std::string s =
      R"({"id": "pickup{N}", "name": "pickup{N}", "position": [0, 0, 0], "components": [{"type": "GOALGO",
      "PPark": "@marker{N}", "GoalPark": "@dest{N}", "HelloMan01": "@hello{N}"}],
     "children": [)" +
      sensors("G", 2, 3) + R"({"id": "marker{N}", "name": "marker{N}"}]},
    {"id": "dest{N}", "name": "dest{N}", "active": false, "position": [0, 0, 40], "components": [{"type": "GoalCom",
      "PPark": "@dmarker{N}", "GoalPark": "@dest{N}", "Timergui": "@display", "TimeOpen": "@open", "TimeOpena": "@opena"}],
     "children": [)" +
      sensors("", 2, 3) + R"({"id": "dmarker{N}", "name": "dmarker{N}"},
       {"id": "rider{N}", "name": "rider{N}", "components": [
         {"type": "Animator", "controller": "animators/passenger.json"}, {"type": "PassAn", "animator": "@rider{N}"}]}]},
    {"id": "hello{N}", "name": "hello{N}", "components": [{"type": "AudioSource", "playOnAwake": false}]})";
  return s;
}

TEST_F(TaxiTest, OneWholeMissionFromPickupToTheNextMission) {
  ads.install();
  engine::Prefs::setInt("MoneyPre", 50);
  taxitest::ManagerOptions o;
  o.missions = 2;
  o.allLevel = 2;
  o.time = 29.0f;  // mission 1: 30 s, mission 2: 31 s
  o.reward = 150;  // mission 1 pays 150
  o.goalChildren = goalChildren();
  o.extraObjects = R"(
    {"id": "counter", "name": "counter", "components": [{"type": "Text"}, {"type": "PasCom", "PassText": "@counter"}]},
    {"id": "display", "name": "display", "active": false},
    {"id": "ok", "name": "ok", "components": [{"type": "test.ClickButton", "onClick": [
       {"target": "@mgr", "component": "LevelMananger", "method": "ButtonS"},
       {"target": "@mgr", "component": "LevelMananger", "method": "LevelComOk"}]}]},
    {"id": "taxi", "name": "taxi", "tag": "Player", "position": [0, 0, -30],
     "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}],
     "children": [{"id": "taxibody", "name": "taxibody", "tag": "Player", "position": [0, 0.5, 0],
                   "components": [{"type": "BoxCollider", "size": [5, 1, 7]}]}]},
    {"id": "open", "name": "open", "components": [{"type": "AudioSource", "playOnAwake": false}]},
    {"id": "opena", "name": "opena", "components": [{"type": "AudioSource", "playOnAwake": false}]},)";
  load(taxitest::managerScene(o));
  // The goal objects sit along the road.
  obj("goal1").transform().setPosition({0, 0, 20});
  obj("goal2").transform().setPosition({30, 0, 40});
  // The complete panel holds the OK button.
  obj("ok").transform().setParent(&obj("com").transform());

  engine::Transform& taxi = obj("taxi").transform();
  auto driveTo = [&](engine::Vec3 target) {
    // 10 m/s, one physics step per frame.
    for (int i = 0; i < 2000; ++i) {
      engine::Vec3 d = target - taxi.position();
      if (d.length() < 0.01f) break;
      taxi.setPosition(d.length() <= 0.2f ? target : taxi.position() + d.normalized() * 0.2f);
      frames(1);
    }
  };

  frames(1);
  EXPECT_EQ(comp<engine::Text>("money").text, "50");
  EXPECT_EQ(comp<engine::Text>("counter").text, "Mission: 0");
  ASSERT_TRUE(active("goal1"));
  EXPECT_FALSE(active("goal2"));
  EXPECT_FALSE(active("timer"));

  // Pickup.
  driveTo({0, 0, 20});
  frames(2);
  ASSERT_TRUE(LevelMananger::Parking);
  EXPECT_FALSE(active("marker1"));
  EXPECT_TRUE(active("dest1"));
  EXPECT_EQ(plays("hello1"), 1);
  // The countdown runs from the mission's time; the display opened with its sounds.
  EXPECT_TRUE(active("timer"));
  auto& countdown = comp<Kestrel::Timer::Timer>("countdown");
  EXPECT_NEAR(countdown.gameTime, 30.0f, 0.1f);
  EXPECT_TRUE(active("display"));
  EXPECT_EQ(plays("open"), 1);
  EXPECT_EQ(plays("opena"), 1);

  // Boarding: the passenger's animation ends within a little over a second.
  seconds(1.5);
  EXPECT_TRUE(comp<engine::Animator>("rider1").isInState("Aboard"));

  // Drive to the destination and park over its four corners.
  driveTo({0, 0, 60});
  frames(2);
  EXPECT_FALSE(LevelMananger::LosePre);
  EXPECT_TRUE(GoalCom::LevelComPre);
  EXPECT_EQ(engine::Prefs::getInt("Passen"), 1);
  EXPECT_EQ(engine::Prefs::getInt("MoneyPre"), 200);
  EXPECT_EQ(comp<engine::Text>("money").text, "200");
  EXPECT_TRUE(active("coin"));
  EXPECT_EQ(comp<engine::Text>("counter").text, "Mission: 1");
  EXPECT_EQ(platform::Leaderboard::bestScore(), 1);
  EXPECT_TRUE(active("com"));
  EXPECT_EQ(plays("sfx_com"), 1);
  EXPECT_EQ(plays("sfx_com2"), 1);
  EXPECT_FALSE(active("dest1"));
  EXPECT_FALSE(active("display"));
  EXPECT_LT(countdown.gameTime, 30.0f);
  EXPECT_GT(countdown.gameTime, 11.0f);

  // Parked on: still paid only once.
  frames(20);
  EXPECT_EQ(engine::Prefs::getInt("MoneyPre"), 200);
  EXPECT_EQ(engine::Prefs::getInt("Passen"), 1);

  // OK on the complete panel.
  const int adsBefore = ads.count;
  comp<ClickButton>("ok").press();
  EXPECT_FALSE(active("com"));
  EXPECT_EQ(ads.count, adsBefore + 1);
  EXPECT_EQ(plays("sfx_button"), 1);
  EXPECT_EQ(plays5("cv"), 1);
  frames(1);
  EXPECT_TRUE(active("goal2"));
  EXPECT_EQ(TaxiTestAccess::Level(comp<LevelMananger>("mgr")), 2);
  EXPECT_FLOAT_EQ(LevelMananger::TimerTime, 31.0f);
  EXPECT_FALSE(LevelMananger::Parking);
  EXPECT_TRUE(active("marker2"));

  // The store outlives the scene: what a player would find on the next run.
  EXPECT_TRUE(engine::Prefs::save());
}

}  // namespace
