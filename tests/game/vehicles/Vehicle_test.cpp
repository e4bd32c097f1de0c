// The taxi as the city places it (its template), driven through the
// touch-input axes on flat ground.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/state/SharedState.h"
#include "game/vehicles/GearChange.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "platform/vehicles/CarLights.h"
#include "platform/vehicles/VehicleControl.h"
#include "tests/support/SourcePath.h"

using engine::Vec3;

namespace {

// The ground box is 1 thick and centred at y -0.5, so its top is the plane y = 0 and it reaches
// 200 m from the origin in x and z. The wall is 1 deep at z 120, so a car driving up +z from the
// origin meets its face at 119.5. It spans only x -10 to 10, which leaves room to pass beside it.
constexpr const char* kScene = R"({
  "name": "Drive",
  "objects": [
    {"id": "ground", "name": "Ground", "tag": "CityGround", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
    {"id": "wall", "name": "Wall", "position": [0, 1, 120],
     "components": [{"type": "BoxCollider", "size": [20, 2, 1]}]},
    {"id": "look", "name": "Look", "components": [{"type": "RenderSettings", "look": "Day"}]},
    {"template": "templates/taxi1.json", "id": "taxi", "position": [0, 0.05, 0]}
  ]
})";

// Gives each test a fresh headless runtime with one taxi at rest. car is borrowed from the scene,
// so it is valid only while rt holds that scene.
struct Drive : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .contentDir = test::contentDir(), .dataDir = ":memory:"}};
  VehicleControl* car = nullptr;

  // The shared game state is reset before anything loads, so flags raised by an earlier test do
  // not leak in. The content folder has to be set before the scene is read, because the taxi comes
  // from a template path.
  void SetUp() override {
    resetSharedStateForTests();
    rt.service<engine::PhysicsWorld>();
    rt.scenes().setContentDir(test::contentDir());
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), kScene, "drive.json", error)) << error;
    car = rt.scene().findComponent<VehicleControl>();
    ASSERT_NE(car, nullptr);
    seconds(1.0f);  // settle on the suspension
  }
  // Runs whole frames of 0.02 s and cuts off the remainder: 0.3 s is 15 frames, and anything under
  // 0.02 s runs none.
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / 0.02f); ++i) rt.frame();
  }
  engine::ScriptedInputSource& keys() { return engine::Input::get().scripted(); }
  Vec3 pos() const { return car->transform().position(); }
};

}  // namespace

TEST_F(Drive, AcceleratorDrivesForwardAndTheReverseGearBacksUp) {
  float z0 = pos().z;
  keys().press("up");
  seconds(3.0f);
  EXPECT_GT(pos().z - z0, 8.0f);
  EXPECT_GT(car->speed(), 4.0f);
  EXPECT_NEAR(pos().x, 0.0f, 0.5f);  // straight on
  // Reverse gear: the same pedal brakes, then backs up.
  GearChange::GearD = true;
  // Four seconds have to cover both braking from over 4 m/s and picking up more than 1 m/s
  // backwards. The key stays down until the negative throttle has been read.
  seconds(4.0f);
  EXPECT_LT(car->speed(), -1.0f);
  EXPECT_LT(car->throttleInput(), 0.0f);
  keys().release("up");
  GearChange::GearD = false;
}

// Both heading bounds are needed to tell right from left: a left turn of 30 degrees fails the
// lower one if it reads as -30 and the upper one if it reads as 330.
TEST_F(Drive, SteeringRightTurnsRight) {
  keys().press("up");
  seconds(1.5f);
  keys().press("right");
  seconds(1.5f);
  float heading = car->transform().eulerAngles().y;
  EXPECT_GT(heading, 20.0f);
  EXPECT_LT(heading, 180.0f);
  EXPECT_GT(pos().x, 1.0f);
}

// The crash outcome goes through the static crashRule, so the test stops at once if nothing has
// set it. Parking stands for the passenger being aboard.
TEST_F(Drive, HittingAWallWithAPassengerAboardEndsTheMission) {
  ASSERT_NE(VehicleControl::crashRule, nullptr);
  LevelMananger::Parking = true;
  keys().press("up");
  // The cap of 900 frames is 18 s of game time, so a car that never reaches the wall fails the
  // test instead of hanging it.
  for (int i = 0; i < 900 && !LevelMananger::CrashOver; ++i) rt.frame();
  EXPECT_TRUE(LevelMananger::CrashOver);
  // The wall's face is at 119.5 and the position is the car's own origin, so 110 leaves room for
  // the bonnet while ruling out a crash flagged early in the run.
  EXPECT_GT(pos().z, 110.0f);  // it got there
  ASSERT_TRUE(car->carSounds.crash);
  EXPECT_TRUE(car->carSounds.crash->isPlaying());
}

TEST_F(Drive, FlatOutReachesTopSpeedAndKeepsGoing) {
  // At x 50 the car passes clear of the wall, and from z -150 it has 350 m of ground ahead.
  car->rigidbody()->movePosition({50, 0.05f, -150});
  seconds(0.5f);
  float z0 = pos().z;
  keys().press("up");
  float previous = z0;
  // Checking every second catches a car that stops part-way, which the final distance alone would
  // not place in time.
  for (int second = 0; second < 10; ++second) {
    seconds(1.0f);
    EXPECT_GT(pos().z, previous + 1.0f) << "stalled in second " << second << " at " << car->speed() << " m/s";
    previous = pos().z;
  }
  EXPECT_GT(car->speed(), 0.8f * car->topSpeed);
  EXPECT_LT(car->speed(), car->topSpeed + 1.0f);
  EXPECT_GT(pos().z - z0, 150.0f);
}

TEST_F(Drive, TailLightsFlareWhileBrakingAndHeadlightsShineAtNight) {
  auto* lights = rt.scene().findComponent<platform::CarLights>();
  ASSERT_NE(lights, nullptr);
  ASSERT_TRUE(lights->headlights && lights->taillights);
  // Only the red channel of the emission is compared, which serves for the tail lights and
  // headlights alike.
  auto glow = [](engine::MeshRenderer* r) { return r->material().emission.r; };
  keys().press("up");
  seconds(2.0f);
  keys().release("up");
  rt.frame();
  EXPECT_FALSE(lights->braking());
  EXPECT_FALSE(lights->lit());
  // Both readings are baselines taken while rolling by day with no pedal down; the later checks
  // ask for more than twice these values.
  float cruising = glow(lights->taillights.get()), day = glow(lights->headlights.get());
  keys().press("down");
  // The brake lights are read while the key is still held and the car has had 15 frames to
  // respond.
  seconds(0.3f);
  EXPECT_TRUE(lights->braking());
  EXPECT_GT(glow(lights->taillights.get()), cruising * 2);
  keys().release("down");
  rt.scene().findComponent<engine::RenderSettings>()->setNight(true);
  rt.frame();
  EXPECT_TRUE(lights->lit());
  EXPECT_GT(glow(lights->headlights.get()), day * 2);
}

TEST_F(Drive, OffThePedalsTheCarSlowsAsARealOneAndStops) {
  keys().press("up");
  while (car->speed() < 12.0f && pos().z < 90.0f) seconds(0.1f);
  keys().release("up");
  // The loop above also ends at z 90, so this tells a car that reached 12 m/s from one that merely
  // ran out of road.
  ASSERT_GE(car->speed(), 12.0f);
  float from = pos().z;
  seconds(1.0f);
  EXPECT_LT(car->speed(), 10.5f);  // about 3 m/s² of engine braking at this speed
  seconds(14.0f);
  EXPECT_LT(car->speed(), 0.1f);
  // A steady 3 m/s² from 12 m/s would stop the car in 144 / 6 = 24 m, inside the 15 to 40 m
  // allowed below.
  float rolled = pos().z - from;
  EXPECT_GT(rolled, 15.0f);  // coasting, not braking
  EXPECT_LT(rolled, 40.0f);
}
