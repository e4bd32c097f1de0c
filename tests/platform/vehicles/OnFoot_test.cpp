// The vehicle package's on-foot character, traffic-status transitions, the
// arcade car and the bike, on flat ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/ArcadeCar.h"
#include "platform/vehicles/Bike.h"
#include "platform/vehicles/ThirdPersonCharacter.h"
#include "platform/vehicles/VehicleControl.h"
#include "tests/support/SourcePath.h"

using engine::Vec3;

namespace {

// The ground box is 1 m thick and centred at y = -0.5, so its top is y = 0 and everything starts
// 0.05 above it. Walker, car, bike and toy stand at least 40 m apart, which keeps one test's
// vehicle from running into another. The view has no rotation and sits 5 m behind the walker, so
// it looks along +z.
constexpr const char* kScene = R"({"name": "Flat", "objects": [
  {"id": "ground", "name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
  {"id": "walker", "name": "Walker", "position": [0, 0.05, 0], "components": [
    {"type": "Rigidbody", "mass": 70}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
    {"type": "Animator", "controller": "animators/walker.json"},
    {"type": "ThirdPersonCharacter"}, {"type": "ThirdPersonUserControl", "cameraTransform": "@view"}, {"type": "NavMeshObstacle"}]},
  {"id": "view", "name": "View", "position": [0, 2, -5]},
  {"template": "templates/city_car0.json", "id": "car", "position": [40, 0.05, 0]},
  {"template": "templates/bike.json", "id": "bike", "position": [-40, 0.05, 0]},
  {"id": "toy", "name": "Toy", "position": [0, 0.05, 60], "components": [
    {"type": "Rigidbody", "mass": 20}, {"type": "BoxCollider", "size": [0.6, 0.3, 0.9], "center": [0, 0.2, 0]},
    {"type": "ArcadeCar"}]}
]})";

struct Flat : ::testing::Test {
  engine::Runtime rt{{.headless = true,
                      .fixedFrameTime = 0.02,
                      .contentDir = test::contentDir(),
                      .dataDir = ":memory:"}};
  void SetUp() override {
    // Asked for before the scene loads, so that physics is there when the bodies and colliders are
    // created.
    rt.service<engine::PhysicsWorld>();
    rt.scenes().setContentDir(test::contentDir());
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), kScene, "flat.json", error)) << error;
    // Lets everything drop the last 0.05 m and settle, so the tests start from rest.
    seconds(0.5f);
  }
  void seconds(float s) {
    // Rounds before the cast: a quotient a hair under a whole number, say 24.999, would otherwise
    // lose a frame.
    for (int i = 0; i < static_cast<int>(std::lround(s / 0.02f)); ++i) rt.frame();
  }
  engine::ScriptedInputSource& in() { return engine::Input::get().scripted(); }
  // Considers top-level objects only, so a child that shares the name is passed over. A name with
  // no match throws, which fails the test instead of returning a bad reference.
  engine::SceneObject& named(const char* n) {
    for (auto* o : rt.scene().objects())
      if (o->name() == n && !o->transform().parent()) return *o;
    throw std::runtime_error(n);
  }
};

}  // namespace

TEST_F(Flat, TheWalkerWalksRunsAndTurnsTowardWhereItGoesRelativeToTheView) {
  auto* motor = rt.scene().findComponent<platform::ThirdPersonCharacter>();
  engine::Transform& t = motor->transform();
  in().setAxis("Horizontal", 1.0f);  // the view looks along +z: right is +x
  seconds(1.5f);
  // Full sideways input gives only half the forward amount; holding shift is what raises it to 1.
  EXPECT_NEAR(motor->forwardAmount(), 0.5f, 0.01f) << "walking";
  EXPECT_NEAR(engine::dot(t.forward(), Vec3{1, 0, 0}), 1.0f, 0.01f) << "faces where it walks";
  float x = t.position().x;
  in().press("left shift");
  seconds(1.0f);
  EXPECT_NEAR(motor->forwardAmount(), 1.0f, 0.01f) << "running";
  EXPECT_GT(t.position().x - x, 4.0f);
  in().release("left shift");
  in().clearAxis("Horizontal");
  seconds(1.0f);
  // Compared exactly: after a second without input the amount must have reached zero, not just be
  // fading toward it.
  EXPECT_EQ(motor->forwardAmount(), 0.0f);
  EXPECT_NEAR(t.up().y, 1.0f, 1e-3f) << "stays upright";
}

TEST_F(Flat, TrafficStatusDecidesWhoDrivesTheCarAndWhetherItsEngineRuns) {
  auto& car = named("CityCar");
  auto* ai = car.getComponent<platform::AIVehicle>();
  auto* vc = car.getComponent<VehicleControl>();
  auto* rb = car.getComponent<engine::Rigidbody>();
  engine::AudioSource* engineSound = vc->carSounds.IdleEngine.get();
  ASSERT_TRUE(engineSound);
  // The order of the rows matters, since each starts from the state the last one left. The player
  // takes over once from an empty car and once from traffic, and the engine must stop again after
  // having run. Only the traffic driver makes the body kinematic, and only the player gets
  // control.
  struct Step {
    int32_t status;
    bool control, kinematic, engineOn;
  } steps[] = {{platform::kTrafficEmptyEngineOff, false, false, false},
               {platform::kTrafficPlayer, true, false, true},
               {platform::kTrafficAI, false, true, true},
               {platform::kTrafficPlayer, true, false, true},
               {platform::kTrafficEmptyEngineOn, false, false, true},
               {platform::kTrafficEmptyEngineOff, false, false, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.status);
    ai->trafficStatus = s.status;
    // The status is a plain field, so its effect shows once frames have run; 0.1 s is five of
    // them.
    seconds(0.1f);
    EXPECT_EQ(vc->activeControl, s.control);
    EXPECT_EQ(rb->isKinematic, s.kinematic);
    EXPECT_EQ(engineSound->enabled(), s.engineOn);
  }
  // Parked, the throttle moves nothing.
  Vec3 at = car.transform().position();
  // The last row left the car empty with its engine off, so this key press has no driver to act
  // for.
  in().press("up");
  seconds(1.0f);
  in().release("up");
  EXPECT_LT(engine::distance(at, car.transform().position()), 0.05f);
}

TEST_F(Flat, TheArcadeCarFollowsItsControlVector) {
  auto* toy = rt.scene().findComponent<platform::ArcadeCar>();
  // The second component drives and the first steers: {0, 1} must take the toy from z = 60 past 65
  // with almost no sideways drift.
  toy->controlInput = {0, 1};
  seconds(2.0f);
  EXPECT_GT(toy->transform().position().z, 65.0f);
  EXPECT_NEAR(toy->transform().position().x, 0.0f, 0.05f);
  toy->controlInput = {1, 1};
  seconds(0.5f);
  EXPECT_GT(toy->transform().position().x, 0.5f) << "turns right";
  toy->controlInput = {0, 0};
  seconds(6.0f);
  EXPECT_NEAR(toy->speed(), 0.0f, 0.05f) << "rolls to a stop";
}

TEST_F(Flat, TheBikeStaysUpLeansIntoTurnsAndStandsOnItsStandWhenParked) {
  auto& bike = named("Bike");
  auto* bc = bike.getComponent<platform::BikeControl>();
  // Hands the bike to the player before any key is pressed, since the keys are meant for its
  // driver.
  bike.getComponent<platform::AIVehicle>()->trafficStatus = platform::kTrafficPlayer;
  in().press("up");
  seconds(3.0f);
  EXPECT_GT(bc->speed(), 8.0f);
  in().press("right");
  seconds(1.0f);
  EXPECT_LT(bc->lean(), -15.0f) << "leans right (into the turn)";
  // 0.98 is the cosine of about 11.5 degrees, the most the body may tilt. The lean is therefore a
  // value of its own and cannot be read from the object's rotation.
  EXPECT_GT(bike.transform().up().y, 0.98f) << "the body itself stays up";
  in().release("right");
  in().release("up");
  // Takes off the speed built up before the bike is parked.
  in().press("down");
  seconds(3.0f);
  in().release("down");
  bike.getComponent<platform::AIVehicle>()->trafficStatus = platform::kTrafficEmptyEngineOff;
  seconds(1.0f);
  // Compared with the component's own setting, so choosing another stand angle does not break the
  // test.
  EXPECT_NEAR(bc->lean(), bc->standLean, 0.01f);
  EXPECT_GT(bike.transform().up().y, 0.98f);
}

TEST(OnFootObstacle, PedestriansStepRoundThePlayer) {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:"}};
  rt.service<engine::PhysicsWorld>();
  std::string error;
  // The player stands at the origin, right on the straight line from z = -6 to z = 6 that the
  // pedestrian is given. Its body is kinematic, so it cannot be shoved aside and the pedestrian
  // has to go round.
  ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), R"({"name": "Walk", "objects": [
    {"id": "ground", "name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
    {"id": "player", "name": "Player", "position": [0, 0.05, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "NavMeshObstacle"}]},
    {"id": "ped", "name": "Pedestrian", "position": [0, 0.1, -6], "components": [
      {"type": "Rigidbody", "useGravity": false, "freezeRotation": true},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.7, "center": [0, 1, 0]},
      {"type": "PedestrianWalker", "points": [[0, 0.1, 6], [0, 0.1, -6]]}]}]})",
                                          "walk.json", error))
      << error;
  engine::Transform& ped = rt.scene().findByName("Pedestrian")->transform();
  float closest = 1e9f;
  // 500 frames of 0.02 s make 10 s of walking.
  for (int i = 0; i < 500; ++i) {
    rt.frame();
    Vec3 d = ped.position();
    // With the player at the origin, the length of the pedestrian's own x and z is the distance
    // between them; height is left out.
    closest = std::min(closest, std::hypot(d.x, d.z));
  }
  // Needed beside the clearance check, which a pedestrian that stopped well short would also pass.
  EXPECT_GT(ped.position().z, 3.0f) << "it got past";
  // The two capsule radii add up to 0.6, so 0.8 between centres leaves a gap of at least 0.2.
  EXPECT_GT(closest, 0.8f) << "and kept clear";
}
