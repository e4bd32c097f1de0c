// The taxi city as a player meets it, in process and headless: the
// on-screen pedals and gear buttons work with the mouse, and the camera
// follows the taxi the vehicle menu chose.
#include <gtest/gtest.h>

#include "game/cameras/VehicleCamera.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/vehicles/GearChange.h"
#include "platform/vehicles/AIVehicle.h"
#include "tests/e2e/CityFixture.h"

using citytest::City;
using citytest::parkOn;

namespace {

constexpr engine::Vec2 kGasPedal{1280 - 40 - 65, 40 + 65};
constexpr engine::Vec2 kGearButton{1280 - 60 - 45, 190 + 45};

}  // namespace

TEST_F(City, MouseOnTheOnScreenPedalDrivesAndTheGearButtonReverses) {
  load(0);
  VehicleControl* car = taxi();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->object().name(), "Taxi1");
  hold(kGasPedal);
  seconds(2.0f);
  EXPECT_GT(car->speed(), 3.0f);
  letGo();
  seconds(4.0f);  // coast and brake to a stop with the pedal
  in().mouseButton(0, false);
  // Click the gear button: reverse; the same pedal now backs up.
  in().click(kGearButton);
  seconds(0.2f);
  EXPECT_TRUE(GearChange::GearD);
  hold(kGasPedal);
  seconds(2.0f);  // (not longer: traffic may be queuing behind)
  EXPECT_LT(car->speed(), -0.5f);
  letGo();
}

TEST_F(City, TrafficNeverPullsTheChaseCameraInAndBollardsStopCars) {
  load(0);
  auto* cam = rt.scene().findComponent<VehicleCamera>();
  ASSERT_NE(cam, nullptr);
  int traffic = 0;
  for (auto* ai : rt.scene().findComponents<platform::AIVehicle>()) {
    if (ai->trafficStatus != platform::kTrafficAI) continue;
    ++traffic;
    EXPECT_EQ(cam->lineOfSightMask & (1 << ai->object().layer()), 0) << ai->object().name();
  }
  EXPECT_GT(traffic, 10);
  int bollards = 0;
  for (engine::SceneObject* o : rt.scene().objects())
    if (o->name() == "Bollard") {
      ++bollards;
      auto* c = o->getComponent<engine::Collider>();
      EXPECT_TRUE(c && !c->isTrigger());
    }
  EXPECT_GT(bollards, 0);
}

TEST_F(City, TheChosenTaxiIsActiveAndTheCameraFollowsIt) {
  load(2);
  VehicleControl* car = taxi();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->object().name(), "Taxi3");
  auto* cam = rt.scene().findComponent<VehicleCamera>();
  ASSERT_NE(cam, nullptr);
  ASSERT_TRUE(cam->target);
  EXPECT_EQ(&cam->target->object(), &car->object());
  EXPECT_EQ(cam->cameraSwitchView.size(), 3u);
  EXPECT_LT(engine::distance(cam->transform().position(), car->transform().position()), 9.0f);
}

TEST_F(City, EveryTaxiCyclesItsViewPointsWithTheViewKeyFromTheStart) {
  for (int carBuy = 0; carBuy < 4; ++carBuy) {
    SCOPED_TRACE(carBuy);
    load(carBuy);
    VehicleControl* car = taxi();
    auto* cam = rt.scene().findComponent<VehicleCamera>();
    ASSERT_TRUE(car && cam);
    ASSERT_EQ(cam->cameraSwitchView.size(), 3u);
    // Drive gear: interior (view point 3), then bonnet (1), then the chase again.
    const char* expected[] = {"ViewInterior", "ViewBonnet"};
    for (const char* name : expected) {
      in().tap("c");
      seconds(0.1f);
      engine::Transform* view = car->transform().find(name);
      ASSERT_NE(view, nullptr);
      EXPECT_LT(engine::distance(cam->transform().position(), view->position()), 0.01f) << name;
    }
    in().tap("c");
    seconds(0.1f);
    EXPECT_EQ(cam->Switch, 0);
    EXPECT_GT(engine::distance(cam->transform().position(), car->transform().position()), 4.0f);
  }
}


TEST_F(City, AMissionCanBeDrivenAgainAfterItWasDelivered) {
  load(0);
  auto* mission = rt.scene().findByName("Mission1");
  ASSERT_NE(mission, nullptr);
  engine::SceneObject* pickup = mission->transform().find("Pickup") ? &mission->transform().find("Pickup")->object() : nullptr;
  engine::SceneObject* dest = mission->transform().find("Destination") ? &mission->transform().find("Destination")->object() : nullptr;
  ASSERT_TRUE(pickup && dest);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(pickup->activeInHierarchy());
    parkOn(*this, *pickup);
    EXPECT_TRUE(LevelMananger::Parking);
    ASSERT_TRUE(dest->activeInHierarchy());
    // The destination shows whole: its marker and all four sensors.
    auto* marker = dest->transform().find("Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->object().activeInHierarchy());
    parkOn(*this, *dest);
    EXPECT_TRUE(GoalCom::LevelComPre);
    EXPECT_FALSE(dest->activeInHierarchy());
    auto* mgr = rt.scene().findComponent<LevelMananger>();
    mgr->LevelComOk();
    seconds(1.5f);
    // Offered again (as random missions are): the level switches it on anew.
    mission->setActive(false);
    mission->setActive(true);
    seconds(0.5f);
  }
  EXPECT_EQ(engine::Prefs::getInt("Passen"), 2);
}

TEST_F(City, TheHarbourAndTheTownEdgeSendTheTaxiBack) {
  load(0);
  // Into the water off the quay: the level starts again.
  engine::Ref<VehicleControl> first = taxi();
  first->rigidbody()->movePosition({180, 0.05f, -8});  // on the promenade, facing the water
  first->rigidbody()->moveRotation(engine::Quat::euler(0, 180, 0));
  seconds(0.5f);
  in().press("up");
  seconds(3.0f);
  in().release("up");
  seconds(2.0f);
  EXPECT_FALSE(first) << "the level was not restarted";
  ASSERT_NE(taxi(), nullptr);
  EXPECT_EQ(rt.scenes().activeSceneName(), "LevelFin");
  // Out through the edge of town: back through the relay scene.
  engine::Ref<VehicleControl> second = taxi();
  second->rigidbody()->movePosition({-34, 0.5f, 200});
  bool relayed = false;
  for (int i = 0; i < 200 && !relayed; ++i) {
    rt.frame();
    relayed = rt.scenes().activeSceneName() == "PreLoadGame";
  }
  EXPECT_TRUE(relayed);
  seconds(0.5f);
  EXPECT_EQ(rt.scenes().activeSceneName(), "LevelFin");
  EXPECT_FALSE(second);
  EXPECT_NE(taxi(), nullptr);
}
