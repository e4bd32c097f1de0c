/*
 * Checks what a collision does in the taxi level: ending a mission or showing the penalty notice,
 * knocking pedestrians down, and setting off sound, camera shake, an effect marker and jitter.
 * Most tests load a small scene, pass a hand-made collision straight to the handler and then run
 * frames until its timers are due. One test instead drives a body into a wall through the physics
 * step. The crash rule depends on static flags of LevelMananger and GoalCom, so a test has to set
 * them before the hit.
 */
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "game/level/taxi/CrackMan.h"
#include "game/level/taxi/CrashAD.h"
#include "game/level/taxi/CrashPos.h"
#include "game/level/taxi/DesRag.h"
#include "game/level/taxi/Shakec.h"
#include "game/level/taxi/Shakeca.h"
#include "game/level/taxi/VehicleCrashRule.h"
#include "platform/camera_shake/CameraShaker.h"
#include "tests/game/level/taxi/TaxiTestSupport.h"

namespace {

using taxitest::TaxiTest;

// Things a vehicle can hit, one per tag the rules test.
const char* kObstacles = R"(
  {"id": "wall", "name": "wall", "tag": "Untagged", "position": [100, 0, 0], "components": [{"type": "BoxCollider"}]},
  {"id": "floor", "name": "floor", "tag": "CityGround", "position": [110, 0, 0], "components": [{"type": "BoxCollider"}]},
  {"id": "other", "name": "other", "tag": "Player", "position": [120, 0, 0], "components": [{"type": "BoxCollider"}]},
  {"id": "traffic", "name": "traffic", "tag": "Vehicle", "position": [130, 0, 0], "components": [{"type": "BoxCollider"}]},
  {"id": "walker", "name": "walker", "tag": "RoadMan", "position": [140, 0, 0], "components": [{"type": "BoxCollider"}]},
  {"id": "sea", "name": "sea", "tag": "Water", "position": [150, 0, 0], "components": [{"type": "BoxCollider"}]},)";

struct CrashTest : TaxiTest {
  // Builds a collision without physics. The object named must already be in the loaded scene. The
  // velocity lies along x alone, so its length is the given speed, and the single contact point is
  // what the marker test reads back.
  engine::Collision hit(const std::string& what, float speed = 10.0f, engine::Vec3 at = {1, 2, 3}) {
    engine::Collision c;
    c.collider = obj(what).getComponent<engine::Collider>();
    c.object = &obj(what);
    c.relativeVelocity = {speed, 0, 0};
    c.contacts.push_back({at, {0, 1, 0}});
    return c;
  }
};

// The car has neither body nor collider, so only hand-made hits reach it. The added objects end
// with a comma because managerScene places them in front of others.
std::string crashScene() {
  taxitest::ManagerOptions o;
  o.extraObjects = std::string(kObstacles) + R"(
    {"id": "car", "name": "car", "tag": "Player", "components": [{"type": "CrashAD", "adOB": "@notice"}]},
    {"id": "notice", "name": "notice", "active": false},)";
  return taxitest::managerScene(o);
}

TEST_F(CrashTest, CrashRuleByWhatWasHitAndTheMissionState) {
  struct Case {
    const char* name;
    const char* other;
    bool parking, losePre, complete, crashAdCan;
    bool crashOver, notice;
  };
  // The expected results follow one pattern: a hit with a passenger aboard sets CrashOver, and
  // without one it shows the notice. Floor, player parts, an open result panel or a recent give-up
  // suppress both.
  const Case cases[] = {
      {"wall, no passenger", "wall", false, false, false, false, false, true},
      {"pedestrian, no passenger", "walker", false, false, false, false, false, true},
      {"wall, passenger aboard", "wall", true, false, false, false, true, false},
      {"traffic, passenger aboard", "traffic", true, false, false, false, true, false},
      {"city floor", "floor", true, false, false, false, false, false},
      {"another player part", "other", true, false, false, false, false, false},
      {"fail panel up", "wall", true, true, false, false, false, false},
      {"complete panel up", "wall", true, false, true, false, false, false},
      {"just after a give-up", "wall", false, false, false, true, false, false},
  };
  load(crashScene());
  frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new component for each case starts without the notice or lock-out of the case before. The
    // frame lets the old car go before another takes its name.
    rt.scene().destroy(obj("car"));
    frames(1);
    auto& car = rt.scene().createObject("car");
    auto& crash = car.addComponent<CrashAD>();
    crash.adOB = &obj("notice");
    obj("notice").setActive(false);
    // These flags are static and outlive the car, so every case writes all of them, including the
    // one it checks.
    LevelMananger::Parking = c.parking;
    LevelMananger::LosePre = c.losePre;
    GoalCom::LevelComPre = c.complete;
    LevelMananger::CrashADCan = c.crashAdCan;
    LevelMananger::CrashOver = false;
    // Otherwise the line logged by an earlier case would still be found.
    log.clear();
    crash.onCollisionEnter(hit(c.other));
    EXPECT_EQ(LevelMananger::CrashOver, c.crashOver);
    EXPECT_EQ(active("notice"), c.notice);
    EXPECT_EQ(log.contains("CRASHHHHHHHH"), c.notice);
  }
}

TEST_F(CrashTest, PenaltyRequestsTheAdAfterTwoSecondsThenLocksOutForTen) {
  ads.install();
  load(crashScene());
  frames(1);
  // Loading may already have requested ads, so only the increase is compared.
  const int start = ads.count;
  auto& crash = comp<CrashAD>("car");
  crash.onCollisionEnter(hit("wall"));
  EXPECT_TRUE(active("notice"));
  // Stops just short of the two seconds; the next 0.06 s cross them, closing the notice and
  // requesting the ad together.
  seconds(1.96);
  EXPECT_TRUE(active("notice"));
  EXPECT_EQ(ads.count, start);
  seconds(0.06);
  EXPECT_FALSE(active("notice"));
  EXPECT_EQ(ads.count, start + 1);
  // A second crash within the lock-out does nothing.
  log.clear();
  // This is 7.02 s after the first crash: the notice is long gone, but the lock-out still holds.
  seconds(5);
  crash.onCollisionEnter(hit("wall"));
  EXPECT_FALSE(active("notice"));
  EXPECT_FALSE(log.contains("CRASHHHHHHHH"));
  seconds(5);  // 12.02 s after the first crash
  crash.onCollisionEnter(hit("wall"));
  EXPECT_TRUE(active("notice"));
  // Lets the second penalty run out as well, which proves that it ends in an ad like the first.
  seconds(2.1);
  EXPECT_EQ(ads.count, start + 2);
}

TEST_F(CrashTest, NoPenaltyWithinFiveSecondsOfAGiveUp) {
  load(crashScene());
  frames(1);
  auto& m = comp<LevelMananger>("mgr");
  // These two calls play through a give-up, and the five seconds count from here.
  m.TimeLose();
  m.LoseTrue();
  auto& crash = comp<CrashAD>("car");
  seconds(4.8);
  crash.onCollisionEnter(hit("wall"));
  EXPECT_FALSE(active("notice"));
  // Brings the time since the give-up from 4.8 to 5.2 s, so the same hit now counts.
  seconds(0.4);
  crash.onCollisionEnter(hit("wall"));
  EXPECT_TRUE(active("notice"));
}

// A taxi driving into a wall through the real physics step, passenger aboard:
// the fail panel opens and the countdown stops in the frame of the impact.
struct ImpactProbe : engine::Behaviour {
  // Stays -1 until the first impact. Only that frame is kept, since a rebound could bring further
  // contacts.
  int64_t frame = -1;
  void onCollisionEnter(const engine::Collision&) override {
    if (frame < 0) frame = engine::Time::frameCount();
  }
};

TEST_F(CrashTest, CrashWithPassengerAboardFailsInTheSameFrameTick) {
  taxitest::ManagerOptions o;
  o.extraObjects = R"(
    {"id": "wall", "name": "wall", "position": [0, 1, 8], "components": [{"type": "BoxCollider", "size": [20, 4, 1]}]},
    {"id": "car", "name": "car", "tag": "Player", "position": [0, 1, 0],
     "components": [{"type": "Rigidbody", "mass": 1200, "useGravity": false}, {"type": "BoxCollider", "size": [2, 1, 4]},
                    {"type": "CrashAD", "adOB": "@notice"}]},
    {"id": "notice", "name": "notice", "active": false},)";
  load(taxitest::managerScene(o));
  auto& probe = obj("car").addComponent<ImpactProbe>();
  frames(1);
  // The flag needs a frame to take effect: the timer panel has to be open before the car sets off.
  LevelMananger::Parking = true;
  frames(1);
  ASSERT_TRUE(active("timer"));
  auto& countdown = comp<Kestrel::Timer::Timer>("countdown");
  // The nose is at z = 2 and the wall's face at 7.5, so the car covers 5.5 units in 0.55 s, and
  // the loop's 100 frames are only a guard against a miss.
  comp<engine::Rigidbody>("car").setVelocity({0, 0, 10});
  for (int i = 0; i < 100 && probe.frame < 0; ++i) {
    rt.frame();
    // The panel may not close before the impact, or the checks below would pass for the wrong
    // reason.
    if (probe.frame < 0) {
      EXPECT_TRUE(active("timer"));
    }
  }
  ASSERT_GE(probe.frame, 0) << "the taxi never hit the wall";
  // Shows that no frame has run since the impact, so the panel checks that follow see the state of
  // that very frame.
  EXPECT_EQ(probe.frame, engine::Time::frameCount());
  EXPECT_FALSE(active("timer"));
  EXPECT_TRUE(active("fail"));
  EXPECT_FALSE(active("notice"));
  // The countdown must stay at this value and not merely be hidden with its panel.
  const float left = countdown.gameTime;
  frames(10);
  EXPECT_EQ(countdown.gameTime, left);
}

TEST_F(CrashTest, PedestrianFallsOnlyAboveFiveAndStaggersOnlyAboveThree) {
  struct Case {
    const char* other;
    float speed;
    bool falls, staggers;
  };
  // Both limits are exclusive: traffic at 5.0 does nothing and at 5.01 fells the man, and a player
  // at 3.0 does nothing. The kind of object matters as much: a player at 9.0 still only staggers
  // him, and a wall at 20 has no effect.
  const Case cases[] = {
      {"traffic", 5.0f, false, false}, {"traffic", 5.01f, true, false},
      {"traffic", 6.0f, true, false},  {"other", 2.0f, false, false},
      {"other", 3.0f, false, false},   {"other", 4.0f, false, true},
      {"other", 9.0f, false, true},    {"wall", 20.0f, false, false},
  };
  load(std::string(R"({"objects": [)") + kObstacles + R"(
    {"id": "man", "name": "man", "components": [{"type": "Rigidbody", "useGravity": false},
        {"type": "CapsuleCollider"}, {"type": "CrackMan", "AH": "@ah", "DeadS": "@dead",
         "DeadB": "templates/lying_body.json", "Body": "@figure", "MR": "@man", "Me": "@man"}],
     "children": [{"id": "figure", "name": "figure", "components": [{"type": "MeshRenderer"}]}]},
    )" +
       taxitest::sound("ah") + "," + taxitest::sound("dead") + "]}");
  frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.other) + " at " + std::to_string(c.speed));
    // Switching the man off and on clears the previous case. A fall lasts ten seconds, so after
    // only 1.1 s he would otherwise still be down.
    obj("man").setActive(false);
    obj("man").setActive(true);
    auto& man = comp<CrackMan>("man");
    // The play counts run on through all cases, so each one compares the difference.
    const int cries = plays("ah");
    const int deaths = plays("dead");
    man.onCollisionEnter(hit(c.other, c.speed));
    EXPECT_EQ(TaxiTestAccess::down(man), c.falls);
    EXPECT_EQ(TaxiTestAccess::staggering(man), c.staggers);
    EXPECT_EQ(active("figure"), !c.falls);
    EXPECT_EQ(plays("dead") - deaths, c.falls ? 1 : 0);
    EXPECT_EQ(plays("ah") - cries, c.staggers ? 1 : 0);
    // While down he is a kinematic trigger, so he neither blocks vehicles nor is pushed about by
    // them.
    EXPECT_EQ(comp<engine::Collider>("man").isTrigger(), c.falls);
    EXPECT_EQ(comp<engine::Rigidbody>("man").isKinematic, c.falls);
    seconds(1.1);  // any stagger has ended
    EXPECT_FALSE(TaxiTestAccess::staggering(man));
  }
}

TEST_F(CrashTest, FallenPedestrianIsReplacedByABodyAndStandsAgainAfterTenSeconds) {
  load(std::string(R"({"objects": [)") + kObstacles + R"(
    {"id": "man", "name": "man", "position": [3, 0, 4], "components": [{"type": "Rigidbody", "useGravity": false},
        {"type": "CapsuleCollider"}, {"type": "CrackMan", "DeadB": "templates/lying_body.json",
         "Body": "@figure", "MR": "@man", "Me": "@man"}],
     "children": [{"id": "figure", "name": "figure", "components": [{"type": "MeshRenderer"}]}]}]})");
  frames(1);
  auto& man = comp<CrackMan>("man");
  auto* renderer = obj("figure").getComponent<engine::MeshRenderer>();
  man.onCollisionEnter(hit("traffic", 6.0f));
  engine::SceneObject* body = TaxiTestAccess::spawnedBody(man);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->transform().position(), man.transform().position());
  EXPECT_FALSE(active("figure"));
  // The renderer is switched off as well as the figure, and both have to come back when he stands
  // up.
  EXPECT_FALSE(renderer->enabled());
  // A second hit while down does nothing.
  man.onCollisionEnter(hit("traffic", 8.0f));
  // The same pointer means that the second hit spawned no other body.
  EXPECT_EQ(TaxiTestAccess::spawnedBody(man), body);
  // At 9.9 s he still lies there; 0.2 s later the ten seconds are over.
  seconds(9.9);
  EXPECT_TRUE(TaxiTestAccess::down(man));
  seconds(0.2);
  EXPECT_FALSE(TaxiTestAccess::down(man));
  EXPECT_TRUE(active("figure"));
  EXPECT_TRUE(renderer->enabled());
  EXPECT_FALSE(comp<engine::Collider>("man").isTrigger());
  EXPECT_FALSE(comp<engine::Rigidbody>("man").isKinematic);
}

TEST_F(CrashTest, LyingBodyRemovesItselfAfterItsTime) {
  load(
      R"({"objects": [{"id": "b", "name": "b", "components": [{"type": "DesRag", "destime": 3}]}]})");
  seconds(2.9);
  bool there = false;
  for (auto* o : rt.scene().objects()) there |= o->name() == "b";
  EXPECT_TRUE(there);
  // Goes from 2.9 to 3.1 s, across the destime of 3.
  seconds(0.2);
  there = false;
  for (auto* o : rt.scene().objects()) there |= o->name() == "b";
  EXPECT_FALSE(there);
}

TEST(VehicleCrash, CrashVolumeFollowsSpeed) {
  struct Case {
    float speed, volume;
  };
  // The values fit a tenth of the speed, held between 0.1 and 1: 3 gives 0.3, 0.5 would give 0.05
  // and is raised to 0.1, and 20 is cut to 1.
  for (const Case& c :
       {Case{3, 0.3f}, Case{0.5f, 0.1f}, Case{20, 1.0f}, Case{0, 0.1f}, Case{10, 1.0f}})
    EXPECT_FLOAT_EQ(crashVolumeForSpeed(c.speed), c.volume) << c.speed;
}

// Plays the part of a vehicle script. The rule gets pointers to these two members and keeps its
// penalty state in them, so the component must live as long as the penalty runs.
struct Driven : engine::Behaviour {
  bool canman = false;
  engine::Ref<engine::SceneObject> adOB;
};

TEST_F(CrashTest, DrivenVehicleRuleVoicesSoundAndWater) {
  ads.install();
  rt.scenes().setBuildList({{"LevelFin", "scenes/LevelFin.json"}});
  std::vector<std::string> loaded;
  // Replaces real loading: each requested path is noted and reported as loaded, so the test's own
  // scene stays in place.
  rt.scenes().setLoader([&loaded](engine::Scene&, const std::string& path) {
    loaded.push_back(path);
    return true;
  });
  load(std::string(R"({"objects": [)") + kObstacles + R"(
    {"id": "notice", "name": "notice", "active": false},
    {"id": "v", "name": "v"},
    )" +
       taxitest::sound("crash") + "," + taxitest::sound("cm1") + "," + taxitest::sound("cm2") +
       "," + taxitest::sound("cm3") + "," + taxitest::sound("cm4") + "," + taxitest::sound("cm5") +
       "]}");
  frames(1);
  auto& driven = obj("v").addComponent<Driven>();
  driven.adOB = &obj("notice");
  VehicleCrashParts parts;
  parts.owner = &driven;
  parts.canman = &driven.canman;
  parts.adOB = &driven.adOB;
  // Voice index 0 is cm1 and index 4 is cm5.
  for (int i = 0; i < 5; ++i)
    parts.voices[static_cast<size_t>(i)] = &comp<engine::AudioSource>("cm" + std::to_string(i + 1));
  parts.crash = &comp<engine::AudioSource>("crash");
  parts.speed = 3.0f;
  const int start = ads.count;

  applyVehicleCrashRule(parts, hit("wall"));
  EXPECT_TRUE(active("notice"));
  EXPECT_TRUE(driven.canman);
  // One of the five voices speaks; the test does not fix which.
  EXPECT_EQ(plays5("cm"), 1);
  EXPECT_EQ(plays("crash"), 1);
  // The volume follows parts.speed, here 3, and not the 10 of the collision itself.
  EXPECT_FLOAT_EQ(parts.crash->volume, 0.3f);
  // The crash sound is not restarted while it plays; no second voice while the penalty runs.
  applyVehicleCrashRule(parts, hit("traffic"));
  EXPECT_EQ(plays("crash"), 1);
  EXPECT_EQ(plays5("cm"), 1);
  // Passes the two seconds of the penalty, after which the ad is requested and the vehicle is free
  // to crash again.
  seconds(2.04);
  EXPECT_FALSE(active("notice"));
  EXPECT_FALSE(driven.canman);  // no lock-out after the ad
  EXPECT_EQ(ads.count, start + 1);
  // Unlike CrashAD, this rule does not log the crash line.
  EXPECT_FALSE(log.contains("CRASHHHHHHHH"));

  // Passenger aboard: the mission ends, no notice.
  LevelMananger::Parking = true;
  applyVehicleCrashRule(parts, hit("wall"));
  EXPECT_TRUE(LevelMananger::CrashOver);
  EXPECT_FALSE(active("notice"));
  // Both flags are cleared by hand, so that the hits below are judged as if no mission were
  // running.
  LevelMananger::Parking = false;
  LevelMananger::CrashOver = false;

  // Floor and other player parts are no crash; water reloads the scene.
  for (const char* harmless : {"floor", "other"}) {
    applyVehicleCrashRule(parts, hit(harmless));
    EXPECT_FALSE(active("notice")) << harmless;
  }
  // Names the current scene first, because the reload asks for that one again.
  rt.scenes().setCurrent("LevelFin", "scenes/LevelFin.json");
  applyVehicleCrashRule(parts, hit("sea"));
  // A frame has to run before the requested reload is looked for in the list.
  frames(1);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], "scenes/LevelFin.json");
}

TEST_F(CrashTest, CameraShakesOnHardImpactsAtMostOncePerFifthOfASecond) {
  load(std::string(R"({"objects": [)") + kObstacles + R"(
    {"id": "s", "name": "s", "components": [{"type": "Shakec", "x": 2, "y": 4, "z": 0.1, "time": 1}]}]})");
  frames(1);
  auto& shaker = platform::CameraShaker::instance();
  auto& s = comp<Shakec>("s");
  // Exactly 5 is not enough, and a player part never shakes the camera however fast it comes.
  s.onCollisionEnter(hit("wall", 5.0f));
  s.onCollisionEnter(hit("other", 9.0f));
  EXPECT_EQ(shaker.activeShakes(), 0u);
  s.onCollisionEnter(hit("wall", 6.0f));
  EXPECT_EQ(shaker.activeShakes(), 1u);
  // No time has passed since the last shake, so this hit adds none.
  s.onCollisionEnter(hit("wall", 6.0f));
  EXPECT_EQ(shaker.activeShakes(), 1u);
  seconds(0.24);
  s.onCollisionEnter(hit("wall", 6.0f));
  // The first shake lasts a second and is still running, so the count reaches two.
  EXPECT_EQ(shaker.activeShakes(), 2u);
}

TEST_F(CrashTest, CrashMarkerMovesToTheImpactPoint) {
  load(std::string(R"({"objects": [)") + kObstacles + R"(
    {"id": "c", "name": "c", "components": [{"type": "CrashPos", "CarEffect": "@fx"}]},
    {"id": "fx", "name": "fx", "active": false}]})");
  auto& c = comp<CrashPos>("c");
  // Neither hit qualifies, one for its speed and the other for its tag, so the marker stays
  // hidden.
  c.onCollisionEnter(hit("wall", 5.0f, {4, 5, 6}));
  c.onCollisionEnter(hit("other", 9.0f, {4, 5, 6}));
  EXPECT_FALSE(active("fx"));
  c.onCollisionEnter(hit("wall", 7.0f, {4, 5, 6}));
  EXPECT_TRUE(active("fx"));
  // The marker takes the position of the contact point, not that of the object struck.
  EXPECT_EQ(obj("fx").transform().position(), (engine::Vec3{4, 5, 6}));
}

TEST_F(CrashTest, JitterStaysInItsBoxAndReturnsToRestWhenTimeRunsOut) {
  load(
      R"({"objects": [{"id": "j", "name": "j", "position": [10, 0, 0], "components": [{"type": "Shakeca",
      "axisShakeMin": [-0.5, 0, -0.2], "axisShakeMax": [0.5, 0.1, 0.2], "timeOfShake": 0.3}]}]})");
  frames(1);
  auto& j = comp<Shakeca>("j");
  // The rest position is the one the object had when it started, and every offset is measured from
  // it.
  EXPECT_EQ(TaxiTestAccess::startPos(j), (engine::Vec3{10, 0, 0}));
  j.a = true;
  // These ten frames stay within the 0.3 s of shaking. The box is not symmetric: y may only rise,
  // by up to 0.1, while x and z go both ways.
  for (int i = 0; i < 10; ++i) {
    frames(1);
    engine::Vec3 d = obj("j").transform().position() - engine::Vec3{10, 0, 0};
    EXPECT_TRUE(d.x >= -0.5f && d.x <= 0.5f && d.y >= 0.0f && d.y <= 0.1f && d.z >= -0.2f &&
                d.z <= 0.2f);
  }
  frames(10);  // time is up: back at rest on every tick while still switched on
  EXPECT_EQ(obj("j").transform().position(), (engine::Vec3{10, 0, 0}));
  EXPECT_FALSE(TaxiTestAccess::shake(j));
  j.ShakeCamera(0.0f);  // no time given: the original length
  EXPECT_FLOAT_EQ(j.timeOfShake, 0.3f);
  // A positive time replaces the length set in the scene.
  j.ShakeCamera(2.0f);
  EXPECT_FLOAT_EQ(j.timeOfShake, 2.0f);
}

}  // namespace
