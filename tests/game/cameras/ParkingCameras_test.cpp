// The camera switcher, the orbit camera, the camera collision and the
// parking follow camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/cameras/CameraCollision.h"
#include "game/cameras/CameraManager.h"
#include "game/cameras/CameraMove.h"
#include "game/cameras/SmoothFollow.h"

using engine::Vec3;

namespace {

// Each frame advances the clock by exactly 0.02 s, so waits can be written as frame counts: 0.3 s
// is 15 frames. The preferences live in memory, so nothing a test stores reaches the disk.
struct Rig : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:"}};
  engine::Log::Capture log;
  Rig() {
    engine::Log::setQuiet(true);
    rt.service<engine::PhysicsWorld>();
  }
  engine::SceneObject& make(const char* name, const char* tag = nullptr) {
    auto& o = rt.scene().createObject(name);
    if (tag) o.setTag(tag);
    return o;
  }
  engine::Camera& camera(const char* name, const char* tag) {
    return make(name, tag).addComponent<engine::Camera>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  // Rounds to the nearest frame, because the division can land just under a whole number and a
  // plain cast would then drop a frame.
  void seconds(double s) { frames(static_cast<int>(std::lround(s / 0.02))); }
};

// Returns the index of the one enabled camera, -1 when none is enabled and -2 when several are.
// One comparison with the expected slot therefore also proves that the other cameras are off.
// Empty slots are passed over.
int enabledSlot(const CameraManager& m) {
  int found = -1;
  for (size_t i = 0; i < m.Cams.size(); ++i)
    if (m.Cams[i] && m.Cams[i]->enabled()) {
      if (found >= 0) return -2;  // more than one
      found = static_cast<int>(i);
    }
  return found;
}

TEST_F(Rig, CameraManagerFillsSlotsByTagAndCyclesThroughAllFive) {
  camera("main", "MainCamera");
  const char* tags[] = {"Camera1", "Camera2", "Camera3", "Camera4"};
  for (const char* t : tags) camera(t, t);
  auto& m = make("mgr").addComponent<CameraManager>();
  // Two frames are 0.04 s, enough for the main camera's slot but well short of the 0.3 s wait for
  // the others.
  frames(2);
  EXPECT_EQ(m.Cams.size(), CameraManager::kSlots);
  EXPECT_TRUE(m.Cams[0]);
  EXPECT_FALSE(m.Cams[1]) << "vehicle cameras are looked up only after 0.3 s";
  seconds(0.3);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(m.Cams[i]) << i;
  EXPECT_EQ(enabledSlot(m), 0);
  // Five steps come back to slot 0, and the sixth shows that the cycle starts over.
  const int expected[] = {1, 2, 3, 4, 0, 1};
  for (int e : expected) {
    m.NextCam();
    EXPECT_EQ(m.CameraID, e);
    EXPECT_EQ(enabledSlot(m), e);
  }
  EXPECT_FALSE(log.contains("Please"));
}

TEST_F(Rig, CameraManagerLogsEachMissingCameraAndSkipsItsSlot) {
  // Only slot 2 can be filled, so the four other lookups must each report a miss.
  camera("c2", "Camera2");
  auto& m = make("mgr").addComponent<CameraManager>();
  // 20 frames run here, so a count of 1 below also shows that a miss is not reported again on each
  // frame.
  seconds(0.4);
  for (const char* line :
       {"Please drag ManCamera prefab to scene", "Please add dashboard camera to car",
        "Please add front view camera to car", "Please add orbit view camera to car"})
    EXPECT_EQ(log.count(line), 1) << line;
  EXPECT_FALSE(log.contains("Please add top view camera to car"));
  // The step passes the empty slot 1 and lands on 2.
  m.NextCam();
  EXPECT_EQ(m.CameraID, 2);
  EXPECT_EQ(enabledSlot(m), 2);
  // Slots 3, 4, 0 and 1 are all empty, so the search comes round to 2 again.
  m.NextCam();
  EXPECT_EQ(m.CameraID, 2) << "the only filled slot stays shown";
}

// Members are built in the order they are declared, after the base: the runtime must exist before
// the objects, and cam before move. The player and the garage target stand 20 apart on opposite
// sides of the origin.
struct OrbitRig : Rig {
  engine::SceneObject& player = make("player", "Player");
  engine::SceneObject& garageTarget = make("display");
  engine::SceneObject& cam = make("cam");
  CameraMove& move = cam.addComponent<CameraMove>();
  OrbitRig() {
    cam.addComponent<engine::Camera>();
    move.canDrag = true;
    player.transform().setPosition({10, 0, 0});
    garageTarget.transform().setPosition({-10, 0, 0});
  }
};

TEST_F(OrbitRig, LevelCameraTakesThePlayerAfterTheWaitAndBothJumpToYawMinus15) {
  // The yaw of 70 is far from -15, so the check on move.x can tell the angle read at the start
  // from the later jump.
  cam.transform().setEulerAngles({30, 70, 0});
  frames(2);
  EXPECT_NEAR(move.x, 70.0f, 0.01f);
  EXPECT_FALSE(move.target);
  // Together with the two frames above this makes 0.34 s, just past the wait.
  seconds(0.3);
  EXPECT_EQ(move.target.get(), &player.transform());
  EXPECT_FLOAT_EQ(move.x, -15.0f);
  frames(1);
  // Placed at once (cameraSpeed 5 clamps to 1): 1.5 from the target at pitch 30.
  EXPECT_NEAR(engine::distance(cam.transform().position(), player.transform().position()), 1.5f,
              1e-3f);
  EXPECT_NEAR(cam.transform().eulerAngles().x, 30.0f, 0.01f);
}

TEST_F(OrbitRig, GarageCameraKeepsItsSceneTarget) {
  move.isGarage = true;
  // The target is set before any frame runs, so the wait ends with a target already in place, and
  // it must not be replaced by the player.
  move.target = &garageTarget.transform();
  seconds(0.4);
  EXPECT_EQ(move.target.get(), &garageTarget.transform());
  EXPECT_FLOAT_EQ(move.x, -15.0f);
}

TEST_F(OrbitRig, PinchWithFixedSeparationStillZoomsByTheSeparationTrend) {
  // The wide limits keep clamping out of the sums: the distance stays between 10 and 12, far from
  // both ends.
  move.minDistance = 0.1f;
  move.maxDistance = 100.0f;
  move.distance = 10.0f;
  move.pinchSpeed = 1.0f;
  seconds(0.4);
  auto& s = engine::Input::get().scripted();
  s.touchBegin(0, {100, 100});
  s.touchBegin(1, {200, 100});
  // The touches begin in a frame of their own, so the moves that follow are measured from known
  // places.
  frames(1);
  // Both fingers slide up side by side, the second twice as far: the
  // separation stays 100 but the movement vectors differ by 10.
  s.touchMove(0, {100, 110});
  s.touchMove(1, {200, 120});
  frames(1);
  // First pinch frame: the separation (about 100.5) beats lastDist 0, so out.
  EXPECT_NEAR(move.distance, 11.0f, 0.01f);
  s.touchMove(0, {100, 120});
  s.touchMove(1, {200, 140});
  frames(1);
  // Separation now 101.98 > 100.5: out again by 10 * 1 / 10.
  EXPECT_NEAR(move.distance, 12.0f, 0.01f);
  // Now the first finger moves 20 and the second 10. The movement vectors still differ by 10, so
  // the step is again 1, but the vertical gap falls from 20 to 10, which reverses the direction.
  s.touchMove(0, {100, 140});
  s.touchMove(1, {200, 150});
  frames(1);
  // Separation shrank to 100.5: in.
  EXPECT_NEAR(move.distance, 11.0f, 0.01f);
}

// One full turn is added or taken off before the limits apply: -400 + 360 = -40 and 430 - 360 = 70
// both lie in range, while 5 needs no turn and is raised to the lower limit of 10.
TEST_F(OrbitRig, ClampAngleWrapsOnceThenLimits) {
  EXPECT_FLOAT_EQ(CameraMove::ClampAngle(-400.0f, -90.0f, 90.0f), -40.0f);
  EXPECT_FLOAT_EQ(CameraMove::ClampAngle(430.0f, 10.0f, 80.0f), 70.0f);
  EXPECT_FLOAT_EQ(CameraMove::ClampAngle(5.0f, 10.0f, 80.0f), 10.0f);
}

// With no wall the camera moves out from its starting 3 to 4. A wall at 2 stops it at 87 % of the
// hit distance, 1.74. A wall at 0.5 would give 0.435, so the lower limit of 1 holds instead.
TEST_F(Rig, CameraCollisionSettlesAtTheFreeDistanceOrShortOfTheObstacle) {
  struct Case {
    float wallAt;  // distance of a wall behind the pivot; 0: none
    float expected;
  } cases[] = {{0.0f, 4.0f}, {2.0f, 2.0f * 0.87f}, {0.5f, 1.0f}};
  for (const Case& c : cases) {
    // Clears the previous pivot and wall, which would otherwise still block the camera in the next
    // case.
    rt.scene().destroyAll();
    auto& pivot = make("pivot");
    auto& camObj = make("cam");
    camObj.transform().setParent(&pivot.transform(), false);
    // The position must be set before the component is added: distance and dollyDir are taken from
    // it at once, as the checks before the first frame show.
    camObj.transform().setLocalPosition({0, 0, -3});
    auto& cc = camObj.addComponent<CameraCollision>();
    EXPECT_FLOAT_EQ(cc.distance, 3.0f);
    EXPECT_EQ(cc.dollyDir, Vec3(0, 0, -1));
    if (c.wallAt > 0.0f) {
      auto& wall = make("wall");
      // The box is 0.1 thick, so shifting its centre by half of that puts the near face exactly at
      // wallAt: for 2 the centre is at -2.05 and the face at -2.
      wall.transform().setPosition({0, 0, -c.wallAt - 0.05f});
      wall.addComponent<engine::BoxCollider>().size = {10, 10, 0.1f};
    }
    // Four seconds give the smoothed movement time to come within 0.01 of its goal.
    frames(200);
    EXPECT_NEAR(-camObj.transform().localPosition().z, c.expected, 0.01f) << c.wallAt;
  }
}

// Gravity is off so that the car neither falls nor gains speed by itself; its velocity is then
// what the test sets. The references depend on declaration order: car before body, camObj before
// cam and follow.
struct FollowRig : Rig {
  engine::SceneObject& car = make("car", "Player");
  engine::Rigidbody& body = car.addComponent<engine::Rigidbody>();
  engine::SceneObject& camObj = make("cam", "MainCamera");
  engine::Camera& cam = camObj.addComponent<engine::Camera>();
  SmoothFollow& follow = camObj.addComponent<SmoothFollow>();
  FollowRig() {
    body.useGravity = false;
    car.addComponent<engine::BoxCollider>();
    follow.target = &car.transform();
  }
};

// The damping does not grow in proportion to speed: 10 is half of 20 but already gives 2.25 of the
// 3.0.
TEST_F(FollowRig, HeadingDampingFollowsSpeedAndIsZeroAtRest) {
  struct Case {
    float speed;
    float damping;
  } cases[] = {{0.0f, 0.0f}, {10.0f, 2.25f}, {20.0f, 3.0f}};
  frames(2);
  for (const Case& c : cases) {
    body.setVelocity({c.speed, 0, 0});
    frames(1);
    EXPECT_NEAR(follow.rotationDamping, c.damping, 1e-3f) << c.speed;
  }
}

TEST_F(FollowRig, AtRestTheCameraKeepsItsHeadingWhileTheCarTurns) {
  frames(2);
  // Two seconds let the camera settle, so the heading noted next is a resting one.
  frames(100);
  const float before = camObj.transform().eulerAngles().y;
  car.transform().setEulerAngles({0, 90, 0});
  body.setVelocity({});
  frames(50);
  // Compares through deltaAngle because headings wrap: 359 and 1 are 2 degrees apart, not 358.
  EXPECT_NEAR(engine::mathf::deltaAngle(before, camObj.transform().eulerAngles().y), 0.0f, 0.5f);
  // Behind the look point at the wanted distance, eased up to the height.
  Vec3 p = camObj.transform().position();
  EXPECT_NEAR(std::hypot(p.x, p.z), 10.0f, 0.05f);
  EXPECT_NEAR(p.y, 5.0f, 0.05f);
}

// The width follows from the stored height at 16:9, rounded: 506 * 16 / 9 = 899.6 gives 900. A
// stored 800 leaves the window as it was, just like 0.
TEST_F(Rig, StoredResolutionIsAppliedWithAWideAspectAndZeroChangesNothing) {
  struct Case {
    int32_t stored;
    int width, height;
    bool aspectSet;
  } cases[] = {{0, 640, 480, false},
               {720, 1280, 720, true},
               {1080, 1920, 1080, true},
               {506, 900, 506, true},
               {800, 640, 480, false}};
  for (const Case& c : cases) {
    rt.scene().destroyAll();
    // The window outlives the scene, so each case must put its size back before the stored one is
    // applied.
    engine::Window::get().setResolution(640, 480, false);
    engine::Prefs::setInt("Resolution", c.stored);
    auto& camObj = make("cam");
    auto& cam = camObj.addComponent<engine::Camera>();
    cam.rect = {0, 0, 0.5f, 1};  // an aspect the viewport alone would give: 0.667
    camObj.addComponent<SmoothFollow>();
    frames(2);
    EXPECT_EQ(engine::Window::get().width(), c.width) << c.stored;
    EXPECT_EQ(engine::Window::get().height(), c.height) << c.stored;
    // The tight tolerance matters for 506: the window's own ratio, 900 / 506 = 1.7787, would fail,
    // so the aspect must be set to 16:9 itself.
    if (c.aspectSet)
      EXPECT_NEAR(cam.aspect(), 1.7777778f, 1e-5f) << c.stored;
    else
      EXPECT_NEAR(cam.aspect(), 0.5f * 640.0f / 480.0f, 1e-3f) << c.stored;
  }
}

TEST_F(Rig, FollowCameraWithoutATargetRigidBodyNeverMoves) {
  auto& car = make("car");
  auto& camObj = make("cam");
  camObj.addComponent<engine::Camera>();
  auto& follow = camObj.addComponent<SmoothFollow>();
  follow.target = &car.transform();
  camObj.transform().setPosition({1, 2, 3});
  car.transform().setPosition({50, 0, 0});
  frames(30);
  // Compared exactly, since even one eased step towards a car 50 away would change the position.
  EXPECT_EQ(camObj.transform().position(), Vec3(1, 2, 3));
}

}  // namespace
