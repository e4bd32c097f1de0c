/*
 * Presses on-screen controls by calling PointerDown and PointerUp directly, then reads the outcome
 * through the shared TouchInput queries. The two sides meet through the axis, key or button name
 * set on the control, and the tests step a frame between a pointer call and the query that should
 * show it. Scripted keys feed the same queries as a second source. The last test stands apart and
 * checks how a resolution request treats the window.
 */
#include "platform/touch_input/TouchInput.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/Window.h"
#include "platform/touch_input/TouchControls.h"

using platform::TouchInput;

namespace {

// Member order matters: the runtime is constructed first, so both references are fetched while an
// engine exists.
struct TouchFixture : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  TouchInput& touch = TouchInput::get();
  engine::ScriptedInputSource& keys = engine::Input::get().scripted();
};

}  // namespace

TEST_F(TouchFixture, PedalRampsTheAxisAndReleaseReturnsToKeyboard) {
  auto& pedal = rt.scene().createObject("gas").addComponent<platform::TouchAxisButton>();
  pedal.axis = "Vertical";
  pedal.value = 1.0f;
  rt.frame();
  EXPECT_EQ(touch.getAxis("Vertical"), 0.0f);
  pedal.PointerDown();
  rt.frame();
  // A single 0.02 s frame must land strictly between 0 and 1, which proves there is a ramp; the 20
  // frames after it give 0.4 s to reach the end.
  float first = touch.getAxis("Vertical");
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 1.0f);
  for (int i = 0; i < 20; ++i) rt.frame();
  EXPECT_FLOAT_EQ(touch.getAxis("Vertical"), 1.0f);
  pedal.PointerUp();
  for (int i = 0; i < 20; ++i) rt.frame();
  EXPECT_FLOAT_EQ(touch.getAxis("Vertical"), 0.0f);
  // With no control held the keyboard axis shows through.
  keys.press("down");
  for (int i = 0; i < 30; ++i) rt.frame();
  EXPECT_LT(touch.getAxis("Vertical"), -0.9f);
}

TEST_F(TouchFixture, KeyButtonGivesOneDownEdgeEvenForATap) {
  auto& view = rt.scene().createObject("view").addComponent<platform::TouchKeyButton>();
  view.key = "c";
  rt.frame();
  view.PointerDown();
  // Both calls fall between two frames, so a button that merely sampled its held state once a
  // frame would miss the tap.
  view.PointerUp();  // released before the next frame
  rt.frame();
  EXPECT_TRUE(touch.getKeyDown("c"));
  EXPECT_TRUE(touch.getKey("c"));
  rt.frame();
  EXPECT_FALSE(touch.getKeyDown("c"));
  rt.frame();
  EXPECT_FALSE(touch.getKey("c"));
  // The real key gives the same query.
  keys.tap("c");
  rt.frame();
  EXPECT_TRUE(touch.getKeyDown("c"));
}

TEST_F(TouchFixture, DeactivatingAHeldControlReleasesIt) {
  auto& obj = rt.scene().createObject("brake");
  auto& hand = obj.addComponent<platform::TouchVirtualButton>();
  hand.button = "Jump";
  rt.frame();
  hand.PointerDown();
  rt.frame();
  EXPECT_TRUE(touch.getButtonDown("Jump"));
  EXPECT_TRUE(touch.getButton("Jump"));
  // No PointerUp is sent. Deactivation alone has to end the press and still produce the normal up
  // edge, or Jump would stay held.
  obj.setActive(false);
  rt.frame();
  EXPECT_FALSE(touch.getButton("Jump"));
  EXPECT_TRUE(touch.getButtonUp("Jump"));
}

TEST_F(TouchFixture, TwoControlsOnOneAxisKeepTheStrongerUntilBothLetGo) {
  auto& a = rt.scene().createObject("left").addComponent<platform::TouchAxisButton>();
  auto& b = rt.scene().createObject("half").addComponent<platform::TouchAxisButton>();
  a.axis = b.axis = "Horizontal";
  a.value = -1.0f;
  b.value = 0.5f;
  // Without a ramp the axis reaches its target in one frame, so exact values can be compared.
  touch.axisRampTime = 0.0f;
  a.PointerDown();
  b.PointerDown();
  rt.frame();
  // The larger magnitude wins: a sum would give -0.5, and the latest press 0.5.
  EXPECT_FLOAT_EQ(touch.getAxis("Horizontal"), -1.0f);
  a.PointerUp();
  rt.frame();
  EXPECT_FLOAT_EQ(touch.getAxis("Horizontal"), 0.5f);
  b.PointerUp();
  rt.frame();
  EXPECT_FLOAT_EQ(touch.getAxis("Horizontal"), 0.0f);
}

TEST(TouchInputScreen, FullScreenOnADeviceButNeverForAPlayersWindow) {
  {
    // The inner scope destroys this runtime before the windowed one is built, so the two never
    // overlap.
    engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
    TouchInput::get().setScreenResolution(1280, 720, true);
    EXPECT_TRUE(engine::Window::get().fullscreen());
  }
  engine::Runtime rt{{.headless = false, .fixedFrameTime = 0.02}};
  engine::Window& window = engine::Window::get();
  ASSERT_FALSE(window.fullscreen());
  // The same request as above, but here only the size is honoured and the full-screen flag is not.
  TouchInput::get().setScreenResolution(1280, 720, true);
  EXPECT_FALSE(window.fullscreen());
  EXPECT_EQ(window.width(), 1280);
  EXPECT_EQ(window.height(), 720);
}
