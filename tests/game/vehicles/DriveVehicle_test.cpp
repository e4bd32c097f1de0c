// Getting in and out of cars and bikes through real handle triggers and the
// character's real animator: the walker stands in a handle trigger, asks to
// drive with F (or the on-screen flag in touch mode) and goes through the
// sequence the animator's clips pace.
#include "game/vehicles/DriveVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/state/SharedState.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/Bike.h"
#include "platform/vehicles/VehiclePackage.h"
#include "tests/support/SourcePath.h"

using engine::Vec3;

namespace {

// A car, a bike, a root with both fittings and one with neither, each with a
// handle trigger on its left; the walker starts well away from all of them.
constexpr const char* kScene = R"({
  "name": "GetIn",
  "objects": [
    {"id": "ground", "name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
    {"id": "managers", "name": "Managers", "components": [
      {"type": "ControlManager", "controlMode": 1, "getInPrompt": "@prompt"},
      {"type": "TrafficManager", "cameraObject": "@camera", "onFootCameraType": "Orbit"}]},
    {"id": "prompt", "name": "GetInPrompt", "active": false},
    {"id": "camera", "name": "Camera", "tag": "MainCamera", "components": [
      {"type": "Camera"}, {"type": "Orbit", "target": "@player"}, {"type": "VehicleCamera", "enabled": false}]},
    {"template": "templates/city_car0.json", "id": "car", "position": [0, 0.05, 0]},
    {"template": "templates/bike.json", "id": "bike", "position": [30, 0.05, 0]},
    {"id": "both", "name": "Both", "position": [60, 0, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true},
      {"type": "AIVehicle"},
      {"type": "CarComponents", "handleTrigger": "@bothHandle", "door": "@bothDoor", "sitPoint": "@bothSeat"},
      {"type": "BikeComponents", "handleTrigger": "@bothHandle", "sitPoint": "@bothSeat"}],
     "children": [
      {"id": "bothHandle", "name": "Handle", "tag": "HandleTrigger", "position": [-1.4, 0, 0],
       "components": [{"type": "BoxCollider", "size": [1.6, 2, 1.6], "center": [0, 1, 0], "isTrigger": true}]},
      {"id": "bothDoor", "name": "Door", "position": [-0.9, 0.8, 0.5]},
      {"id": "bothSeat", "name": "Seat", "position": [-0.4, 0.5, 0]}]},
    {"id": "neither", "name": "Neither", "position": [90, 0, 0], "components": [{"type": "Rigidbody", "isKinematic": true}],
     "children": [
      {"id": "neitherHandle", "name": "Handle", "tag": "HandleTrigger", "position": [-1.4, 0, 0],
       "components": [{"type": "BoxCollider", "size": [1.6, 2, 1.6], "center": [0, 1, 0], "isTrigger": true}]}]},
    {"id": "player", "name": "Player", "tag": "Player", "position": [-20, 0.1, 0], "components": [
      {"type": "Rigidbody", "mass": 70, "freezeRotation": true},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "Animator", "controller": "animators/walker.json"},
      {"type": "ThirdPersonCharacter"},
      {"type": "ThirdPersonUserControl", "cameraTransform": "@camera"},
      {"type": "NavMeshObstacle"},
      {"type": "DriveVehicle",
       "characterComponents": {"myRigidbody": "@player", "myCollider": "@player", "myNavMeshObstacle": "@player",
                               "myThirdPersonCharacter": "@player", "myThirdPersonUserControl": "@player"},
       "InCarMusic": "audio/music_car.sfx.json", "OutCarMusic": "audio/music_foot.sfx.json",
       "Drives": "@seated", "NDrives": "@figure", "Music": "@music",
       "inMan01": "@voice1", "inMan02": "@voice2", "inMan03": "@voice3", "inMan04": "@voice4", "inMan05": "@voice5",
       "DriveUi": "@driveUi", "NDriveUi": "@walkUi"}],
     "children": [
      {"id": "figure", "name": "Figure", "children": [
        {"id": "figureBody", "name": "Body", "components": [{"type": "MeshRenderer", "mesh": "builtin/box"}]}]},
      {"id": "seated", "name": "Seated", "active": false},
      {"id": "music", "name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false}]},
      {"id": "voice1", "name": "V1", "components": [{"type": "AudioSource", "clip": "audio/hello_man1.sfx.json", "playOnAwake": false}]},
      {"id": "voice2", "name": "V2", "components": [{"type": "AudioSource", "clip": "audio/hello_man2.sfx.json", "playOnAwake": false}]},
      {"id": "voice3", "name": "V3", "components": [{"type": "AudioSource", "clip": "audio/hello_man3.sfx.json", "playOnAwake": false}]},
      {"id": "voice4", "name": "V4", "components": [{"type": "AudioSource", "clip": "audio/hello_man4.sfx.json", "playOnAwake": false}]},
      {"id": "voice5", "name": "V5", "components": [{"type": "AudioSource", "clip": "audio/hello_man5.sfx.json", "playOnAwake": false}]}]},
    {"id": "driveUi", "name": "DriveUi", "active": false},
    {"id": "walkUi", "name": "WalkUi"}
  ]
})";

// Each test gets its own runtime and scene with a fixed frame time and seed, so frame counts and
// random choices repeat from run to run. SetUp fills dv and prompt; the helpers then move the
// walker, and the tests press keys and step frames to carry the sequences forward.
struct GetIn : ::testing::Test {
  engine::Runtime rt{{.headless = true,
                      .fixedFrameTime = 0.02,
                      .contentDir = test::contentDir(),
                      .dataDir = ":memory:",
                      .seed = 3}};
  DriveVehicle* dv = nullptr;
  engine::SceneObject* prompt = nullptr;

  void SetUp() override {
    // Static state outlives a runtime, so what an earlier test in this process left behind is
    // cleared before the scene is loaded.
    resetSharedStateForTests();
    rt.service<engine::PhysicsWorld>();
    rt.service<engine::AudioSystem>();
    rt.scenes().setContentDir(test::contentDir());
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), kScene, "getin.json", error)) << error;
    dv = rt.scene().findComponent<DriveVehicle>();
    // The prompt starts inactive and findByName passes over inactive objects, so the full object
    // list is searched.
    for (auto* o : rt.scene().objects())
      if (o->name() == "GetInPrompt") prompt = o;
    ASSERT_TRUE(dv && prompt);
    seconds(0.2f);
  }
  void seconds(float s) {
    // Rounds instead of truncating: 0.2f / 0.02f may come out slightly under 10, and a cast alone
    // would then run 9 frames.
    for (int i = 0; i < static_cast<int>(std::lround(s / 0.02f)); ++i) rt.frame();
  }
  bool until(const std::function<bool()>& done, float limit = 10.0f) {
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame. The default limit of 10 s is about 500 frames of game time, not of
    // real time.
    for (int i = 0; i < static_cast<int>(limit / 0.02f); ++i) {
      if (done()) return true;
      rt.frame();
    }
    return done();
  }
  engine::ScriptedInputSource& keys() { return engine::Input::get().scripted(); }
  engine::SceneObject& root(const char* name) {
    // Skips objects with a parent, so a child inside a vehicle template that shares the name is
    // not returned.
    for (auto* o : rt.scene().objects())
      if (o->name() == name && !o->transform().parent()) return *o;
    throw std::runtime_error(name);
  }
  // Puts the walker just beside a vehicle's handle, inside its trigger.
  void standAtHandleOf(engine::SceneObject& vehicle) {
    engine::Transform* handle = nullptr;
    for (auto* t : vehicle.getComponentsInChildren<engine::Collider>())
      if (t->compareTag("HandleTrigger")) handle = &t->transform();
    ASSERT_NE(handle, nullptr);
    // Moves the body, not the transform, and then runs 10 frames so the physics step can report
    // the walker inside the trigger before the test goes on.
    dv->characterComponents.myRigidbody->movePosition(handle->position() +
                                                      Vec3{-0.3f, 0.05f, 0.2f});
    seconds(0.2f);
  }
  platform::AIVehicle* ai(const char* name) {
    return root(name).getComponent<platform::AIVehicle>();
  }
  float doorAngle() {
    // The angle to the identity rotation has no sign: it reads 0 for a shut door and grows
    // whichever way the door swings. This relies on the door having no local rotation at rest.
    auto* fit = root("CityCar").getComponent<platform::CarComponents>();
    return engine::angle(fit->door->localRotation(), engine::Quat::identity());
  }
  int voicesPlayed() {
    int n = 0;
    // Counts by object name: V1 to V5 have two characters and begin with V, so Music is left out.
    // The list is not cleared between rides, so the tests compare running totals.
    for (const auto& r : engine::AudioSystem::get().played())
      n += r.object.size() == 2 && r.object[0] == 'V' ? 1 : 0;
    return n;
  }
};

}  // namespace

// DUI is true during the stay and false after the walker leaves. While it is raised, a prompt
// hidden by hand stays hidden; a new visit shows it again.
TEST_F(GetIn, TheDriveRequestOnlyCountsInsideAHandleTriggerAndThePromptShowsOncePerStay) {
  // Outside every trigger: F does nothing.
  keys().press("f");
  seconds(1.0f);
  keys().release("f");
  EXPECT_FALSE(dv->gettingOnCar);
  EXPECT_FALSE(dv->gettingOnBike);
  EXPECT_FALSE(prompt->activeSelf());
  // In the car's trigger without a request: the prompt shows, once for the stay.
  standAtHandleOf(root("CityCar"));
  EXPECT_TRUE(prompt->activeSelf());
  EXPECT_TRUE(dv->DUI);
  prompt->setActive(false);  // hidden by someone else: this stay does not show it again
  seconds(0.5f);
  EXPECT_FALSE(prompt->activeSelf());
  EXPECT_FALSE(dv->gettingOnCar);
  // Leaving and coming back is a new stay.
  dv->characterComponents.myRigidbody->movePosition({-20, 0.1f, 0});
  seconds(0.2f);
  EXPECT_FALSE(dv->DUI);
  standAtHandleOf(root("CityCar"));
  EXPECT_TRUE(prompt->activeSelf());
}

// One row per vehicle: the root's name and the sequence a press of F there must start. Both flags
// false means that no sequence starts.
struct Root {
  const char* name;
  bool car, bike;
};
// GetIn already derives from Test, so the parameter comes in through WithParamInterface instead of
// TestWithParam, which would add a second Test base.
struct WhichSequence : GetIn, ::testing::WithParamInterface<Root> {};

// Both fittings: the bike's win. Neither: ignored, the prompt stays up.
TEST_P(WhichSequence, ARootStarts) {
  const Root& c = GetParam();
  standAtHandleOf(root(c.name));
  keys().press("f");
  seconds(0.1f);
  keys().release("f");
  EXPECT_EQ(dv->gettingOnCar, c.car);
  EXPECT_EQ(dv->gettingOnBike, c.bike);
  EXPECT_EQ(prompt->activeSelf(), !c.car && !c.bike);
}

// The root name becomes the test's suffix. gtest accepts letters, digits and underscores there and
// needs the names to differ, which a new row must respect.
INSTANTIATE_TEST_SUITE_P(Roots, WhichSequence,
                         ::testing::Values(Root{"CityCar", true, false}, Root{"Bike", false, true},
                                           Root{"Both", false, true},
                                           Root{"Neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetIn, FHeldThroughTheEntryLeadsOutOnceTheSeatedStateHasPlayed) {
  standAtHandleOf(root("CityCar"));
  keys().press("f");
  ASSERT_TRUE(until([&] { return dv->playerCarStatus == PlayerCarStatus::Sit; }));
  float seatedAt = engine::Time::time();
  ASSERT_TRUE(until([&] { return dv->playerCarStatus == PlayerCarStatus::OutCar; }, 3.0f));
  float seatedFor = engine::Time::time() - seatedAt;
  // "Car Sit" lasts one second: the way out starts as it has played once.
  EXPECT_NEAR(seatedFor, 1.0f, 0.1f);
  keys().release("f");
}

TEST_F(GetIn, InTouchModeTheRaisedFlagNeverLeadsStraightBackOut) {
  // The scene loads with controlMode 1, which takes the keyboard; the switch to touch comes before
  // the walker reaches the handle.
  platform::ControlManager::instance()->controlMode = platform::kControlTouch;
  standAtHandleOf(root("CityCar"));
  keys().press("f");  // a keyboard F counts for nothing in touch mode
  seconds(0.3f);
  keys().release("f");
  EXPECT_FALSE(dv->gettingOnCar);
  platform::ControlManager::instance()->GetIn();
  seconds(0.1f);
  EXPECT_TRUE(dv->gettingOnCar);
  ASSERT_TRUE(until([&] { return dv->playerCarStatus == PlayerCarStatus::Sit; }));
  // With a held F the way out starts after about 1 s seated, so still sitting after 3 s shows that
  // the request that led in is not read as a request to leave. That takes the call to GetOut
  // below.
  seconds(3.0f);
  EXPECT_EQ(dv->playerCarStatus, PlayerCarStatus::Sit);
  platform::ControlManager::instance()->GetOut();
  ASSERT_TRUE(until([&] { return !dv->gettingOnCar; }));
  EXPECT_EQ(ai("CityCar")->trafficStatus, platform::kTrafficEmptyEngineOff);
}

TEST_F(GetIn, TheDoorSwingsTo45DegreesAtItsOwnSpeedsAndShutsAgain) {
  standAtHandleOf(root("CityCar"));
  keys().press("f");
  seconds(0.1f);
  keys().release("f");
  // The widest angle and highest speed seen in one status. Speeds are in degrees per second: a
  // step of 6 degrees in a 0.02 s frame counts as 300, one of 5 degrees as 250.
  struct Phase {
    float widest = 0, fastest = 0;
  };
  // Indexed by the numeric value of PlayerCarStatus, so the size must stay above the largest one.
  // Entry and exit are kept apart because both can pass through the same status.
  Phase in[7], out[7];
  bool leaving = false;
  float last = doorAngle();
  ASSERT_TRUE(until(
      [&] {
        // until calls this once per frame, so last and now lie one frame apart. On the first Sit
        // frame F goes down and the samples switch to out. F is released when OutCar begins, so it
        // is up again by the time the walker stands near the handle, where a held F asks to drive.
        if (dv->playerCarStatus == PlayerCarStatus::Sit && !leaving) {
          leaving = true;
          keys().press("f");
        }
        if (leaving && dv->playerCarStatus == PlayerCarStatus::OutCar) keys().release("f");
        float now = doorAngle();
        Phase& p = (leaving ? out : in)[static_cast<int>(dv->playerCarStatus)];
        p.widest = std::max(p.widest, now);
        p.fastest = std::max(p.fastest, std::fabs(now - last) / 0.02f);
        last = now;
        return leaving && !dv->gettingOnCar;
      },
      20.0f));
  auto at = [](Phase* p, PlayerCarStatus s) { return p[static_cast<int>(s)]; };
  EXPECT_NEAR(at(in, PlayerCarStatus::OpenDoor).widest, 45.0f, 0.5f);
  EXPECT_LE(at(in, PlayerCarStatus::OpenDoor).fastest, 300.5f);
  EXPECT_GT(at(in, PlayerCarStatus::OpenDoor).fastest, 250.5f);  // it opens at 300, not 250
  EXPECT_LE(at(in, PlayerCarStatus::RollDoor).fastest, 250.5f);
  EXPECT_NEAR(at(out, PlayerCarStatus::OutCar).widest, 45.0f, 0.5f);
  EXPECT_LE(at(out, PlayerCarStatus::OutCar).fastest, 250.5f);
  EXPECT_LT(doorAngle(), 0.5f) << "shut again at the end";
}

TEST_F(GetIn, MusicVoiceAndControlsFollowTheCarOnlyAndStatusesAfterLeaving) {
  auto& music = *rt.scene().findByName("Music")->getComponent<engine::AudioSource>();
  EXPECT_EQ(music.clip, dv->OutCarMusic) << "on-foot music from the first frame";
  // Fetched while active and kept, because findByName passes over inactive objects and this one is
  // hidden during the car ride.
  auto* walkUi = rt.scene().findByName("WalkUi");
  ASSERT_TRUE(walkUi);
  // A car ride: in-car music and the driving controls while seated, one voice line.
  standAtHandleOf(root("CityCar"));
  keys().press("f");
  seconds(0.1f);
  keys().release("f");
  ASSERT_TRUE(until([&] { return dv->playerCarStatus == PlayerCarStatus::Sit; }));
  seconds(1.5f);
  EXPECT_EQ(music.clip, dv->InCarMusic);
  EXPECT_TRUE(music.isPlaying());
  // DriveUi starts inactive, so being found by name at all means it has been shown.
  EXPECT_TRUE(rt.scene().findByName("DriveUi"));
  EXPECT_FALSE(walkUi->activeSelf());
  EXPECT_EQ(voicesPlayed(), 1);
  keys().press("f");
  ASSERT_TRUE(until([&] { return !dv->gettingOnCar; }));
  // F stays down until the exit is over and goes up before another frame runs, so the same press
  // cannot start a new entry.
  keys().release("f");
  seconds(0.2f);
  // A car is left with its engine off; the bike further down is left with its engine on.
  EXPECT_EQ(ai("CityCar")->trafficStatus, platform::kTrafficEmptyEngineOff);
  EXPECT_EQ(music.clip, dv->OutCarMusic);
  EXPECT_TRUE(walkUi->activeSelf());
  EXPECT_EQ(voicesPlayed(), 1);
  // A bike ride: the on-foot music and controls stay, no voice line.
  standAtHandleOf(root("Bike"));
  keys().press("f");
  seconds(0.1f);
  keys().release("f");
  ASSERT_TRUE(until([&] { return dv->playerBikeStatus == PlayerBikeStatus::Sit; }));
  seconds(1.5f);
  EXPECT_EQ(ai("Bike")->trafficStatus, platform::kTrafficPlayer);
  EXPECT_EQ(music.clip, dv->OutCarMusic);
  EXPECT_TRUE(walkUi->activeSelf());
  EXPECT_EQ(voicesPlayed(), 1);
  keys().press("f");
  ASSERT_TRUE(until([&] { return !dv->gettingOnBike; }));
  keys().release("f");
  EXPECT_EQ(ai("Bike")->trafficStatus, platform::kTrafficEmptyEngineOn);
  // A second car ride gets a new voice line.
  standAtHandleOf(root("CityCar"));
  keys().press("f");
  seconds(0.1f);
  keys().release("f");
  ASSERT_TRUE(until([&] { return dv->playerCarStatus == PlayerCarStatus::Sit; }));
  seconds(0.5f);
  // Running total: one line from the first car ride, none from leaving it or from the bike, one
  // from this ride.
  EXPECT_EQ(voicesPlayed(), 2);
}
