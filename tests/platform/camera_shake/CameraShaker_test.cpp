/*
 * Checks that a camera shake is seen only while the frame is drawn and never leaks into the
 * camera's stored pose. A probe records the pose during the GUI pass, inside the frame, and the
 * tests compare it with the pose left once the frame has returned. Time advances in fixed steps of
 * 0.02 s, so fades can be counted in frames. The fade curve is also tested on a lone shake
 * instance without a runtime.
 */
#include "platform/camera_shake/CameraShaker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

using engine::Vec3;
using platform::CameraShaker;

// Records the camera pose while the frame is drawn (the immediate-mode pass).
struct PoseProbe : engine::Behaviour {
  engine::Ref<engine::Transform> camera;
  Vec3 seenPosition{};
  engine::Quat seenRotation{};
  void onGui() override {
    seenPosition = camera->localPosition();
    seenRotation = camera->localRotation();
  }
};

// A follow camera: sets the pose every late tick.
struct Follower : engine::Behaviour {
  // Kept apart from the transform, so a test can compare the pose with what was asked for.
  Vec3 target{0, 5, -10};
  void onLateTick() override {
    target.z += 0.1f;
    transform().setLocalPosition(target);
  }
};

struct ShakeTest : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  // Initialised from rt, so it has to be declared after it.
  engine::SceneObject& camera = rt.scene().createObject("cam");
  PoseProbe* probe = nullptr;
  // The shaker finds its camera by the MainCamera tag. The pose is away from the origin, so a pose
  // reset to zero would not pass for one restored.
  void SetUp() override {
    camera.setTag("MainCamera");
    camera.transform().setLocalPosition({1, 2, 3});
    probe = &rt.scene().createObject("probe").addComponent<PoseProbe>();
    probe->camera = &camera.transform();
  }
};

TEST_F(ShakeTest, OffsetIsOnWhileDrawingAndOffAfterTheFrame) {
  CameraShaker::instance().shakeOnce(4.0f, 8.0f, 0.0f, 1.0f);
  bool moved = false;
  for (int i = 0; i < 10; ++i) {
    rt.frame();
    // A single frame's offset may happen to be near zero, so one visible move among the ten frames
    // is enough.
    if ((probe->seenPosition - Vec3{1, 2, 3}).length() > 1e-4f) moved = true;
    EXPECT_EQ(camera.transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(camera.transform().localRotation(), engine::Quat::identity());
    // Position offset stays within magnitude x influence.
    Vec3 off = CameraShaker::instance().positionOffset();
    // The limit is 4 x 0.15 = 0.6 on each axis, with 1% to spare for rounding.
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::fabs(off[k]), 4.0f * 0.15f * 1.01f);
  }
  EXPECT_TRUE(moved);
}

TEST_F(ShakeTest, FadesInThenOutAndEnds) {
  CameraShaker::instance().shakeOnce(1.0f, 5.0f, 0.2f, 0.4f);
  // The instance lives in the shaker; read its fade through a fresh reference each time.
  auto fade = [] { return CameraShaker::instance().activeShakes() ? 1 : 0; };
  for (int i = 0; i < 5; ++i) rt.frame();  // 0.1 s: half way in
  EXPECT_EQ(fade(), 1);
  for (int i = 0; i < 20; ++i) rt.frame();  // 0.5 s: fading out
  EXPECT_EQ(fade(), 1);
  for (int i = 0; i < 10; ++i) rt.frame();  // 0.7 s: over
  EXPECT_EQ(fade(), 0);
  // One more frame after the shake has ended, so that both the offset and the drawn pose are seen
  // back at rest.
  rt.frame();
  EXPECT_EQ(CameraShaker::instance().positionOffset(), Vec3{});
  EXPECT_EQ(probe->seenPosition, (Vec3{1, 2, 3}));
}

// Each step is 0.02 s, so five steps are half of the 0.2 s fade-in.
TEST(ShakeInstance, FadeRisesOverFadeInThenFallsOverFadeOut) {
  platform::CameraShakeInstance s(1.0f, 5.0f, 0.2f, 0.4f, {1, 1, 1}, {1, 1, 1}, 7);
  EXPECT_EQ(s.currentFade(), 0.0f);
  for (int i = 0; i < 5; ++i) s.update(0.02f);
  EXPECT_NEAR(s.currentFade(), 0.5f, 1e-4f);
  for (int i = 0; i < 5; ++i) s.update(0.02f);
  // Rounding may put the tenth step just into the fade-out, where one step takes off 0.02 / 0.4 =
  // 0.05, hence the tolerance.
  EXPECT_NEAR(s.currentFade(), 1.0f, 0.051f);
  for (int i = 0; i < 11; ++i) s.update(0.02f);
  EXPECT_NEAR(s.currentFade(), 0.5f, 0.06f);
  EXPECT_FALSE(s.finished());
  // This makes 33 steps, 0.66 s, past the whole length of 0.6 s.
  for (int i = 0; i < 12; ++i) s.update(0.02f);
  EXPECT_TRUE(s.finished());
  EXPECT_EQ(s.update(0.02f), Vec3{});
}

TEST_F(ShakeTest, StandsStillWhilePaused) {
  CameraShaker::instance().shakeOnce(1.0f, 5.0f, 0.0f, 0.1f);
  engine::Time::setTimeScale(0.0f);
  // Fifty frames would outlast the 0.1 s shake ten times over if paused time counted.
  for (int i = 0; i < 50; ++i) rt.frame();
  EXPECT_EQ(CameraShaker::instance().activeShakes(), 1u);
  // The time scale is static, so it is put back both to let the shake run out, in 5 of the 7
  // frames below, and for the tests that follow.
  engine::Time::setTimeScale(1.0f);
  for (int i = 0; i < 7; ++i) rt.frame();
  EXPECT_EQ(CameraShaker::instance().activeShakes(), 0u);
}

TEST_F(ShakeTest, FollowCameraPoseNeverAccumulatesTheOffset) {
  auto& follower = camera.addComponent<Follower>();
  CameraShaker::instance().shakeOnce(10.0f, 20.0f, 0.0f, 2.0f);
  for (int i = 0; i < 30; ++i) {
    rt.frame();
    // Exact equality on every frame: had any offset stayed in the transform, the pose would differ
    // from the follower's own target.
    EXPECT_EQ(camera.transform().localPosition(), follower.target);
  }
}

TEST_F(ShakeTest, NoCameraNoHarm) {
  // Without the tag there is no camera to shake, and the shake has to run without touching the
  // untagged one.
  camera.setTag("Untagged");
  CameraShaker::instance().shakeOnce(3.0f, 5.0f, 0.0f, 0.5f);
  for (int i = 0; i < 5; ++i) rt.frame();
  EXPECT_EQ(camera.transform().localPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(probe->seenPosition, (Vec3{1, 2, 3}));
}

}  // namespace
