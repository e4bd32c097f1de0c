// The free-roam district as a player meets it, headless and in process: walk
// to a parked car, get in, drive a block, get out, walk to a bike, ride it
// and get off. Each step prints where the player is, the traffic statuses
// and which camera drives the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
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

// The district run at a frame step; `uneven` varies the frames around it
// (0.6, 1.0 and 1.4 times the step in turn), as a busy machine gives.
struct FreeRoamRun : ::testing::Test {
  explicit FreeRoamRun(float frameStep, bool uneven = false)
      : step(frameStep), uneven(uneven), clock(new engine::ManualClock(frameStep)) {}
  float step;
  bool uneven;
  engine::ManualClock* clock;  // owned by rt
  engine::Runtime rt{{.headless = true, .dataDir = ":memory:", .seed = 13},
                     std::unique_ptr<engine::Clock>(clock)};
  int tick = 0;
  DriveVehicle* walker = nullptr;

  void frame() {
    if (uneven) clock->setStep(step * ((tick++ % 3) * 0.4 + 0.6));
    rt.frame();
  }
  int frames(float s) const { return static_cast<int>(s / step + 0.5f); }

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
    for (int i = 0; i < frames(s); ++i) frame();
  }
  // Frames until `done`, at most `limit` seconds; false when it never happened.
  bool until(const std::function<bool()>& done, float limit) {
    for (int i = 0; i < frames(limit); ++i) {
      if (done()) return true;
      frame();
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

  // The key hints on screen now, joined by " | ".
  std::string keysShown() {
    std::string shown;
    for (engine::SceneObject* o : rt.scene().objects())
      if (o->name() == "Hint" && o->activeInHierarchy())
        shown += (shown.empty() ? "" : " | ") + o->getComponent<engine::Text>()->text;
    return shown;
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

struct FreeRoam : FreeRoamRun {
  FreeRoam() : FreeRoamRun(0.02f) {}
};

struct FreeRoamFrameSteps : FreeRoamRun, ::testing::WithParamInterface<float> {
  FreeRoamFrameSteps() : FreeRoamRun(GetParam(), true) {}
};

constexpr const char* kWalkingKeys = "WASD walk, Shift run, F get in/out, right-drag look";
constexpr const char* kDrivingKeys = "WASD drive, Space hand brake, C view, F get out";

float doorAngle(const platform::CarComponents& car) {
  return engine::angle(car.door->localRotation(), engine::Quat::identity());
}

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
  EXPECT_EQ(keysShown(), kWalkingKeys);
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
  EXPECT_EQ(keysShown(), kDrivingKeys);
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
  EXPECT_EQ(keysShown(), kWalkingKeys);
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

// A shut door must look shut: its pane lies along the cabin's side glass,
// which leans in toward the roof, instead of standing out past it.
TEST_F(FreeRoam, AShutCarDoorsPaneLiesAlongTheCabin) {
  auto cars = rt.scene().findComponents<platform::CarComponents>();
  ASSERT_FALSE(cars.empty());
  for (auto* car : cars) {
    engine::Transform& root = car->transform();
    ASSERT_LT(engine::angle(car->door->localRotation(), engine::Quat::identity()), 0.01f);
    auto* glass = root.find("Glass")->object().getComponent<engine::MeshRenderer>();
    auto* pane = car->door->find("DoorWindow")->object().getComponent<engine::MeshRenderer>();
    ASSERT_TRUE(glass && glass->mesh && pane && pane->mesh);
    // The side glass as a line from its sill up to its widest point near the roof.
    auto local = [&](engine::Transform& t, Vec3 p) {
      return root.inverseTransformPoint(t.transformPoint(p));
    };
    float sillY = 1e9f, sillW = 0, roofY = 0, roofW = 0;
    for (auto& v : glass->mesh->vertices)
      sillY = std::min(sillY, local(glass->transform(), v.position).y);
    for (auto& v : glass->mesh->vertices) {
      Vec3 p = local(glass->transform(), v.position);
      if (p.y < sillY + 0.05f)
        sillW = std::max(sillW, std::fabs(p.x));
      else if (p.y > sillY + 0.2f && std::fabs(p.x) > roofW)
        roofW = std::fabs(p.x), roofY = p.y;
    }
    ASSERT_GT(roofY, sillY);
    for (auto& v : pane->mesh->vertices) {
      Vec3 p = local(pane->transform(), v.position);
      float k = std::clamp((p.y - sillY) / (roofY - sillY), 0.0f, 1.0f);
      float side = sillW + (roofW - sillW) * k;
      EXPECT_LT(std::fabs(p.x), side + 0.1f)
          << root.object().name() << ": the pane stands out at height " << p.y;
    }
  }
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

// Slow frame rates: the door still opens fully and comes back to rest, and W drives.
TEST_P(FreeRoamFrameSteps, TheDoorShutsAndTheCarDrivesOnW) {
  auto* carRoot = rt.scene().findByName("CityCar");
  ASSERT_NE(carRoot, nullptr);
  auto* car = carRoot->getComponent<platform::CarComponents>();
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(walkTo(car->handleTrigger->position()))
      << "stuck at " << player().x << ", " << player().z;

  // F held as a person holds it, longer than a tap.
  in().press("f");
  seconds(0.3f);
  in().release("f");
  ASSERT_TRUE(walker->gettingOnCar);
  float widest = 0;
  ASSERT_TRUE(until(
      [&] {
        widest = std::max(widest, doorAngle(*car));
        return walker->playerCarStatus == PlayerCarStatus::Sit;
      },
      10.0f));
  EXPECT_NEAR(widest, 45.0f, 0.5f) << "the door opens fully on the way in";
  EXPECT_LT(doorAngle(*car), 0.5f) << "the door is shut once seated";

  seconds(1.0f);
  Vec3 before = carRoot->transform().position();
  in().press("w");
  seconds(1.5f);
  in().release("w");
  EXPECT_GT(engine::distance(before, carRoot->transform().position()), 1.0f) << "W drives the car";
  seconds(2.0f);

  in().press("f");
  seconds(0.3f);
  in().release("f");
  widest = 0;
  ASSERT_TRUE(until(
      [&] {
        widest = std::max(widest, doorAngle(*car));
        return !walker->gettingOnCar;
      },
      10.0f));
  EXPECT_NEAR(widest, 45.0f, 0.5f) << "the door opens fully on the way out";
  EXPECT_LT(doorAngle(*car), 0.5f) << "the door is shut once out";
  EXPECT_EQ(walker->transform().parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, FreeRoamFrameSteps, ::testing::Values(0.05f, 0.1f),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param * 1000 + 0.5f)) + "ms";
                         });

// A person leans on a parked car; they do not shove it along the kerb.
TEST_F(FreeRoam, RunningIntoAParkedCarDoesNotShoveIt) {
  auto* car = rt.scene().findComponent<platform::CarComponents>();
  ASSERT_NE(car, nullptr);
  engine::Transform& root = car->transform();
  struct Case {
    const char* from;
    Vec3 local;  // where the run starts, in the car's space
  };
  for (const Case& c : {Case{"the side", {-3.5f, 0, 0}}, Case{"the nose", {0, 0, 5.0f}}}) {
    Vec3 start = root.position();
    walker->characterComponents.myRigidbody->movePosition(root.transformPoint(c.local));
    seconds(0.5f);
    Vec3 toCar = start - player();
    toCar.y = 0;
    toCar = toCar.normalized();
    in().press("left shift");
    for (int i = 0; i < frames(3.0f); ++i) {
      Vec3 fwd = engine::Camera::main()->transform().forward();
      fwd.y = 0;
      fwd = fwd.normalized();
      in().setAxis("Vertical", engine::dot(toCar, fwd));
      in().setAxis("Horizontal", engine::dot(toCar, Vec3{fwd.z, 0, -fwd.x}));
      frame();
    }
    in().release("left shift");
    in().clearAxis("Vertical");
    in().clearAxis("Horizontal");
    seconds(0.5f);
    EXPECT_LT(engine::distance(start, root.position()), 0.1f) << "run into from " << c.from;
    EXPECT_LT(engine::distance(player(), start), 3.0f) << "the walker reached the car from " << c.from;
  }
}

// Seated at the wheel, the player's figure sits on the seat with the top of
// its head under the car's roof.
TEST_F(FreeRoam, TheSeatedFigureSitsOnTheSeatUnderTheRoof) {
  auto* car = rt.scene().findComponent<platform::CarComponents>();
  ASSERT_NE(car, nullptr);
  engine::Transform& root = car->transform();
  engine::Transform* seated = walker->transform().find("Seated");
  ASSERT_NE(seated, nullptr);
  // Seated, the character's root lies on the sit point: figure points in the car's space.
  auto inCar = [&](engine::Transform& t, Vec3 p) {
    Vec3 inCharacter = walker->transform().inverseTransformPoint(t.transformPoint(p));
    return root.inverseTransformPoint(car->sitPoint->transformPoint(inCharacter));
  };
  float roof = -1e9f;
  auto* body = root.find("Body")->object().getComponent<engine::MeshRenderer>();
  ASSERT_TRUE(body && body->mesh);
  for (auto& v : body->mesh->vertices)
    roof = std::max(roof, root.inverseTransformPoint(body->transform().transformPoint(v.position)).y);
  float head = -1e9f;
  for (auto* r : seated->object().getComponentsInChildren<engine::MeshRenderer>(true)) {
    ASSERT_NE(r->mesh, nullptr);
    for (auto& v : r->mesh->vertices) head = std::max(head, inCar(r->transform(), v.position).y);
  }
  float hips = inCar(*seated->find("Figure/LegL"), {0, 0, 0}).y;
  float seat = root.inverseTransformPoint(car->sitPoint->position()).y;
  EXPECT_LT(head, roof - 0.03f) << "the head pokes through the roof";
  EXPECT_NEAR(hips, seat, 0.05f) << "the hips sit on the seat";
}
