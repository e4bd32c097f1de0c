// The key-operated door and the stillness detector.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/vehicles/CheckMove.h"
#include "game/vehicles/doorOpenandClose.h"
#include "platform/vehicles/VehiclePackage.h"
#include "tests/support/SourcePath.h"

using engine::Vec3;

namespace {

// The trigger box reaches from -1 to 1 on x and z and from 0 to 2 in height, so the player starts
// outside at x = 10 and is inside at (0, 1, 0). Texts and sounds start active here; the door has
// to hide the texts itself. Without gravity the player does not fall from where a test puts it.
constexpr const char* kDoorScene = R"({
  "name": "Door",
  "objects": [
    {"id": "door", "name": "Door", "components": [
      {"type": "BoxCollider", "size": [2, 2, 2], "center": [0, 1, 0], "isTrigger": true},
      {"type": "Animator", "controller": "animators/kiosk_door.json"},
      {"type": "doorOpenandClose", "textO": "@openText", "textC": "@closeText",
       "doorOpenSound": "@openSound", "doorCloseSound": "@closeSound"}],
     "children": [{"id": "hinge", "name": "Hinge"}]},
    {"id": "openText", "name": "OpenText"},
    {"id": "closeText", "name": "CloseText"},
    {"id": "openSound", "name": "OpenSound"},
    {"id": "closeSound", "name": "CloseSound"},
    {"id": "player", "name": "Player", "tag": "Player", "position": [10, 0, 0], "components": [
      {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.3}]}
  ]
})";

struct Door : ::testing::Test {
  engine::Runtime rt{{.headless = true,
                      .fixedFrameTime = 0.02,
                      .contentDir = test::contentDir(),
                      .dataDir = ":memory:"}};
  doorOpenandClose* door = nullptr;
  engine::Animator* anim = nullptr;

  void SetUp() override {
    rt.service<engine::PhysicsWorld>();
    rt.scenes().setContentDir(test::contentDir());
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), kDoorScene, "door.json", error)) << error;
    door = rt.scene().findComponent<doorOpenandClose>();
    anim = rt.scene().findComponent<engine::Animator>();
    // Two frames let the door start and hide its texts before a test looks.
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  void walk(Vec3 to) {
    rt.scene().findByName("Player")->getComponent<engine::Rigidbody>()->movePosition(to);
    frames(2);
  }
  void tap(const char* key) {
    engine::Input::get().scripted().tap(key);
    frames(2);
  }
  // findByName passes over inactive objects, so a null result means hidden. A misspelt name would
  // also read as hidden.
  bool shown(const char* name) { return rt.scene().findByName(name) != nullptr; }
};

}  // namespace

TEST_F(Door, EOpensFromInsideAndPressingItAgainFiresOpenAgain) {
  EXPECT_FALSE(shown("OpenText"));
  walk({0, 1, 0});
  EXPECT_TRUE(shown("OpenText"));
  tap("e");
  EXPECT_TRUE(door->doorOpen);
  EXPECT_TRUE(shown("CloseText"));
  EXPECT_FALSE(shown("OpenText"));
  EXPECT_TRUE(shown("OpenSound"));
  // 60 frames are 1.2 s, enough for the opening clip to finish; the check for Open makes sure the
  // later Opening comes from the second press.
  frames(60);
  ASSERT_TRUE(anim->isInState("Open"));
  tap("e");
  EXPECT_TRUE(anim->isInState("Opening")) << "the second press fired Open again";
  EXPECT_TRUE(door->doorOpen);
  EXPECT_TRUE(door->T_ActivatedClose);
}

TEST_F(Door, FOpensNothingAndClosesOnlyAnOpenDoorFromInside) {
  walk({0, 1, 0});
  // F is held for 30 frames, not tapped, so a closed door gets many chances to react and must stay
  // Closed.
  engine::Input::get().scripted().press("f");
  frames(30);
  engine::Input::get().scripted().release("f");
  EXPECT_FALSE(door->doorOpen);
  EXPECT_TRUE(anim->isInState("Closed"));
  tap("e");
  frames(60);
  // Outside the trigger F does nothing to the open door.
  walk({10, 1, 0});
  EXPECT_FALSE(shown("CloseText"));
  engine::Input::get().scripted().press("f");
  frames(10);
  engine::Input::get().scripted().release("f");
  EXPECT_TRUE(door->doorOpen);
  EXPECT_TRUE(anim->isInState("Open"));
  // Inside it closes.
  walk({0, 1, 0});
  engine::Input::get().scripted().press("f");
  // Just 3 frames, so that Closing is checked while it still plays.
  frames(3);
  engine::Input::get().scripted().release("f");
  EXPECT_FALSE(door->doorOpen);
  EXPECT_TRUE(anim->isInState("Closing"));
  EXPECT_TRUE(shown("OpenText"));
  EXPECT_TRUE(shown("CloseSound"));
  EXPECT_FALSE(shown("OpenSound"));
}

TEST(CheckMoveTest, ReportsMovingWhileTheHistoryFillsAndShowsThePromptOnlyWhenStill) {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:"}};
  std::string error;
  ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), R"({"name": "Still", "objects": [
    {"id": "mgr", "name": "Mgr", "components": [{"type": "ControlManager", "getInPrompt": "@prompt"}]},
    {"id": "prompt", "name": "Prompt", "active": false},
    {"id": "car", "name": "Car", "position": [5, 0, 0],
     "components": [{"type": "CheckMove", "objectTransfom": "@car"}]}]})",
                                          "still.json", error))
      << error;
  auto* check = rt.scene().findComponent<CheckMove>();
  // Reached through the manager's reference, because the prompt starts inactive and a search by
  // name would miss it.
  auto* prompt = rt.scene().findComponent<platform::ControlManager>()->getInPrompt.get();
  // The history starts at the origin, away from where the car stands.
  const bool expected[] = {true, true, false, false};
  for (int frame = 0; frame < 4; ++frame) {
    rt.frame();
    EXPECT_EQ(check->IsMoving(), expected[frame]) << "frame " << frame;
    EXPECT_EQ(prompt->activeSelf(), !expected[frame]) << "frame " << frame;
  }
  // A shift of 0.001 units in one frame is enough to count as moving, and the prompt is hidden in
  // that same frame.
  check->transform().setPosition({5.001f, 0, 0});
  rt.frame();
  EXPECT_TRUE(check->IsMoving());
  EXPECT_FALSE(prompt->activeSelf());
}
