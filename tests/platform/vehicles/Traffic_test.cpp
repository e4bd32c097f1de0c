// Traffic cars and pedestrians on a small road network loaded from a scene file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/Pedestrians.h"
#include "platform/vehicles/RoadNetwork.h"

using engine::Vec3;
using platform::AIVehicle;

namespace {

// A T: a long road west-east (0 - 1 - 2) and a branch north from the middle (1 - 3).
constexpr const char* kScene = R"({
  "name": "Roads",
  "objects": [
    {"id": "ground", "name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
    {"id": "roads", "name": "Roads", "components": [{"type": "RoadNetwork", "laneOffset": 2.0,
      "nodes": [[-100, 0, 0], [0, 0, 0], [100, 0, 0], [0, 0, 100]],
      "links": [{"a": 0, "b": 1}, {"a": 1, "b": 2}, {"a": 1, "b": 3}]}]},
    {"id": "car", "name": "Car", "tag": "Vehicle", "position": [-80, 0, -2],
     "components": [
       {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
       {"type": "BoxCollider", "size": [1.8, 1.2, 4.2], "center": [0, 0.9, 0]},
       {"type": "AIVehicle", "trafficStatus": 2, "cruiseSpeed": 9, "startLane": 0, "startAlong": 20}]},
    {"id": "blocker", "name": "ParkedCar", "position": [-40, 0, -2],
     "components": [{"type": "AIVehicle", "trafficStatus": 0}]},
    {"id": "walker", "name": "Walker", "position": [10, 0, 10],
     "components": [
       {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
       {"type": "Rigidbody", "mass": 70},
       {"type": "PedestrianWalker", "speed": 1.5,
        "points": [[10, 0, 10], [20, 0, 10], [20, 0, 20], [10, 0, 20]], "next": 1}]}
  ]
})";

struct Roads : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .seed = 3}};
  AIVehicle* car = nullptr;
  engine::SceneObject* blocker = nullptr;

  void SetUp() override {
    rt.service<engine::PhysicsWorld>();
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), kScene, "roads.json", error)) << error;
    car = rt.scene().findByName("Car")->getComponent<AIVehicle>();
    blocker = rt.scene().findByName("ParkedCar");
    ASSERT_NE(car, nullptr);
  }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / 0.02f); ++i) rt.frame();
  }
  Vec3 carPos() const { return car->transform().position(); }
};

}  // namespace

TEST_F(Roads, NetworkComesFromTheSceneFile) {
  auto* net = platform::RoadNetwork::find();
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->graph().nodeCount(), 4u);
  EXPECT_EQ(net->graph().laneCount(), 6u);
  EXPECT_FLOAT_EQ(net->graph().laneOffset, 2.0f);
}

TEST_F(Roads, StopsBehindWhatStandsInItsLaneAndGoesOnWhenItLeaves) {
  seconds(12.0f);
  // Queued behind the parked car, on the right lane (z = -2 heading east).
  EXPECT_LT(car->currentSpeed(), 0.1f);
  float gap = blocker->transform().position().x - carPos().x;
  EXPECT_GT(gap, 6.0f);
  EXPECT_LT(gap, 9.0f);
  EXPECT_NEAR(carPos().z, -2.0f, 0.05f);
  EXPECT_GT(car->waitedSeconds(), 1.0f);
  blocker->setActive(false);
  seconds(3.0f);
  EXPECT_GT(car->currentSpeed(), 5.0f);
  EXPECT_GT(carPos().x, -40.0f);
}

// The registry's grid is kept between steps while nothing changes cell:
// moves within a cell, across one, far off, and back must all be seen.
TEST_F(Roads, TheRegistryFindsWhatMovedWithinOrAcrossCells) {
  seconds(0.1f);
  auto& reg = platform::TrafficRegistry::get();
  const Vec3 moves[] = {{-40, 0, -2}, {-39.5f, 0, -2}, {-31, 0, -2}, {150, 0, 150}, {-40, 0, -2}};
  Vec3 before = blocker->transform().position();
  for (Vec3 to : moves) {
    blocker->transform().setPosition(to);
    rt.frame();
    auto seen = [&](Vec3 at) {
      const platform::TrafficRegistry::Entry* hit = nullptr;
      reg.forEachNear(at, 2.0f, [&](const auto& e) {
        if (e.owner == blocker->getComponent<AIVehicle>() && engine::distance(e.position, at) < 2.0f) hit = &e;
      });
      return hit;
    };
    const auto* hit = seen(to);
    ASSERT_NE(hit, nullptr) << to.x << ", " << to.z;
    EXPECT_EQ(hit->position.x, to.x);
    if (engine::distance(before, to) > 4.0f) {
      EXPECT_EQ(seen(before), nullptr) << before.x << ", " << before.z;
    }
    before = to;
  }
}

// The gap query walks a laid path's legs from part way along one, passing
// over a leg of no length, and looks no farther than the leg that uses up
// its reach. The parked car stands at x = -40 in the east lane (z = -2).
TEST_F(Roads, TheGapAlongAPathIsMeasuredFromPartWayAlongItsFirstLeg) {
  rt.frame();
  std::vector<Vec3> points{{-60, 0, -2}, {-50, 0, -2}, {-50, 0, -2}, {-45, 0, -2}, {-35, 0, -2}};
  platform::GapPath east;
  east.lay(points);
  std::vector<Vec3> other{{-60, 0, 2}, {-30, 0, 2}};
  platform::GapPath oncoming;
  oncoming.lay(other);
  const void* parked = blocker->getComponent<AIVehicle>();
  struct Case {
    const platform::GapPath* path;
    size_t from;
    float t, reach, gap;
  } cases[] = {
      {&east, 0, 0.0f, 50.0f, 20.0f},  // from the first point
      {&east, 0, 0.5f, 50.0f, 15.0f},  // half way along the first leg
      {&east, 1, 0.0f, 50.0f, 10.0f},  // from the leg of no length
      {&east, 0, 0.0f, 19.0f, 20.0f},  // reach used up on the leg that holds it
      {&east, 0, 0.0f, 10.0f, 1e9f},   // used up one leg before it
      {&oncoming, 0, 0.0f, 50.0f, 1e9f},  // four metres to the side
  };
  for (const Case& c : cases) {
    const void* who = nullptr;
    float gap = platform::gapAlongPath(*c.path, c.from, c.t, c.reach, car, {}, &who);
    EXPECT_NEAR(gap, c.gap, 1e-3f) << "from " << c.from << " t " << c.t << " reach " << c.reach;
    EXPECT_EQ(who, gap < 1e8f ? parked : nullptr);
  }
}

TEST_F(Roads, AtTheJunctionItTurnsOrGoesOnButNeverTurnsBack) {
  blocker->setActive(false);
  seconds(16.0f);  // about 140 m: through the junction at x = 0
  Vec3 p = carPos();
  bool east = p.x > 20.0f && std::fabs(p.z + 2.0f) < 0.3f;
  bool north = p.z > 20.0f && std::fabs(p.x - 2.0f) < 0.3f;
  EXPECT_TRUE(east || north) << p.x << ", " << p.z;
  // Heading along its lane.
  Vec3 f = car->transform().forward();
  EXPECT_GT(east ? f.x : f.z, 0.95f);
}

TEST_F(Roads, PedestriansWalkTheirLoopAndStandStillWhileKnockedDown) {
  auto* walker = rt.scene().findByName("Walker");
  auto* legs = walker->getComponent<platform::PedestrianWalker>();
  seconds(5.0f);
  Vec3 p = walker->transform().position();
  EXPECT_GT(p.x, 15.0f);  // 7.5 m along the first side
  EXPECT_NEAR(p.z, 10.0f, 0.2f);
  seconds(5.0f);
  EXPECT_EQ(legs->next, 2);  // rounded the first corner, heading for the second
  walker->getComponent<engine::Rigidbody>()->setKinematic(true);
  Vec3 down = walker->transform().position();
  seconds(2.0f);
  EXPECT_LT(engine::distance(walker->transform().position(), down), 0.01f);
}

namespace {

// One straight road (0 - 1 - 2) and the player's car standing in the east
// lane just past the middle junction, where a car coming from the west only
// sees it once it has planned past the junction.
constexpr const char* kStraight = R"({
  "name": "Straight",
  "objects": [
    {"id": "ground", "name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
    {"id": "roads", "name": "Roads", "components": [{"type": "RoadNetwork", "laneOffset": 2.0,
      "nodes": [[-100, 0, 0], [0, 0, 0], [100, 0, 0]], "links": [{"a": 0, "b": 1}, {"a": 1, "b": 2}]}]},
    {"id": "car", "name": "Car", "tag": "Vehicle", "position": [-80, 0, -2],
     "components": [
       {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
       {"type": "BoxCollider", "size": [1.8, 1.2, 4.2], "center": [0, 0.9, 0]},
       {"type": "AIVehicle", "trafficStatus": 2, "cruiseSpeed": 9, "startLane": 0, "startAlong": 20}]},
    {"id": "taxi", "name": "Taxi", "tag": "Player", "position": [14, 0.05, -2], "rotation": [0, 90, 0],
     "components": [
       {"type": "Rigidbody", "mass": 1200},
       {"type": "BoxCollider", "size": [1.8, 0.9, 4.3], "center": [0, 0.5, 0]},
       {"type": "AIVehicle", "trafficStatus": 3}]}
  ]
})";

struct StandingTaxi : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .seed = 3}};
  AIVehicle* car = nullptr;
  engine::SceneObject* taxi = nullptr;
  engine::Vec3 taxiStart;
  float closest = 1e9f;
  float taxiMoved = 0.0f;

  void SetUp() override {
    rt.service<engine::PhysicsWorld>();
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), kStraight, "straight.json", error)) << error;
    car = rt.scene().findByName("Car")->getComponent<AIVehicle>();
    taxi = rt.scene().findByName("Taxi");
    seconds(0.5f);
    taxiStart = taxi->transform().position();
  }
  // Steps and keeps the closest the car came to the taxi while behind it in
  // its lane, and how far the taxi was pushed.
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / 0.02f); ++i) {
      rt.frame();
      Vec3 c = car->transform().position(), t = taxi->transform().position();
      if (std::fabs(c.z - t.z) < 1.0f && c.x < t.x) closest = std::min(closest, t.x - c.x);
      if (taxiStart.x != 0) taxiMoved = std::max(taxiMoved, engine::distance(t, taxiStart));
    }
  }
};

}  // namespace

TEST_F(StandingTaxi, TrafficBrakesBehindItThenGoesRoundThroughTheClearOncomingLane) {
  for (int i = 0; i < 20 && car->currentSpeed() > 0.02f; ++i) seconds(1.0f);
  // Stopped behind the taxi without touching it.
  EXPECT_LT(car->currentSpeed(), 0.1f);
  EXPECT_GT(closest, 5.5f);
  EXPECT_LT(taxiMoved, 0.05f);
  EXPECT_NEAR(car->transform().position().z, -2.0f, 0.05f);
  // Kept waiting, it passes on the left and goes back to its lane.
  seconds(12.0f);
  Vec3 c = car->transform().position();
  EXPECT_GT(c.x, taxi->transform().position().x + 10.0f);
  EXPECT_NEAR(c.z, -2.0f, 0.05f);
  EXPECT_GT(closest, 5.5f);
  EXPECT_LT(taxiMoved, 0.05f);
}
