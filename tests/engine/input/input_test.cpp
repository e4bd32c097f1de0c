/*
 * Drives the input system through a scripted source and checks what game code would read from it.
 * Calls on the source queue or set device state, and the readings are checked after the runtime
 * has run a frame, so nearly every test repeats the same cycle: act, run a frame, read. Frames
 * last a fixed 20 ms, which makes axis ramps predictable to the frame. Edges such as "down" and
 * "up" belong to a single frame, so an extra frame between action and check would lose them.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInputSource.h"

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// in refers to a shared object reached through Input::get(), not to a copy. The runtime is
// declared first, so it is already running when the input is fetched.
struct InputTest : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  Input& in = Input::get();
  engine::ScriptedInputSource& s = in.scripted();

  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
};

// A key-driven axis moves 3 units per second toward its target: 0.06 per
// 20 ms frame, so 17 frames to reach 1 from rest.
TEST_F(InputTest, KeyAxisRampsAtSensitivityAndFallsBackAtGravity) {
  s.press("d");
  rt.frame();
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.06f, 1e-5f);
  EXPECT_EQ(in.getAxisRaw("Horizontal"), 1.0f);
  frames(4);
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.30f, 1e-5f);
  // This makes 16 frames: 16 * 0.06 = 0.96, still short of 1. The 17th would reach 1.02 and is cut
  // to exactly 1.
  frames(11);
  EXPECT_LT(in.getAxis("Horizontal"), 1.0f);
  rt.frame();
  EXPECT_EQ(in.getAxis("Horizontal"), 1.0f);
  frames(20);
  EXPECT_EQ(in.getAxis("Horizontal"), 1.0f) << "held keys stay at full deflection";

  s.release("d");
  rt.frame();
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.94f, 1e-5f);
  EXPECT_EQ(in.getAxisRaw("Horizontal"), 0.0f);
  // With the frame above this is 17 steps down from 1; the last one stops at 0 instead of passing
  // it.
  frames(16);
  EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, ReversalSnapsThroughZero) {
  s.press("w");
  frames(10);
  // 10 frames * 0.06 = 0.6.
  EXPECT_NEAR(in.getAxis("Vertical"), 0.6f, 1e-4f);
  s.release("w");
  s.press("s");
  rt.frame();
  // From +0.6 it jumps to 0 and takes its first step down at once.
  EXPECT_NEAR(in.getAxis("Vertical"), -0.06f, 1e-5f);
  EXPECT_EQ(in.getAxisRaw("Vertical"), -1.0f);
  // Both directions held cancel out and the axis falls back to rest.
  s.press("w");
  // The axis stood at -0.06, one step from rest, so two frames are enough to settle at exactly 0.
  frames(2);
  EXPECT_EQ(in.getAxisRaw("Vertical"), 0.0f);
  EXPECT_EQ(in.getAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, ArrowKeysAndLettersFeedTheSameAxis) {
  s.press("left");
  s.press("a");
  frames(20);
  EXPECT_EQ(in.getAxis("Horizontal"), -1.0f);
  // Releasing one of two keys on the same side must not start the fall back to 0.
  s.release("left");
  rt.frame();
  EXPECT_EQ(in.getAxis("Horizontal"), -1.0f) << "the other key still holds it";
}

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
  // The expected state after one frame. A tap reports both edges together while held is false,
  // because the key went down and up again before the frame read it.
  struct Step {
    const char* action;
    bool held, down, up;
  };
  const Step steps[] = {
      {"press", true, true, false},  {"none", true, false, false}, {"release", false, false, true},
      {"none", false, false, false}, {"tap", false, true, true},   {"none", false, false, false},
  };
  // The steps share one key and run in order; each "none" shows that the edge before it is gone a
  // frame later.
  for (const Step& st : steps) {
    std::string a = st.action;
    if (a == "press") s.press("space");
    if (a == "release") s.release("space");
    if (a == "tap") s.tap("space");
    rt.frame();
    SCOPED_TRACE(a);
    EXPECT_EQ(in.getKey("space"), st.held);
    EXPECT_EQ(in.getKeyDown("space"), st.down);
    EXPECT_EQ(in.getKeyUp("space"), st.up);
  }
}

TEST_F(InputTest, KeyNamesAreCaseInsensitiveAndUnknownNamesReportOnce) {
  s.press("left shift");
  s.press("Return");
  rt.frame();
  EXPECT_TRUE(in.getKey("Left Shift"));
  EXPECT_TRUE(in.getKeyDown("return"));
  // "enter" and "return" name the same key, so the press of "Return" above answers to both.
  EXPECT_TRUE(in.getKey("enter"));
  // The capture starts before the first unknown name is asked for. Two different queries use that
  // name, and together they may log it once.
  engine::Log::Capture cap;
  EXPECT_FALSE(in.getKey("no such key"));
  EXPECT_FALSE(in.getKeyDown("no such key"));
  EXPECT_EQ(cap.count("no such key"), 1);
  // An unknown axis reads as 0 and leaves a message instead of failing.
  EXPECT_EQ(in.getAxis("Steering"), 0.0f);
  EXPECT_TRUE(cap.contains("Steering"));
}

TEST_F(InputTest, Fire1FollowsMouseCtrlAndPadWithOneEdgePerPress) {
  s.mouseButton(0, true);
  rt.frame();
  EXPECT_TRUE(in.getButtonDown("Fire1"));
  EXPECT_TRUE(in.getButton("Fire1"));
  // A second source joining in is not a new press.
  s.press("left ctrl");
  rt.frame();
  EXPECT_FALSE(in.getButtonDown("Fire1"));
  // The button is held while any of its sources is, so its up edge has to wait for the last one to
  // let go.
  s.mouseButton(0, false);
  rt.frame();
  EXPECT_FALSE(in.getButtonUp("Fire1")) << "ctrl still holds it";
  s.release("left ctrl");
  rt.frame();
  EXPECT_TRUE(in.getButtonUp("Fire1"));
  EXPECT_FALSE(in.getButton("Fire1"));

  s.connectGamepad(true);
  s.gamepadButton(GamepadButton::A, true);
  // Both calls come before the frame. The button ends up released, and still both edges must be
  // reported.
  s.gamepadButton(GamepadButton::A, false);
  rt.frame();
  EXPECT_TRUE(in.getButtonDown("Fire1")) << "a press and release between frames still counts";
  EXPECT_TRUE(in.getButtonUp("Fire1"));
}

TEST_F(InputTest, AnyKeyCountsKeysMouseButtonsAndGamepadButtons) {
  rt.frame();
  EXPECT_FALSE(in.anyKeyDown());
  s.gamepadButton(GamepadButton::B, true);
  rt.frame();
  EXPECT_FALSE(in.anyKeyDown()) << "no controller connected";
  // B is let go before the controller connects, so it cannot arrive as an already held button.
  s.gamepadButton(GamepadButton::B, false);
  s.connectGamepad(true);
  rt.frame();
  s.gamepadButton(GamepadButton::Start, true);
  rt.frame();
  EXPECT_TRUE(in.anyKeyDown());
  EXPECT_TRUE(in.anyKey());
  rt.frame();
  EXPECT_FALSE(in.anyKeyDown()) << "held, not pressed again";
  EXPECT_TRUE(in.anyKey());
  s.gamepadButton(GamepadButton::Start, false);
  s.press("space");
  rt.frame();
  EXPECT_TRUE(in.anyKeyDown());
}

TEST_F(InputTest, MouseAxesAreDeltaTimesSensitivity) {
  // The first move and frame set the starting point; the movement checked below is measured from
  // (100, 100).
  s.moveMouse({100, 100});
  rt.frame();
  s.moveMouse({130, 80});
  s.scroll({0, 2});
  rt.frame();
  EXPECT_EQ(in.mouseDelta(), Vec2(30, -20));
  // The sensitivity works out at 0.1: 30 pixels give 3, -20 give -2, and a scroll of 2 gives 0.2.
  EXPECT_NEAR(in.getAxis("Mouse X"), 3.0f, 1e-5f);
  EXPECT_NEAR(in.getAxis("Mouse Y"), -2.0f, 1e-5f);
  EXPECT_NEAR(in.getAxis("Mouse ScrollWheel"), 0.2f, 1e-6f);
  rt.frame();
  EXPECT_EQ(in.getAxis("Mouse X"), 0.0f) << "no movement, no value: mouse axes are not smoothed";
  EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputTest, TouchesReportPhasesAndMovementSinceLastFrame) {
  s.touchBegin(0, {10, 10});
  rt.frame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(0, 0));

  s.touchMove(0, {15, 10});
  s.touchMove(0, {25, 14});  // two moves in one frame add up
  s.touchBegin(1, {200, 50});
  rt.frame();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
  // Measured from the position at the last frame, (10, 10), to (25, 14), not from the move in
  // between.
  EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(15, 4));
  EXPECT_EQ(in.getTouch(0).position, Vec2(25, 14));
  EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(in.getTouch(1).fingerId, 1);

  rt.frame();
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(0, 0));

  s.touchEnd(0);
  rt.frame();
  // A touch that ended stays in the list for one frame with the Ended phase, so the count is still
  // 2 here.
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
  rt.frame();
  ASSERT_EQ(in.touchCount(), 1);
  // The list closes up after a touch leaves: finger 1 has moved from index 1 to index 0. Code that
  // follows a finger must use fingerId, not the index.
  EXPECT_EQ(in.getTouch(0).fingerId, 1);

  // A touch that starts and ends between two frames is still seen begin, then end.
  s.touchBegin(2, {5, 5});
  s.touchEnd(2);
  rt.frame();
  ASSERT_EQ(in.touchCount(), 2);
  // Finger 1 is still down at index 0, so the new touch is at index 1. Its end is held back a
  // frame, as one frame reports one phase.
  EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Began);
  rt.frame();
  EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Ended);
  rt.frame();
  EXPECT_EQ(in.touchCount(), 1);
}

TEST_F(InputTest, LeftMouseButtonStandsInForOneTouch) {
  s.moveMouse({40, 60});
  rt.frame();
  // Moving without the button pressed makes no touch.
  EXPECT_EQ(in.touchCount(), 0);
  s.mouseButton(0, true);
  rt.frame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.getTouch(0).position, Vec2(40, 60));
  s.moveMouse({50, 70});
  rt.frame();
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(10, 10));
  rt.frame();
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Stationary);
  s.mouseButton(0, false);
  rt.frame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
  rt.frame();
  EXPECT_EQ(in.touchCount(), 0);

  // Real touches take precedence; the mouse adds none of its own.
  s.mouseButton(0, true);
  s.touchBegin(3, {1, 1});
  rt.frame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).fingerId, 3);

  in.setEmulateTouchesWithMouse(false);
  s.touchEnd(3);
  // The mouse button is still down, so a count of 0 shows that the emulation is off. Two frames
  // are needed: one reports finger 3 as Ended, the next drops it.
  frames(2);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, GamepadSticksUseDeadZoneWithoutSmoothing) {
  s.connectGamepad(true);
  // The third case gives the rescaling with a dead zone of 0.19: (0.595 - 0.19) / (1 - 0.19) =
  // 0.405 / 0.81 = 0.5. The vertical values have their sign turned around.
  struct Case {
    float stickX, stickY;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {0.1f, -0.15f, 0.0f, 0.0f},       // inside the dead zone
      {1.0f, -1.0f, 1.0f, 1.0f},        // full: stick up is positive
      {-0.595f, 0.595f, -0.5f, -0.5f},  // rescaled past the dead zone
  };
  for (const Case& c : cases) {
    s.gamepadAxis(GamepadAxis::LeftX, c.stickX);
    s.gamepadAxis(GamepadAxis::LeftY, c.stickY);
    rt.frame();
    EXPECT_NEAR(in.getAxis("Horizontal"), c.horizontal, 1e-4f) << c.stickX;
    EXPECT_NEAR(in.getAxis("Vertical"), c.vertical, 1e-4f) << c.stickY;
    EXPECT_NEAR(in.getAxisRaw("Horizontal"), c.horizontal, 1e-4f);
  }
  // The stronger of keyboard and stick wins.
  s.gamepadAxis(GamepadAxis::LeftX, 0.595f);
  // Strength goes by size, not by sign: the key's -1 beats the stick's +0.5 once the ramp has
  // finished.
  s.press("left");
  frames(20);
  EXPECT_EQ(in.getAxis("Horizontal"), -1.0f);
  s.release("left");
  // Twenty frames let the key's part ramp back to 0, which leaves the stick's 0.5.
  frames(20);
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.5f, 1e-4f);
  // Unplugging zeroes the stick.
  s.connectGamepad(false);
  rt.frame();
  EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, AxisOverrideReplacesTheAxisUntilCleared) {
  s.press("d");
  frames(20);
  s.setAxis("Horizontal", -0.25f);
  rt.frame();
  // The override is taken as it is, with no ramp, and the raw value follows it.
  EXPECT_EQ(in.getAxis("Horizontal"), -0.25f);
  EXPECT_EQ(in.getAxisRaw("Horizontal"), -0.25f);
  s.clearAxis("Horizontal");
  rt.frame();
  // A single frame after clearing, the axis is back at 1, not at 0.06: with d still held, the ramp
  // does not start again from rest.
  EXPECT_EQ(in.getAxis("Horizontal"), 1.0f);
}

TEST_F(InputTest, ScriptRunsEveryFrameWithTheFrameNumber) {
  std::vector<int64_t> seen;
  // The script runs before the frame's key state is worked out, so a press made in frame 3 is
  // already a down edge in frame 3. Frames count from 1, which puts that edge at index 2 of the
  // list.
  s.setScript([&](engine::ScriptedInputSource& src, int64_t frame) {
    seen.push_back(frame);
    if (frame == 3) src.press("e");
    if (frame == 5) src.release("e");
  });
  std::vector<bool> down;
  for (int i = 0; i < 6; ++i) {
    rt.frame();
    down.push_back(in.getKeyDown("e"));
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(down, (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_FALSE(in.getKey("e"));
}

TEST_F(InputTest, ClickPressesThenReleasesOnTheNextFrame) {
  // One call covers two frames: the position and the press arrive in the first, the release in the
  // second.
  s.click({300, 200});
  rt.frame();
  EXPECT_TRUE(in.getMouseButtonDown(0));
  EXPECT_EQ(in.mousePosition(), Vec2(300, 200));
  rt.frame();
  EXPECT_TRUE(in.getMouseButtonUp(0));
  EXPECT_FALSE(in.getMouseButton(0));
}

TEST_F(InputTest, ReleaseAllClearsHeldStateAndOverrides) {
  s.press("w");
  s.mouseButton(1, true);
  s.setAxis("Mouse X", 2.0f);
  s.touchBegin(0, {1, 1});
  rt.frame();
  // Keys held at this moment are released as usual and give an up edge in the next frame, while
  // the open touch ends as Canceled rather than Ended and is still listed in that frame.
  s.releaseAll();
  rt.frame();
  EXPECT_FALSE(in.getKey("w"));
  EXPECT_TRUE(in.getKeyUp("w"));
  EXPECT_FALSE(in.getMouseButton(1));
  EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Canceled);
}

}  // namespace
