// The free-roam district as a player meets it, headless and in process: walk
// to a parked car, get in, drive a block, get out, walk to a bike, ride it
// and get off. Each step prints where the player is, the traffic statuses
// and which camera drives the view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "game/cameras/Orbit.h"
#include "game/cameras/VehicleCamera.h"
#include "game/state/SharedState.h"
#include "game/vehicles/DriveVehicle.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/Bike.h"
#include "platform/vehicles/VehicleControl.h"
#include "platform/vehicles/VehiclePackage.h"

using engine::Vec3;

namespace {

struct FreeRoam : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:", .seed = 13}};
  DriveVehicle* walker = nullptr;

  void SetUp() override {
    resetSharedStateForTests();
    rt.service<engine::PreferenceStore>();
    rt.service<engine::Input>();
    rt.service<engine::AudioSystem>();
    std::string error;
    ASSERT_TRUE(engine::installContent(rt, error)) << error;
    rt.scenes().load("FreeRoam");
    rt.scenes().applyPending();
    seconds(1.0f);
    walker = rt.scene().findComponent<DriveVehicle>();
    ASSERT_NE(walker, nullptr);
  }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / 0.02f); ++i) rt.frame();
  }
  // Frames until `done`, at most `limit` seconds; false when it never happened.
  bool until(const std::function<bool()>& done, float limit) {
    for (int i = 0; i < static_cast<int>(limit / 0.02f); ++i) {
      if (done()) return true;
      rt.frame();
    }
    return done();
  }
  engine::ScriptedInputSource& in() { return engine::Input::get().scripted(); }
  Vec3 player() const { return walker->transform().position(); }

  // Walks (running) to a world point, steering with the stick relative to the view.
  bool walkTo(Vec3 target, float within = 0.35f) {
    in().press("left shift");
    bool arrived = until(
        [&] {
          Vec3 to = target - player();
          to.y = 0;
          if (to.length() < within) return true;
          Vec3 fwd = engine::Camera::main()->transform().forward();
          fwd.y = 0;
          fwd = fwd.normalized();
          Vec3 right{fwd.z, 0, -fwd.x};
          Vec3 d = to.normalized() * std::min(1.0f, to.length() / 1.5f + 0.25f);
          in().setAxis("Vertical", engine::dot(d, fwd));
          in().setAxis("Horizontal", engine::dot(d, right));
          return false;
        },
        40.0f);
    in().clearAxis("Vertical");
    in().clearAxis("Horizontal");
    in().release("left shift");
    seconds(0.3f);
    return arrived;
  }
  // F held for a few frames: a drive or leave request.
  void tapF() {
    in().press("f");
    seconds(0.1f);
    in().release("f");
  }

  // With CURBSIDE_SHOTS_DIR set, a picture of the next frame goes there (for looking at).
  void shot(const char* name) {
    const char* dir = std::getenv("CURBSIDE_SHOTS_DIR");
    if (!dir) return;
    rt.service<engine::Renderer>().requestScreenshot(std::string(dir) + "/" + name + ".png");
    rt.frame();
  }

  std::string liveCamera() {
    auto* tm = platform::TrafficManager::instance();
    if (!tm) return "none";
    bool vehicle = tm->vehicleCamera && tm->vehicleCamera->enabled();
    bool foot = tm->onFootCamera && tm->onFootCamera->enabled();
    if (vehicle && !foot) return "VehicleCamera";
    if (foot && !vehicle) return "Orbit";
    return "both or neither";
  }
  void report(const char* step, const platform::AIVehicle* car, const platform::AIVehicle* bike) {
    Vec3 p = player();
    std::printf(
        "[free roam] %-34s player (%7.2f, %5.2f, %7.2f)  car status %d  bike status %d  camera "
        "%s\n",
        step, p.x, p.y, p.z, car ? car->trafficStatus : -1, bike ? bike->trafficStatus : -1,
        liveCamera().c_str());
  }
};

}  // namespace

TEST_F(FreeRoam, WalkDriveAWalkAndRideABike) {
  auto* carRoot = rt.scene().findByName("CityCar");
  ASSERT_NE(carRoot, nullptr);
  auto* car = carRoot->getComponent<platform::CarComponents>();
  auto* carAI = carRoot->getComponent<platform::AIVehicle>();
  auto* bikeRoot = rt.scene().findByName("Bike");
  ASSERT_NE(bikeRoot, nullptr);
  auto* bike = bikeRoot->getComponent<platform::BikeComponents>();
  auto* bikeAI = bikeRoot->getComponent<platform::AIVehicle>();
  ASSERT_TRUE(car && carAI && bike && bikeAI);
  auto* prompt = platform::ControlManager::instance()->getInPrompt.get();
  ASSERT_NE(prompt, nullptr);
  report("start, on foot", carAI, bikeAI);
  EXPECT_EQ(liveCamera(), "Orbit");
  EXPECT_EQ(carAI->trafficStatus, platform::kTrafficEmptyEngineOff);
  EXPECT_FALSE(prompt->activeSelf());

  // 1. Walk to the car's door handle: the get-in prompt shows.
  ASSERT_TRUE(walkTo(car->handleTrigger->position()))
      << "stuck at " << player().x << ", " << player().z;
  report("at the car's handle", carAI, bikeAI);
  EXPECT_TRUE(prompt->activeSelf());

  // 2. Get in: the door swings open and shut, the character sits, the
  // follow camera takes the view and the car is the player's.
  tapF();
  ASSERT_TRUE(walker->gettingOnCar);
  float widestDoor = 0;
  bool doorShot = false;
  ASSERT_TRUE(until(
      [&] {
        widestDoor = std::max(widestDoor,
                              engine::angle(car->door->localRotation(), engine::Quat::identity()));
        if (!doorShot && widestDoor > 44.0f) {
          doorShot = true;
          shot("car_door_open");
        }
        return walker->playerCarStatus == PlayerCarStatus::Sit;
      },
      10.0f));
  seconds(1.5f);
  shot("seated_follow_camera");
  report("seated in the car", carAI, bikeAI);
  EXPECT_NEAR(widestDoor, 45.0f, 0.5f);
  EXPECT_LT(engine::angle(car->door->localRotation(), engine::Quat::identity()), 0.5f);
  EXPECT_EQ(carAI->trafficStatus, platform::kTrafficPlayer);
  EXPECT_EQ(liveCamera(), "VehicleCamera");
  EXPECT_EQ(walker->transform().parent(), car->sitPoint.get());
  auto* follow =
      dynamic_cast<VehicleCamera*>(platform::TrafficManager::instance()->vehicleCamera.get());
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->target.get(), &carRoot->transform());
  // The interior view looks out of the player's eyes: their seated figure
  // hides there and shows again in the other views.
  engine::Transform* seated = walker->transform().find("Seated");
  ASSERT_NE(seated, nullptr);
  engine::Transform* figure = seated->find("Figure");
  ASSERT_NE(figure, nullptr);
  engine::SceneObject* seatedFigure = &figure->object();
  EXPECT_TRUE(seatedFigure->activeInHierarchy());
  in().tap("c");
  seconds(0.2f);
  EXPECT_EQ(follow->Switch, 3);
  EXPECT_FALSE(seatedFigure->activeSelf());
  in().tap("c");
  seconds(0.2f);
  in().tap("c");
  seconds(0.2f);
  EXPECT_EQ(follow->Switch, 0);
  EXPECT_TRUE(seatedFigure->activeInHierarchy());

  // 3. Drive a block along the promenade and stop.
  Vec3 before = carRoot->transform().position();
  in().press("up");
  seconds(4.0f);
  in().release("up");
  in().press("down");
  until([&] { return carRoot->getComponent<VehicleControl>()->speed() < 0.3f; }, 6.0f);
  in().release("down");
  seconds(0.5f);
  float driven = engine::distance(before, carRoot->transform().position());
  report("after driving a block", carAI, bikeAI);
  EXPECT_GT(driven, 30.0f);
  EXPECT_LT(engine::distance(player(), car->sitPoint->position()), 0.05f)
      << "the driver rides along";

  // 4. Get out: the car stands empty with its engine off, the on-foot camera is back.
  tapF();
  ASSERT_TRUE(until([&] { return !walker->gettingOnCar; }, 10.0f));
  seconds(0.3f);
  report("out of the car", carAI, bikeAI);
  EXPECT_EQ(carAI->trafficStatus, platform::kTrafficEmptyEngineOff);
  EXPECT_EQ(liveCamera(), "Orbit");
  EXPECT_EQ(walker->transform().parent(), nullptr);
  EXPECT_LT(engine::distance(player(), car->handleTrigger->position()), 0.6f);

  // 5. Walk to the bike and ride it.
  ASSERT_TRUE(walkTo(bike->handleTrigger->position()))
      << "stuck at " << player().x << ", " << player().z;
  report("at the bike", carAI, bikeAI);
  tapF();
  ASSERT_TRUE(walker->gettingOnBike);
  ASSERT_TRUE(until([&] { return walker->playerBikeStatus == PlayerBikeStatus::Sit; }, 10.0f));
  seconds(0.5f);
  report("on the bike", carAI, bikeAI);
  EXPECT_EQ(bikeAI->trafficStatus, platform::kTrafficPlayer);
  EXPECT_EQ(liveCamera(), "VehicleCamera");
  EXPECT_EQ(walker->playerCarStatus, PlayerCarStatus::Idle)
      << "the car sequence stays idle on a bike";
  Vec3 bikeBefore = bikeRoot->transform().position();
  in().press("up");
  seconds(3.0f);
  shot("on_the_bike");
  in().release("up");
  in().press("down");
  until([&] { return bikeRoot->getComponent<platform::BikeControl>()->speed() < 0.3f; }, 6.0f);
  in().release("down");
  seconds(0.5f);
  report("after the ride", carAI, bikeAI);
  EXPECT_GT(engine::distance(bikeBefore, bikeRoot->transform().position()), 10.0f);
  EXPECT_GT(bikeRoot->transform().up().y, 0.95f) << "the bike stays up";

  // 6. Get off: the bike is left with its engine running.
  tapF();
  ASSERT_TRUE(until([&] { return !walker->gettingOnBike; }, 10.0f));
  seconds(0.3f);
  report("off the bike", carAI, bikeAI);
  EXPECT_EQ(bikeAI->trafficStatus, platform::kTrafficEmptyEngineOn);
  EXPECT_EQ(liveCamera(), "Orbit");
  EXPECT_EQ(walker->transform().parent(), nullptr);
}

// Not a check: pictures of the district for people to look at.
TEST_F(FreeRoam, ParkPicture) {
  if (!std::getenv("CURBSIDE_SHOTS_DIR")) GTEST_SKIP() << "set CURBSIDE_SHOTS_DIR for pictures";
  walker->characterComponents.myRigidbody->movePosition({90, 0.1f, 9.5f});
  walker->transform().setEulerAngles({0, 0, 0});
  auto* orbit = dynamic_cast<Orbit*>(platform::TrafficManager::instance()->onFootCamera.get());
  ASSERT_NE(orbit, nullptr);
  orbit->x = 0;
  orbit->y = 12;
  seconds(2.0f);
  shot("park_with_trees");
}

TEST_F(FreeRoam, TheOnScreenStickWalksTheCharacterWhereItPoints) {
  rt.service<engine::Renderer>();
  seconds(0.1f);
  Vec3 start = player();
  // The stick's centre sits 150 px in from the left, 210 px up (above the
  // banner's 60 px strip); hold above it.
  in().moveMouse({150, 310});
  in().mouseButton(0, true);
  seconds(2.0f);
  Vec3 moved = player() - start;
  in().mouseButton(0, false);
  seconds(0.5f);
  std::printf("[free roam] stick pushed up: moved (%.2f, %.2f)\n", moved.x, moved.z);
  // The view looks east along the promenade: up on the stick walks east.
  EXPECT_GT(moved.x, 2.0f);
  EXPECT_LT(std::fabs(moved.z), 0.5f);
  Vec3 stopped = player();
  seconds(1.0f);
  EXPECT_LT(engine::distance(stopped, player()), 0.3f) << "letting go stops it";
}

TEST_F(FreeRoam, TheHubsFreeRoamButtonOpensTheDistrictAndItsMenuLeadsBack) {
  rt.service<engine::Renderer>();
  rt.scenes().load("MainMenu");
  rt.scenes().applyPending();
  seconds(0.5f);
  engine::SceneObject* button = nullptr;
  for (auto* o : rt.scene().objects())
    if (o->name() == "FreeRoamButton") button = o;
  ASSERT_NE(button, nullptr);
  auto* rect = button->getComponent<engine::RectTransform>();
  ASSERT_NE(rect, nullptr);
  // Whichever card holds it, bring it on screen and click its middle.
  for (engine::Transform* t = &button->transform(); t; t = t->parent()) t->object().setActive(true);
  seconds(0.2f);
  in().click(rect->screenCenter());
  bool opened = until([&] { return rt.scenes().activeSceneName() == "FreeRoam"; }, 5.0f);
  ASSERT_TRUE(opened);

  // Escape opens the district's menu; its MAIN MENU goes back to the hub.
  seconds(0.5f);
  in().tap("escape");
  seconds(0.1f);
  engine::SceneObject* hub = rt.scene().findByName("MainMenuButton");
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(hub->activeInHierarchy());
  in().click(hub->getComponent<engine::RectTransform>()->screenCenter());
  EXPECT_TRUE(until([&] { return rt.scenes().activeSceneName() == "MainMenu"; }, 5.0f));
}

TEST_F(FreeRoam, TheOnScreenGetInAndGetOutButtonsWorkInEitherMode) {
  rt.service<engine::Renderer>();
  auto* car = rt.scene().findByName("CityCar")->getComponent<platform::CarComponents>();
  auto* cm = platform::ControlManager::instance();
  auto clickOn = [&](const char* name) {
    engine::SceneObject* o = rt.scene().findByName(name);
    ASSERT_NE(o, nullptr) << name << " is not shown";
    in().moveMouse(o->getComponent<engine::RectTransform>()->screenCenter());
    in().mouseButton(0, true);
    seconds(0.2f);
    in().mouseButton(0, false);
  };
  for (int mode : {platform::kControlSimple, platform::kControlTouch}) {
    SCOPED_TRACE(mode);
    cm->controlMode = mode;
    ASSERT_TRUE(walkTo(car->handleTrigger->position()));
    clickOn("GetInPrompt");
    EXPECT_TRUE(walker->gettingOnCar);
    ASSERT_TRUE(until([&] { return walker->playerCarStatus == PlayerCarStatus::Sit; }, 10.0f));
    seconds(1.2f);
    clickOn("GetOutButton");
    ASSERT_TRUE(until([&] { return !walker->gettingOnCar; }, 10.0f));
    EXPECT_EQ(walker->transform().parent(), nullptr);
    // Step away so the next round comes to the handle afresh.
    ASSERT_TRUE(walkTo(car->handleTrigger->position() + Vec3{-4, 0, -1}));
  }
}
