// The city's people as the game loads them: pedestrians stride, waiting
// passengers wave now and then, knocked-down bodies end up lying flat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/state/SharedState.h"
#include "tests/support/DrawnFrames.h"
#include "tests/support/SourcePath.h"

using engine::Vec3;

namespace {

// Runs a headless runtime with its data in memory and a fixed step of 0.02 seconds, so a test's
// timing does not depend on the machine.
struct People : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .contentDir = test::contentDir(), .dataDir = ":memory:"}};
  // Every frame drawn, as a player sees the limbs.
  test::DrawnFrames& drawn = rt.service<test::DrawnFrames>();

  // Wraps the given object text in a one-object scene. Shared state is reset first, so that
  // nothing an earlier test left there affects this one.
  void load(const std::string& object) {
    resetSharedStateForTests();
    rt.service<engine::PhysicsWorld>();
    rt.scenes().setContentDir(test::contentDir());
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), R"({"name": "People", "objects": [)" + object + "]}",
                                            "people.json", error))
        << error;
  }
  // Adding a half rounds to the nearest frame, since a quotient just under a whole number would
  // otherwise lose one: 0.3 seconds is 15 frames.
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) rt.frame();
  }
  engine::Transform& part(const char* name) {
    engine::SceneObject* o = rt.scene().findByName(name);
    EXPECT_NE(o, nullptr) << name;
    return o->transform();
  }
};

}  // namespace

TEST_F(People, APedestrianSwingsItsLegsAndArmsInOppositionAsItWalks) {
  load(R"({"template": "templates/pedestrian.json", "id": "ped", "position": [0, 0, 0]})");
  seconds(0.3f);  // about a quarter stride in
  float legL = part("LegL").localEulerAngles().x, legR = part("LegR").localEulerAngles().x;
  // Maps angles above 180 to negative ones, so a swing of -20 degrees read as 340 compares as -20.
  auto signedAngle = [](float a) { return a > 180 ? a - 360 : a; };
  legL = signedAngle(legL);
  legR = signedAngle(legR);
  EXPECT_LT(legL, -10.0f);  // forward
  EXPECT_GT(legR, 10.0f);   // back
  // Each arm swings against the leg on its own side: the left leg is forward here, so the left arm
  // is back.
  EXPECT_GT(signedAngle(part("ArmL").localEulerAngles().x), 5.0f);
  EXPECT_LT(signedAngle(part("ArmR").localEulerAngles().x), -5.0f);
}

TEST_F(People, AWaitingPassengerStandsThenRaisesAHandToWave) {
  load(R"({"id": "wait", "name": "WaitingPassenger", "components": [{"type": "Animator", "controller": "animators/waiting.json"}],
    "children": [{"id": "f", "name": "Figure", "children": [{"id": "t", "name": "Torso", "position": [0, 0.92, 0], "children": [
      {"id": "arm", "name": "ArmR", "position": [0.25, 0.54, 0], "children": [{"id": "hand", "name": "Hand", "position": [0, -0.63, 0]}]},
      {"id": "head", "name": "Head", "position": [0, 0.6, 0]}]}]}]})");
  // At rest the shoulder is at 0.92 + 0.54 = 1.46 and the hand 0.63 below it, at 0.83, under the
  // limit of 1.0.
  seconds(2.0f);
  EXPECT_LT(part("Hand").position().y, 1.0f);  // idle: hanging by the side
  seconds(2.6f);                               // into the wave
  // The head is placed at 1.52, above the shoulder, so the hand passes only if the arm is raised
  // beyond level.
  EXPECT_GT(part("Hand").position().y, part("Head").position().y);
}

TEST_F(People, AKnockedDownBodyFallsForwardAndLiesFlat) {
  load(R"({"template": "templates/lying_body.json", "id": "body", "position": [0, 0, 0]})");
  // Checked before any frame has run: the body starts upright, so the low head afterwards comes
  // from the fall.
  EXPECT_GT(part("Head").position().y, 1.3f);
  seconds(1.0f);
  EXPECT_LT(part("Head").position().y, 0.4f);
  // The body is placed at the origin without a rotation, so forward is +z, and a head this far out
  // means it lies stretched rather than crumpled on the spot.
  EXPECT_GT(part("Head").position().z, 1.2f);  // fell forward
}
