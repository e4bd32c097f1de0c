// The look-around camera, the orbit camera, the fixed-direction follower
// and the forest scatterer, on tiny scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/cameras/CAM.h"
#include "game/cameras/Followers.h"
#include "game/cameras/ForestMaker.h"
#include "game/cameras/Orbit.h"
#include "game/cameras/Scrollers.h"
#include "tests/support/SourcePath.h"

using engine::Quat;
using engine::Vec3;

namespace {

// Every frame lasts exactly 0.02 s, so 50 frames are one second and the numbers below do not
// depend on the machine. The fixed seed and in-memory data keep one test from affecting another.
struct LookRig : ::testing::Test {
  engine::Runtime rt{{.headless = true,
                      .fixedFrameTime = 0.02,
                      .contentDir = test::contentDir(),
                      .dataDir = ":memory:",
                      .seed = 7}};
  void load(const char* json) {
    // The physics world is requested before the scene loads, so it is there for the colliders and
    // for components that run on physics ticks.
    rt.service<engine::PhysicsWorld>();
    rt.scenes().setContentDir(test::contentDir());
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), json, "rig.json", error)) << error;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  engine::ScriptedInputSource& in() { return engine::Input::get().scripted(); }
};

// Yaw of a local rotation about the up axis, in degrees (-180, 180].
float yawOf(Quat q) {
  // Turns the forward axis and measures its heading in the ground plane, where 57.29578 is 180 /
  // pi. A forward vector along +z gives 0 and one along +x gives 90.
  Vec3 f = q * Vec3{0, 0, 1};
  return std::atan2(f.x, f.z) * 57.29578f;
}

}  // namespace

TEST(CAMClamp, WrapsByTheRemainderThenLimits) {
  // The remainder by 360 keeps its sign, and the limits come second: 400 becomes 40 and fits
  // within 60, -370 becomes -10, and 100 is unchanged by the remainder and is then cut to 60.
  struct Case {
    float angle, min, max, want;
  } cases[] = {{370, -360, 360, 10}, {-370, -360, 360, -10}, {400, -60, 60, 40},
               {100, -60, 60, 60},   {-100, -60, 60, -60},   {720, -360, 360, 0}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CAM::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
}

TEST_F(LookRig, CAMAveragesItsRecentSamplesAndGlidesBackWhenFire1IsReleased) {
  load(
      R"({"name": "Look", "objects": [{"id": "cam", "name": "Cam", "components": [{"type": "CAM", "axes": "MouseX"}]}]})");
  auto* cam = rt.scene().findComponent<CAM>();
  frames(1);
  // A steady drag: the applied yaw is the mean of the samples so far (the
  // first frame's 0 included), so it trails the raw angle.
  in().setAxis("Mouse X", 1.0f);
  frames(1);
  // One frame of full axis adds 15 degrees. The samples are then 0 and 15, mean 7.5; the next
  // frame makes them 0, 15 and 30, mean 15.
  EXPECT_FLOAT_EQ(cam->rotationX, 15.0f);
  EXPECT_FLOAT_EQ(cam->rotAverageX, 7.5f);
  frames(1);
  EXPECT_FLOAT_EQ(cam->rotationX, 30.0f);
  EXPECT_FLOAT_EQ(cam->rotAverageX, 15.0f);
  in().setAxis("Mouse X", 0.0f);
  // Thirty frames exceed the 19-sample history, so every older sample has been pushed out and the
  // mean equals the raw angle.
  frames(30);
  // No input: the full history (19 samples) holds one value, the view stays.
  EXPECT_EQ(cam->rotArrayX.size(), 19u);
  float held = cam->rotAverageX;
  frames(5);
  EXPECT_FLOAT_EQ(cam->rotAverageX, held);
  EXPECT_NEAR(yawOf(cam->transform().localRotation()), held, 0.01f);
  // Release Fire1: back to the start over 19 frames, not at once.
  in().mouseButton(0, true);
  // The button must be seen down for one frame before it goes up, because the reset is tied to the
  // release.
  frames(1);
  in().mouseButton(0, false);
  frames(1);
  // The raw angle drops to 0 at once, but 18 of the 19 samples still hold 30, so the mean is about
  // 28.4 in this frame.
  EXPECT_FLOAT_EQ(cam->rotationX, 0.0f);
  EXPECT_GT(cam->rotAverageX, 0.0f);
  // After 17 more frames one sample of 30 is left, a mean of about 1.6; the next frame pushes it
  // out and the mean reaches exactly 0.
  frames(17);
  EXPECT_GT(cam->rotAverageX, 0.0f);
  frames(1);
  EXPECT_FLOAT_EQ(cam->rotAverageX, 0.0f);
}

TEST_F(LookRig, CAMHoldsPitchAtItsLimitWhileTheRawAngleGrows) {
  load(
      R"({"name": "Look", "objects": [{"id": "cam", "name": "Cam", "components": [{"type": "CAM"}]}]})");
  auto* cam = rt.scene().findComponent<CAM>();
  frames(1);
  in().setAxis("Mouse Y", 1.0f);
  frames(30);
  // The limit applies to the averaged angle and not to the raw sum, which goes on growing during
  // the drag.
  EXPECT_GT(cam->rotationY, 400.0f);
  EXPECT_LE(cam->rotAverageY, 60.0f);
  in().setAxis("Mouse Y", 0.0f);
  frames(1);
}

// The wall stands between the target and the camera's resting place: it is 3 units behind the
// target and 0.2 thick, so its near face is 2.9 away, while the camera wants to be 6 away.
constexpr const char* kOrbitScene = R"({"name": "Orbit", "objects": [
  {"id": "target", "name": "Target", "position": [0, 1, 0]},
  {"id": "wall", "name": "Wall", "position": [0, 1, -3], "components": [{"type": "BoxCollider", "size": [10, 10, 0.2]}]},
  {"id": "cam", "name": "Cam", "components": [{"type": "Orbit", "target": "@target", "cameraDistance": 6}]}]})";

TEST_F(LookRig, OrbitEasesToItsDistanceSwaysWithinBoundsAndStopsAtObstaclesOnItsMask) {
  load(kOrbitScene);
  auto* orbit = rt.scene().findComponent<Orbit>();
  // Three seconds of game time let the distance ease in before it is measured.
  frames(150);
  // Default mask: the wall behind is not seen.
  auto from = [&] { return engine::distance(orbit->transform().position(), Vec3{0, 1, 0}); };
  EXPECT_NEAR(orbit->distance, 6.0f, 0.05f);
  EXPECT_NEAR(from(), 6.0f, 0.1f);
  for (int i = 0; i < 100; ++i) {
    rt.frame();
    // The smoothed angles swing around the set ones by at most half a degree in x and a quarter in
    // y; 0.02 is slack for the comparison. Roll has no set angle, so it is compared with zero.
    EXPECT_LE(std::fabs(orbit->xSmooth - orbit->x), 0.5f + 0.02f);
    EXPECT_LE(std::fabs(orbit->ySmooth - orbit->y), 0.25f + 0.02f);
    EXPECT_LE(std::fabs(orbit->zSmooth), 0.25f + 0.02f);
  }
  // On the wall's layer: the view stops in front of it.
  orbit->lineOfSightMask = 1;
  frames(5);
  // The expected 2.9 is the wall's distance of 3 less half its thickness. The wished-for distance
  // is still 6, but the obstacle now cuts it short.
  EXPECT_NEAR(from(), 2.9f, 0.15f);
}

TEST_F(LookRig, OrbitLookingFromBelowComesCloser) {
  load(kOrbitScene);
  auto* orbit = rt.scene().findComponent<Orbit>();
  frames(2);
  // A negative y puts the camera below the target, and at -30 the distance settles one unit
  // nearer, at 5 instead of 6.
  orbit->y = -30;
  frames(200);
  EXPECT_NEAR(orbit->distance, 5.0f, 0.05f);
  // Going to a positive angle also shows that the shorter distance is not kept: it eases back to 6
  // and no further.
  orbit->y = 40;
  frames(200);
  EXPECT_NEAR(orbit->distance, 6.0f, 0.05f) << "looking from above does not move it away";
}

TEST_F(LookRig, SFTrailsFromAFixedWorldDirection) {
  load(R"({"name": "SF", "objects": [
    {"id": "target", "name": "Target", "position": [3, 0, 4]},
    {"id": "cam", "name": "Cam", "components": [{"type": "SF", "target": "@target"}]}]})");
  auto* sf = rt.scene().findComponent<SF>();
  auto* target = rt.scene().findByName("Target");
  frames(100);
  // Turning the target half round must not move the follower. One that trailed behind the target's
  // own back would end up at z = 14 instead of -6.
  target->transform().setEulerAngles({0, 180, 0});
  frames(100);
  Vec3 p = sf->transform().position();
  EXPECT_NEAR(p.x, 3.0f, 1e-3f);
  EXPECT_NEAR(p.z, 4.0f - 10.0f, 1e-3f) << "still on the target's world -z side";
  // The target is at height 0, so the follower settles 5 above it and 10 behind it along world z.
  EXPECT_NEAR(p.y, 5.0f, 0.1f);
}

// The scrollers move their textures with the time since start: Parallax a
// UI image's sideways from `start`, NO a surface's and its bump map's
// downwards; SimpleRotation spins about the local z axis.
TEST_F(LookRig, ScrollersFollowTheTimeSinceStart) {
  load(R"({"name": "Scroll", "objects": [
    {"id": "ui", "name": "Band", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "Parallax", "speed": 0.5, "start": 0.25}]},
    {"id": "sea", "name": "Sea", "components": [{"type": "MeshRenderer", "mesh": "builtin/plane"},
      {"type": "NO", "scrollSpeed": 0.25}]},
    {"id": "lamp", "name": "Lamp", "components": [{"type": "SimpleRotation", "speed": 30}]}]})");
  frames(100);
  // The expected values use the engine's own clock, about 2 s after 100 frames, so they hold
  // whether or not the first frame counts toward it.
  const float t = engine::Time::time();
  EXPECT_NEAR(rt.scene().findComponent<engine::Image>()->material().mainTextureOffset().x,
              0.25f + 0.5f * t, 1e-4f);
  engine::Material& sea = rt.scene().findComponent<engine::MeshRenderer>()->material();
  // NO runs on physics ticks, so it may trail the frame's time by a step.
  EXPECT_NEAR(sea.mainTextureOffset().y, -0.25f * t, 0.25f * 0.021f);
  // Both maps must shift together; if they drifted apart, the bumps would slide over the picture.
  EXPECT_FLOAT_EQ(sea.textureOffset("_BumpMap").y, sea.mainTextureOffset().y);
  EXPECT_FLOAT_EQ(sea.mainTextureOffset().x, 0.0f);
  Quat spin = rt.scene().findByName("Lamp")->transform().localRotation();
  // At 30 degrees per second the lamp has turned about 60 degrees. Measuring the angle between the
  // rotations avoids comparing quaternion components, where q and -q mean the same rotation.
  EXPECT_NEAR(engine::angle(spin, Quat::angleAxis(30.0f * t, {0, 0, 1})), 0.0f, 0.05f);
}

// Trees land on the staggered grid (row i, column j from -amount/2 to
// amount/2), about half of the points get one, and a seed repeats them.
TEST(ForestMakerTest, ScattersOnAStaggeredGridRepeatablyWithASeed) {
  // Each call builds its own runtime, so the result depends on the amount and the seed and not on
  // earlier calls. It returns the grid cells in scene order, so comparing two results compares the
  // order of the trees as well.
  auto plant = [](int amount, uint64_t seed) {
    engine::Runtime rt{{.headless = true,
                        .fixedFrameTime = 0.02,
                        .contentDir = test::contentDir(),
                        .dataDir = ":memory:",
                        .seed = seed}};
    rt.scenes().setContentDir(test::contentDir());
    std::string json = R"({"name": "Forest", "objects": [
      {"id": "ground", "name": "Ground"},
      {"id": "forest", "name": "Forest", "components": [{"type": "ForestMaker", "m_treePrefab": "templates/park_tree.json",
        "m_amount": )" +
                       std::to_string(amount) +
                       R"(, "m_ground": "@ground", "m_radiusDistance": 2}]}]})";
    std::string error;
    EXPECT_TRUE(engine::loadSceneFromString(rt.scene(), json, "forest.json", error)) << error;
    rt.frame();
    std::vector<std::pair<int, int>> cells;
    for (auto* o : rt.scene().objects()) {
      if (o->name() != "ParkTree") continue;
      Vec3 p = o->transform().position();
      // Works back from a position to its grid cell. Values of j lie 1.866 * 2 = 3.732 apart in z,
      // and rounding absorbs the float error.
      int j = static_cast<int>(std::lround(p.z / (1.866f * 2)));
      // Columns with odd j are shifted by half a cell of 4 units, which is undone here. The floor
      // matters for negative j: at -1 it gives -1, so the shift is +0.5 as for j = 1, where
      // truncation toward zero would give -0.5.
      float i = p.x / 4.0f - 0.5f * j + std::floor(j / 2.0f);
      // A whole number here proves that the tree stands on a grid point; i is rounded after this
      // check, so an off-grid tree cannot slip through.
      EXPECT_NEAR(i, std::round(i), 1e-3f);
      EXPECT_NEAR(p.y, 0.0f, 1e-4f);
      float s = o->transform().localScale().x;
      EXPECT_TRUE(s >= 1.0f && s <= 1.5f) << s;
      cells.push_back({static_cast<int>(std::lround(i)), j});
    }
    Vec3 groundScale = rt.scene().findByName("Ground")->transform().localScale();
    // The ground is stretched with the forest: amount 4 gives 40 by 37.32.
    EXPECT_NEAR(groundScale.x, amount * 10.0f, 1e-3f);
    EXPECT_NEAR(groundScale.z, amount * 5.0f * 1.866f, 1e-3f);
    return cells;
  };
  // Halving drops the remainder, so 4 and 5 both span -2 to 2, a grid of 25 points.
  for (int amount : {4, 5}) {
    SCOPED_TRACE(amount);
    auto cells = plant(amount, 11);
    for (auto [i, j] : cells) {
      EXPECT_TRUE(i >= -2 && i <= 2 && j >= -2 && j <= 2) << i << "," << j;
    }
    // The set merges equal cells, so matching sizes mean that no point received two trees.
    std::set<std::pair<int, int>> distinct(cells.begin(), cells.end());
    EXPECT_EQ(distinct.size(), cells.size());
    // About half of 25 points is 12 or 13. The wide bounds of 5 to 20 catch a forest that is
    // nearly empty or nearly full without tying the test to one random sequence.
    EXPECT_GT(cells.size(), 4u);
    EXPECT_LT(cells.size(), 21u);
    EXPECT_EQ(plant(amount, 11), cells);
  }
  // Without this check, a scatterer that ignored its seed would also pass the repeat test above.
  EXPECT_NE(plant(5, 11), plant(5, 12));
}

TEST_F(LookRig, FPSCameraTakesTheFirstMatchingKeyRuleOnly) {
  load(
      R"({"name": "Fly", "objects": [{"id": "cam", "name": "Cam", "components": [{"type": "Camera"}, {"type": "FPS_Camera"}]}]})");
  engine::Transform& t = rt.scene().findByName("Cam")->transform();
  frames(1);
  // Forward/back and sideways are separate rules, so "w" with "a" moves 0.1 on both axes with no
  // shortening of the diagonal. "s" with "down" falls under one rule and moves 0.1, not 0.2.
  struct Case {
    const char* a;
    const char* b;
    Vec3 perFrame;  // Speed 5 x 0.02 s
  } cases[] = {{"w", "a", {-0.1f, 0, 0.1f}},
               {"s", "down", {0, 0, -0.1f}},
               {"up", "d", {0.1f, 0, 0.1f}},
               {"down", "left", {-0.1f, 0, -0.1f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "+" + c.b);
    in().press(c.a);
    in().press(c.b);
    // One frame passes before measuring, so the newly pressed keys are in effect for all ten
    // frames that are averaged.
    frames(1);
    Vec3 before = t.position();
    frames(10);
    Vec3 moved = (t.position() - before) / 10.0f;
    EXPECT_NEAR(moved.x, c.perFrame.x, 1e-4f);
    EXPECT_NEAR(moved.z, c.perFrame.z, 1e-4f);
    in().release(c.a);
    in().release(c.b);
    // Lets the releases take effect, so that no key of this case counts in the next.
    frames(1);
  }
}
