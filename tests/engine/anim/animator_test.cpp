/*
 * Drives the animator state machine through a headless runtime whose frames each advance 0.02 s,
 * so expected times come from counting frames. The fixture's tests mostly parse a controller from
 * JSON text, attach it to an inactive object and activate that object, which puts the machine in
 * its entry state. State behaviours are named in the JSON, so they report through one shared
 * journal that the fixture empties before each of its tests. Later tests cover track poses, poses
 * owed by undrawn frames and animation events, and the last two check parse errors and loading a
 * controller through a scene file.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "tests/support/DrawnFrames.h"
#include "tests/support/TempDir.h"

using engine::Animator;
using engine::AnimatorController;

namespace {

// The controller names its behaviours by type, so a test holds no pointer to the instances. They
// write to this one function-local list instead, which is created on first use.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Writes down every state callback with the state it belongs to.
struct Note : engine::StateBehaviour {
  // Tells apart two behaviours that sit on the same state, where the state name alone would give
  // equal entries.
  virtual const char* tag() const = 0;
  // The state name is asked of the animator during the callback, so an entry such as "enter
  // boarding Board" also shows that the animator already reports the new state when enter hooks
  // run.
  void onStateEnter(Animator& a, int layer) override {
    journal().push_back(std::string("enter ") + tag() + " " + a.currentStateName(layer));
  }
  void onStateExit(Animator&, int) override { journal().push_back(std::string("exit ") + tag()); }
};
struct Boarding : Note {
  const char* tag() const override { return "boarding"; }
};
struct GetOut : Note {
  const char* tag() const override { return "getout"; }
};
// Shares the Out state with GetOut, so that the order of two behaviours on one state shows up in
// the journal.
struct AlsoGetOut : Note {
  const char* tag() const override { return "getout2"; }
};
// Plays another state from its exit hook.
struct Redirect : engine::StateBehaviour {
  // Calls play() while the animator is still in the middle of leaving a state, which makes one
  // state change start inside another.
  void onStateExit(Animator& a, int layer) override {
    journal().push_back("redirect");
    a.play("Idle", layer);
  }
};

// Breaks on entering its state.
struct Breaks : engine::StateBehaviour {
  // The exception text matters: the test looks for "enter broke" in the log line.
  void onStateEnter(Animator&, int) override { throw std::runtime_error("enter broke"); }
};

// Receives animation events.
struct Walker : engine::Behaviour {
  std::vector<int> steps;
  // The "arg" of an animation event arrives here as n, so the list records both which events fired
  // and in what order.
  void Step(int32_t n) { steps.push_back(n); }
};

}  // namespace

// Registration under this name is what lets a controller list the type in its "behaviours"; a name
// that is not registered is a parse error. No members need describing, so the body just marks its
// parameter as used.
ENGINE_REGISTER_TYPE(Boarding, "test.Boarding") {
  (void)type;
}
ENGINE_REGISTER_TYPE(GetOut, "test.GetOut") {
  (void)type;
}
ENGINE_REGISTER_TYPE(AlsoGetOut, "test.AlsoGetOut") {
  (void)type;
}
ENGINE_REGISTER_TYPE(Redirect, "test.Redirect") {
  (void)type;
}
ENGINE_REGISTER_TYPE(Breaks, "test.Breaks") {
  (void)type;
}
ENGINE_REGISTER_TYPE(Walker, "test.Walker") {
  // The event data names its target as the string "Step", so the method has to be registered under
  // the same name.
  type.method("Step", &Walker::Step);
}

namespace {

// A passenger: waits, boards on a trigger, sits (looping) until GetOut,
// then gets out and ends up standing.
const char* kPassenger = R"({
  "parameters": [
    {"name": "Board", "type": "trigger"},
    {"name": "GetOut", "type": "bool"},
    {"name": "Mood", "type": "int", "default": 2},
    {"name": "Speed", "type": "float", "default": 1.0}
  ],
  "layers": [{
    "name": "Base Layer",
    "entry": "Wait",
    "states": [
      {"name": "Wait", "length": 1.0, "loop": true},
      {"name": "Board", "length": 0.5, "behaviours": ["test.Boarding"]},
      {"name": "Sit", "length": 0.4, "loop": true},
      {"name": "Out", "length": 0.2, "behaviours": ["test.GetOut", "test.AlsoGetOut"]},
      {"name": "Stand", "length": 1.0, "loop": true},
      {"name": "Angry", "length": 1.0}
    ],
    "transitions": [
      {"from": "Wait", "to": "Board", "conditions": [["Board", "If"]]},
      {"from": "Board", "to": "Sit", "hasExitTime": true, "exitTime": 1.0},
      {"from": "Sit", "to": "Out", "conditions": [{"parameter": "GetOut", "mode": "If"}]},
      {"from": "Out", "to": "Stand", "hasExitTime": true, "exitTime": 1.0},
      {"from": "Any", "to": "Angry", "conditions": [["Mood", "Equals", 5]]}
    ]
  }]
})";

// A parse failure is reported with the parser's own message, but EXPECT does not stop the test, so
// the caller then receives a null controller.
std::shared_ptr<AnimatorController> controllerOf(const char* json) {
  std::string err;
  auto c = AnimatorController::parse(json, "test", err);
  EXPECT_TRUE(c) << err;
  return c;
}

struct AnimatorTest : ::testing::Test {
  // The fixed frame time is what the frame counts below rest on: a 0.5 s state takes 0.5 / 0.02 =
  // 25 frames at normal speed.
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  // The initializer uses rt, so this member has to stay declared after it.
  test::DrawnFrames& drawn = rt.service<test::DrawnFrames>();
  void SetUp() override { journal().clear(); }
  // Returns an animator that is already running: activation at the end enters the entry state, so
  // callers can check the state or call play() before the first frame.
  Animator& make(const char* json, const char* name = "passenger") {
    auto& o = rt.scene().createObject(name);
    // Held inactive until the controller is set, so that activation finds it in place.
    o.setActive(false);
    auto& a = o.addComponent<Animator>();
    a.controller = controllerOf(json);
    o.setActive(true);
    return a;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
};

TEST_F(AnimatorTest, TransitionsFollowConditionsTriggersAndExitTimes) {
  Animator& a = make(kPassenger);
  EXPECT_TRUE(a.isInState("Wait"));
  EXPECT_TRUE(a.isInState("Base Layer.Wait"));
  // The value comes from "default" in the JSON, with no setter called.
  EXPECT_EQ(a.getInteger("Mood"), 2);
  frames(10);
  EXPECT_TRUE(a.isInState("Wait")) << "nothing set, nothing happens";

  a.setTrigger("Board");
  a.setTrigger("Board");  // setting twice is still one trigger
  rt.frame();
  EXPECT_TRUE(a.isInState("Board"));
  // The frame that takes a transition does not also advance the new state. Its time starts at
  // exactly 0, and the 25 frames of Board are counted from here.
  EXPECT_EQ(a.normalizedTime(), 0.0f);
  EXPECT_FALSE(a.getBool("Board")) << "the transition used the trigger up";

  // Exit time 1 of a 0.5 s state: 25 frames.
  frames(24);
  EXPECT_TRUE(a.isInState("Board"));
  // 24 frames are 0.48 s, and 0.48 / 0.5 = 0.96, one frame short of the exit time.
  EXPECT_NEAR(a.normalizedTime(), 0.96f, 1e-4f);
  rt.frame();
  EXPECT_TRUE(a.isInState("Sit"));

  // 50 frames are one second, or two and a half passes of the 0.4 s state.
  frames(50);
  EXPECT_TRUE(a.isInState("Sit")) << "looping state waits for its condition";
  a.setBool("GetOut", true);
  // Sit to Out has a condition but no exit time, so it is taken on the next frame, in the middle
  // of a pass.
  rt.frame();
  EXPECT_TRUE(a.isInState("Out"));
  // Out lasts 0.2 s, so its exit time of 1 is reached after 10 frames.
  frames(10);
  EXPECT_TRUE(a.isInState("Stand"));
  EXPECT_TRUE(a.getBool("GetOut")) << "bools are not consumed";

  // Any-state transitions work from wherever the machine is.
  a.setInteger("Mood", 5);
  rt.frame();
  EXPECT_TRUE(a.isInState("Angry"));
  frames(5);
  // 5 frames of a one-second state give 0.1. Mood is still 5, so if the Any transition were taken
  // again on each frame, the time would stay at 0.
  EXPECT_NEAR(a.normalizedTime(), 0.1f, 1e-4f)
      << "an Any transition does not re-enter its own target";
}

TEST_F(AnimatorTest, UnusedTriggersWaitUntilATransitionTakesThem) {
  Animator& a = make(kPassenger);
  a.setBool("GetOut", true);
  a.setTrigger("Board");
  // Jumps straight to Sit, passing over the Wait to Board transition that would have used the
  // trigger.
  a.play("Sit");
  rt.frame();
  EXPECT_TRUE(a.isInState("Out"));
  EXPECT_TRUE(a.getBool("Board")) << "no transition out of Sit uses Board";
  // The trigger is still set, and Wait does have a transition on Board, so it must be cleared
  // before going back there.
  a.resetTrigger("Board");
  a.play("Wait");
  frames(3);
  EXPECT_TRUE(a.isInState("Wait"));
}

TEST_F(AnimatorTest, StateCallbacksRunExitBeforeEnterInDataOrder) {
  Animator& a = make(kPassenger);
  a.setTrigger("Board");
  // One frame takes the trigger and 25 more play Board to its exit time, which ends exactly on
  // entering Sit.
  frames(26);
  a.setBool("GetOut", true);
  // One frame moves Sit to Out and 10 more finish Out. Wait, Sit and Stand carry no behaviours, so
  // they leave no trace in the journal.
  frames(11);
  ASSERT_TRUE(a.isInState("Stand"));
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"enter boarding Board", "exit boarding", "enter getout Out",
                                      "enter getout2 Out", "exit getout", "exit getout2"}));
}

// A state callback that throws is logged with the animator's object; the
// callbacks after it still run.
TEST_F(AnimatorTest, AStateCallbackThatThrowsIsLoggedAndTheOthersStillRun) {
  engine::Log::Capture cap;
  Animator& a = make(R"({"states": [{"name": "Wait", "length": 1.0, "loop": true},
      {"name": "Out", "length": 1.0, "behaviours": ["test.Breaks", "test.GetOut"]}]})");
  a.play("Out", 0);
  frames(1);
  EXPECT_TRUE(cap.contains("onStateEnter of Animator on 'passenger' threw: enter broke"));
  // Breaks is listed before GetOut on the state, so this entry can be there only if the remaining
  // hooks ran after the throw.
  EXPECT_EQ(journal(), (std::vector<std::string>{"enter getout Out"}));
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndRestartingKeepsTheState) {
  Animator& a = make(kPassenger);
  // The third argument is the normalized time to start from, so the state begins half way through.
  a.play("Out", 0, 0.5f);
  EXPECT_TRUE(a.isInState("Out"));
  EXPECT_EQ(a.normalizedTime(), 0.5f);
  // No frame has run yet: the enter hooks are called inside play() itself.
  EXPECT_EQ(journal(), (std::vector<std::string>{"enter getout Out", "enter getout2 Out"}));
  journal().clear();
  rt.frame();
  // One frame is 0.02 / 0.2 = 0.1 of this state, added to the 0.5 it started from.
  EXPECT_NEAR(a.normalizedTime(), 0.6f, 1e-5f);
  a.play("Base Layer.Out");  // restart: time back to 0, no callbacks
  EXPECT_EQ(a.normalizedTime(), 0.0f);
  EXPECT_TRUE(journal().empty());
  engine::Log::Capture cap;
  // An unknown name leaves the current state alone and is named in the log.
  a.play("Nowhere");
  EXPECT_TRUE(a.isInState("Out"));
  EXPECT_TRUE(cap.contains("Nowhere"));
}

TEST_F(AnimatorTest, NormalizedTimeKeepsGrowingWhileLoopingAndScalesWithSpeed) {
  Animator& a = make(kPassenger);
  // 125 frames are 2.5 s, so a one-second state reads 2.5: the whole part counts finished passes
  // and the fraction is the place in the current one.
  frames(125);
  EXPECT_TRUE(a.isInState("Wait"));
  EXPECT_NEAR(a.normalizedTime(), 2.5f, 1e-3f);
  a.speed = 2.0f;
  // 25 frames at speed 2 add 25 * 0.02 * 2 = 1.0.
  frames(25);
  EXPECT_NEAR(a.normalizedTime(), 3.5f, 1e-3f);
  rt.setTimeScale(0.0f);
  frames(10);
  EXPECT_NEAR(a.normalizedTime(), 3.5f, 1e-3f) << "scaled time: paused with the game";
  rt.setTimeScale(1.0f);
  a.play("Angry");  // not looping: still grows past 1
  // The speed is still 2, so 100 frames come to 4.0 in a one-second state.
  frames(100);
  EXPECT_NEAR(a.normalizedTime(), 4.0f, 1e-3f);
}

TEST_F(AnimatorTest, LoopingExitTimeIsOfferedOncePerPass) {
  // No "layers" and no "entry" are given: the states stand directly in the object and the machine
  // starts in the first one, Spin.
  Animator& a = make(R"({
    "parameters": [{"name": "Go", "type": "bool"}],
    "states": [{"name": "Spin", "length": 1.0, "loop": true}, {"name": "Done"}],
    "transitions": [{"from": "Spin", "to": "Done", "hasExitTime": true, "exitTime": 0.5,
                     "conditions": [["Go", "If"]]}]})");
  frames(30);  // past 0.5 of the first pass
  a.setBool("Go", true);
  // 30 + 44 frames give 1.48. Go has been true since 0.6, yet the transition has to wait for its
  // point in the second pass.
  frames(44);
  EXPECT_TRUE(a.isInState("Spin")) << "0.5 already went by in this pass";
  EXPECT_NEAR(a.normalizedTime(), 1.48f, 1e-4f);
  rt.frame();
  EXPECT_TRUE(a.isInState("Done")) << "taken at 1.5";
}

TEST_F(AnimatorTest, DeactivationRestartsFromTheEntryWithDefaults) {
  Animator& a = make(kPassenger);
  // 3 differs from the default of 2 without being the 5 that would send the machine to Angry.
  a.setInteger("Mood", 3);
  a.play("Sit");
  frames(3);
  // Off and on again with no frame between, so the reset seen below is the work of deactivation
  // and activation alone.
  a.object().setActive(false);
  a.object().setActive(true);
  EXPECT_TRUE(a.isInState("Wait"));
  EXPECT_EQ(a.getInteger("Mood"), 2);
  EXPECT_EQ(a.normalizedTime(), 0.0f);
  a.setFloat("Speed", 0.5f);
  a.play("Sit");
  // Resets state and parameters as reactivation does, but with the object left active throughout.
  a.rebind();
  EXPECT_TRUE(a.isInState("Wait"));
  EXPECT_EQ(a.getFloat("Speed"), 1.0f);
}

TEST_F(AnimatorTest, ExitHookMayPlayAnotherStateAndLosesNoCallbacks) {
  Animator& a = make(R"({
    "parameters": [{"name": "T", "type": "trigger"}],
    "states": [{"name": "Idle", "loop": true}, {"name": "A", "behaviours": ["test.Redirect"]},
               {"name": "B", "behaviours": ["test.Boarding"]}],
    "transitions": [{"from": "Idle", "to": "A", "conditions": [["T", "If"]]},
                    {"from": "A", "to": "B", "hasExitTime": true, "exitTime": 0.1}]})");
  a.setTrigger("T");
  // The first frame takes T into A, and the later ones carry A to its exit time of 0.1. Leaving A
  // runs the hook, whose play("Idle") wins over the transition to B that was under way. T has been
  // used up, so Idle then stays.
  frames(6);
  EXPECT_TRUE(a.isInState("Idle"));
  // B's behaviour would write "enter boarding B" and, on leaving, "exit boarding"; neither
  // appears, so a state that was not entered is not exited either.
  EXPECT_EQ(journal(), (std::vector<std::string>{"redirect"})) << "B was never entered";
}

TEST_F(AnimatorTest, BadParameterUseWarnsOnceAndChangesNothing) {
  Animator& a = make(kPassenger);
  engine::Log::Capture cap;
  // Three calls with the same missing name must give a single warning, so code that sets a
  // parameter on each frame does not flood the log.
  for (int i = 0; i < 3; ++i) a.setFloat("Missing", 1.0f);
  // Mood is an int, so both setters are of the wrong type. The value is refused rather than
  // converted, and the default 2 remains.
  a.setFloat("Mood", 1.0f);
  a.setBool("Mood", true);
  EXPECT_EQ(cap.count("\"Missing\" does not exist"), 1);
  EXPECT_TRUE(cap.contains("\"Mood\" is not a float"));
  EXPECT_EQ(a.getInteger("Mood"), 2);

  auto& o = rt.scene().createObject("bare");
  // With no controller assigned, setters, queries and a frame must all get by without one and give
  // neutral answers.
  auto& none = o.addComponent<Animator>();
  none.setBool("x", true);
  EXPECT_FALSE(none.isInState("Wait"));
  EXPECT_EQ(none.normalizedTime(), 0.0f);
  rt.frame();
}

// A door on a child, swinging 90 degrees over a second, and the animator's
// own object moved along a path.
const char* kDoor = R"({
  "parameters": [{"name": "Open", "type": "trigger"}, {"name": "Close", "type": "trigger"}],
  "states": [
    {"name": "Closed", "loop": true,
     "tracks": [{"path": "Frame/Door", "rotation": [[0, 0, 0, 0]]}]},
    {"name": "Opening", "length": 1.0,
     "tracks": [{"path": "Frame/Door", "rotation": [[0, 0, 0, 0], [1.0, 0, 90, 0]]},
                {"path": "", "position": [[0, 0, 0, 0], [0.5, 2, 0, 0], {"t": 1.0, "v": [2, 0, 4]}]}]},
    {"name": "Stepped", "length": 1.0,
     "tracks": [{"path": "", "interpolation": "step", "position": [[0, 0, 0, 0], [0.5, 1, 1, 1]]}]}
  ],
  "transitions": [{"from": "Closed", "to": "Opening", "conditions": [["Open", "If"]]},
                  {"from": "Opening", "to": "Closed", "conditions": [["Close", "If"]], "duration": 0.2}]
})";

TEST_F(AnimatorTest, TracksPoseChildrenAndTheObjectInLocalSpace) {
  auto& car = rt.scene().createObject("car");
  car.setActive(false);
  auto& frame = rt.scene().createObject("Frame");
  frame.transform().setParent(&car.transform(), false);
  auto& door = rt.scene().createObject("Door");
  door.transform().setParent(&frame.transform(), false);
  // The yaw on the parent separates the two spaces: a door at 45 degrees locally must read 45 + 30
  // = 75 in the world.
  frame.transform().setLocalEulerAngles({0, 30, 0});  // tracks write local rotations only
  auto& a = car.addComponent<Animator>();
  a.controller = controllerOf(kDoor);
  car.setActive(true);

  a.setTrigger("Open");
  rt.frame();  // transition taken; the new state has not moved yet
  // 25 frames are 0.5 s: the door is half way through its 90 degrees and the car sits on its
  // middle key at x = 2.
  frames(25);
  EXPECT_NEAR(door.transform().localEulerAngles().y, 45.0f, 0.05f);
  EXPECT_NEAR(door.transform().eulerAngles().y, 75.0f, 0.05f);
  EXPECT_NEAR(car.transform().localPosition().x, 2.0f, 1e-4f);
  frames(15);
  // 0.8 s is 0.6 of the way from the key at 0.5 to the one at 1.0, and 0.6 * 4 = 2.4.
  EXPECT_NEAR(car.transform().localPosition().z, 2.4f, 1e-4f) << "0.8 s: between the last two keys";
  EXPECT_NEAR(car.transform().localPosition().x, 2.0f, 1e-4f);
  // 60 frames in all are 1.2 s, past the last key. Opening has no exit time, so it stays and holds
  // its final pose.
  frames(20);
  EXPECT_NEAR(door.transform().localEulerAngles().y, 90.0f, 0.05f) << "held at the end";
  EXPECT_NEAR(car.transform().localPosition().z, 4.0f, 1e-4f);

  // Closing blends back over 0.2 s rather than snapping.
  a.setTrigger("Close");
  rt.frame();
  rt.frame();
  rt.frame();
  // The first of the three frames took the transition, so the blend is under way but far from its
  // end. The wide bounds ask for a value in between without fixing the shape of the blend.
  float y = door.transform().localEulerAngles().y;
  EXPECT_GT(y, 1.0f);
  EXPECT_LT(y, 89.0f);
  frames(10);
  EXPECT_NEAR(door.transform().localEulerAngles().y, 0.0f, 0.05f);

  a.play("Stepped");
  // 0.4 s is still before the key at 0.5, so the first key's value must hold exactly, with no
  // mixing towards the next.
  frames(20);
  EXPECT_EQ(car.transform().localPosition(), engine::Vec3(0, 0, 0))
      << "step keys hold until the next";
  frames(6);
  EXPECT_EQ(car.transform().localPosition(), engine::Vec3(1, 1, 1));
}

// Frames that nothing draws leave the pose owed. It is paid when a state is
// left (the next one may not pose the same parts), when the animator stops,
// and on catchUp(): the parts then hold exactly what drawn frames would have
// left on them. Parts that carry a collider are posed every frame.
TEST_F(AnimatorTest, UndrawnFramesOweThePoseAndPayItExactly) {
  struct Pose {
    engine::Quat door;
    engine::Vec3 car;
    // The defaulted comparison has no tolerance: a pose paid late must equal the drawn one in
    // every component.
    bool operator==(const Pose&) const = default;
  };
  struct Rig {
    engine::Transform* car;
    engine::Transform* door;
    Animator* a;
    // Reads the transforms as they stand and does not ask the animator, so a pose that is still
    // owed shows up as an old value.
    Pose pose() const { return {door->localRotation(), car->localPosition()}; }
  };
  auto build = [&](bool doorCollides) {
    auto& car = rt.scene().createObject("car");
    car.setActive(false);
    auto& frame = rt.scene().createObject("Frame");
    frame.transform().setParent(&car.transform(), false);
    auto& door = rt.scene().createObject("Door");
    door.transform().setParent(&frame.transform(), false);
    // Added before activation, so the collider is already on the door when the animator starts.
    if (doorCollides) door.addComponent<engine::BoxCollider>();
    auto& a = car.addComponent<Animator>();
    a.controller = controllerOf(kDoor);
    car.setActive(true);
    return Rig{&car.transform(), &door.transform(), &a};
  };
  // Opening part way, blending back to Closed, then Stepped (which poses
  // the car only, so the door keeps the blend's last pose), then stopped.
  auto script = [&](bool drawnFrames, bool doorCollides) {
    // Set before the rig is built, so that each frame of the script runs in the same mode.
    drawn.on = drawnFrames;
    Rig r = build(doorCollides);
    // Filled in a fixed order that the checks index: 0 while Opening, 1 just after leaving the
    // blend, 2 during Stepped, 3 after catchUp(), 4 after deactivation.
    std::vector<Pose> seen;
    r.a->setTrigger("Open");
    // One frame takes the transition and 30 more bring Opening to 0.6 s.
    frames(31);
    seen.push_back(r.pose());
    r.a->setTrigger("Close");
    // One frame takes Close and four more run 0.08 s of the 0.2 s blend, so play() below cuts it
    // short.
    frames(5);
    r.a->play("Stepped");
    seen.push_back(r.pose());
    frames(30);
    seen.push_back(r.pose());
    engine::AnimationSystem::get().catchUp();
    seen.push_back(r.pose());
    // Three more frames run up a new debt after catchUp(), so that deactivation has something to
    // pay.
    frames(3);
    r.car->object().setActive(false);
    seen.push_back(r.pose());
    // Destroys the rig and runs a frame, so that the next call starts with its own car.
    rt.scene().destroy(r.car->object());
    rt.frame();
    drawn.on = true;
    return seen;
  };
  const std::vector<Pose> ref = script(true, false);
  const std::vector<Pose> lazy = script(false, false);
  // At 0.6 s the drawn car is at x = 2, z = 0.2 * 4 = 0.8, while the undrawn one has not been
  // moved there.
  EXPECT_NE(lazy[0].car, ref[0].car) << "an undrawn frame writes nothing yet";
  EXPECT_EQ(lazy[1].door, ref[1].door) << "leaving the blend paid the door's pose";
  EXPECT_EQ(lazy[3], ref[3]) << "caught up";
  EXPECT_EQ(lazy[4], ref[4]) << "stopped where it was";
  // Undrawn again, but with a collider on the door. Its first pose must match the reference with
  // no catchUp() and no change of state to pay for it.
  const std::vector<Pose> solid = script(false, true);
  EXPECT_EQ(solid[0].door, ref[0].door) << "a collider on the door: posed every frame";
}

TEST_F(AnimatorTest, EventsSendMessagesOncePerPass) {
  auto& o = rt.scene().createObject("walker");
  o.setActive(false);
  auto& w = o.addComponent<Walker>();
  auto& a = o.addComponent<Animator>();
  a.controller = controllerOf(R"({"states": [{"name": "Walk", "length": 0.5, "loop": true,
      "events": [{"time": 0, "method": "Step", "arg": 1}, {"time": 0.5, "method": "Step", "arg": 2}]}]})");
  o.setActive(true);
  frames(50);  // one second: two passes
  // Two passes of 25 frames give 1, 2, 1, 2. The frame that reaches one second also begins the
  // third pass, whose event at time 0 adds the last 1.
  EXPECT_EQ(w.steps, (std::vector<int>{1, 2, 1, 2, 1}));
}

TEST(AnimatorControllerTest, ErrorsNameTheFaultyPiece) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message is a fragment of the expected error. Where it holds a path such as "states[0]
  // (s).length", it pins both the index and the name of the faulty piece.
  const Case cases[] = {
      {"[]", "JSON object"},
      {R"({})", "needs \"layers\" or \"states\""},
      {R"({"parameters": [{"name": "a", "type": "double"}], "states": [{"name": "s"}]})",
       "parameters[0] (a).type"},
      {R"({"states": [{"name": "s", "length": 0}]})", "states[0] (s).length"},
      {R"({"states": [{"name": "s"}, {"name": "s"}]})", "\"s\" appears twice"},
      {R"({"states": [{"name": "s"}], "entry": "t"})", "entry: no state \"t\""},
      {R"({"states": [{"name": "s"}], "transitions": [{"from": "s", "to": "u", "hasExitTime": true}]})",
       "to: no state \"u\""},
      {R"({"states": [{"name": "s"}], "transitions": [{"from": "Any", "to": "s"}]})",
       "needs conditions or an exit time"},
      {R"({"parameters": [{"name": "n", "type": "int"}], "states": [{"name": "s"}],
           "transitions": [{"from": "s", "to": "s", "conditions": [["n", "If"]]}]})",
       "If needs a bool or trigger parameter"},
      {R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "s"}],
           "transitions": [{"from": "s", "to": "s", "conditions": [["f", "Equals", 1]]}]})",
       "Equals needs an int parameter"},
      {R"({"states": [{"name": "s"}], "transitions": [{"from": "s", "to": "s", "conditions": [["zz", "If"]]}]})",
       "no parameter \"zz\""},
      {R"({"states": [{"name": "s", "behaviours": ["test.Walker"]}]})", "not a StateBehaviour"},
      {R"({"states": [{"name": "s", "behaviours": ["NoSuchType"]}]})", "not a registered type"},
      {R"({"states": [{"name": "s", "tracks": [{"path": "a", "position": [[0, 1, 2]]}]}]})",
       "tracks[0].position[0]"},
      {R"({"states": [{"name": "s", "tracks": [{"path": "a"}]}]})",
       "needs \"position\" or \"rotation\""},
      {R"({"states": [{"name": "s", "events": [{"time": 2, "method": "x"}]}]})", "events[0].time"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that text from an earlier failure cannot satisfy this one.
    std::string err;
    EXPECT_FALSE(AnimatorController::parse(c.json, "x", err)) << c.json;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.json << " -> " << err;
  }
}

TEST(AnimatorControllerTest, SceneFieldLoadsTheControllerByPath) {
  namespace fs = std::filesystem;
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  test::TempDir temp("curbside-anim");
  const fs::path& dir = temp.path();
  // Makes the temporary directory the content root, so the bare "passenger.json" in the scene
  // finds the file written there.
  test::ScopedContentRoot content(dir);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the scene is loaded.
  std::ofstream(dir / "passenger.json") << kPassenger;
  std::string scene = R"({"objects": [{"id": "p", "name": "Passenger", "components": [
      {"type": "Animator", "controller": "passenger.json", "speed": 2}]}]})";
  std::string err;
  ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), scene, "scene.json", err)) << err;
  auto* a = rt.scene().findComponent<Animator>();
  ASSERT_TRUE(a && a->controller);
  // The controller takes its name from the file name without the extension.
  EXPECT_EQ(a->controller->name, "passenger");
  EXPECT_EQ(a->layerCount(), 1);
  EXPECT_EQ(a->speed, 2.0f);
  for (int i = 0; i < 5; ++i) rt.frame();
  // 5 frames at the speed of 2 read from the scene: 5 * 0.02 * 2 = 0.2 of the one-second Wait
  // state.
  EXPECT_NEAR(a->normalizedTime(), 0.2f, 1e-4f);
  EXPECT_EQ(engine::AnimationSystem::get().animatorCount(), 1u);
}

}  // namespace
