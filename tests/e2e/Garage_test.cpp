// The garage as a player meets it, in process and headless, through the
// scenes' own buttons: the hub's taxi browser, the taxi depot and the way
// into the city with the taxi bought.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "game/garage/CarSelect.h"
#include "game/garage/Paint.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/state/SharedState.h"
#include "game/vehicles/CarInput.h"
#include "platform/vehicles/VehicleControl.h"

namespace {

// Drives the real scenes in one process, with no window, and checks what a player's clicks leave
// on screen and in the stored preferences. Each test first writes a balance or other saved values,
// opens the hub, then goes on by clicking controls found by name. A click advances a few frames so
// that the scenes can react before the next check. Stored values, the runtime's scene and shared
// static state carry over from step to step, so the order of the clicks matters within a test,
// while the fixture resets the shared state around it.
struct Garage : ::testing::Test {
  // The frame time must match the 0.02 used in seconds(); changing only one would make every wait
  // simulate a different length of time.
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:", .seed = 3}};

  void SetUp() override {
    // Shared state is static and outlives the runtime, so it is cleared before the content is
    // installed and again in TearDown.
    resetSharedStateForTests();
    rt.service<engine::PreferenceStore>();
    rt.service<engine::Input>();
    rt.service<engine::AudioSystem>();
    rt.service<engine::Renderer>();
    std::string error;
    ASSERT_TRUE(engine::installContent(rt, error)) << error;
  }
  void TearDown() override { resetSharedStateForTests(); }

  void open(const std::string& scene) {
    // load() only requests the scene; applyPending() makes the switch before the frames below run.
    rt.scenes().load(scene);
    rt.scenes().applyPending();
    seconds(0.5f);
  }
  void seconds(float s) {
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.1 s gives 5 frames and 0.5
    // s gives 25, even if the float division lands just below a whole number.
    for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) rt.frame();
  }
  engine::ScriptedInputSource& in() { return engine::Input::get().scripted(); }
  // The first object of that name that is on screen.
  engine::SceneObject* shown(const std::string& name) {
    // Inactive objects are passed over, so a hidden panel's control of the same name is not
    // picked.
    for (auto* o : rt.scene().objects())
      if (o->name() == name && o->activeInHierarchy()) return o;
    return nullptr;
  }
  bool isShown(const std::string& name) { return shown(name) != nullptr; }
  // A click in the middle of the control, as a player's mouse makes it.
  void click(const std::string& name) {
    engine::SceneObject* o = shown(name);
    // A failed ASSERT leaves only this helper, not the calling test, so later steps still run and
    // may fail as a consequence.
    ASSERT_NE(o, nullptr) << name << " is not on screen";
    auto* r = o->getComponent<engine::RectTransform>();
    ASSERT_NE(r, nullptr) << name;
    in().click(r->screenCenter());
    seconds(0.1f);
  }
  std::string scene() { return rt.scenes().activeSceneName(); }
  VehicleControl* driven() {
    // Only an active vehicle counts, and the answer changes when another taxi is chosen, so ask
    // again after a swap.
    for (auto* v : rt.scene().findComponents<VehicleControl>())
      if (v->object().activeInHierarchy()) return v;
    return nullptr;
  }
};

}  // namespace

TEST_F(Garage, BuyTaxiTwoInTheBrowserAndDriveItInTheCity) {
  engine::Prefs::setInt("MoneyPre", 1700);
  open("MainMenu");
  click("TaxiCityButton");
  ASSERT_TRUE(isShown("BrowserView"));
  EXPECT_FALSE(isShown("Modes"));  // the hub steps aside
  EXPECT_EQ(shown("MoneyText")->getComponent<engine::Text>()->text, "1700");
  click("NextTaxi");
  ASSERT_TRUE(isShown("Car2"));
  click("Buy");
  // Taxi 2 costs 1500: 1700 - 1500 = 200.
  EXPECT_EQ(engine::Prefs::getInt("MoneyPre"), 200);
  EXPECT_EQ(engine::Prefs::getInt("CarBuyMember2"), 1);
  EXPECT_FALSE(isShown("Buy"));
  click("Play");
  seconds(1.0f);
  ASSERT_EQ(scene(), "LevelFin");
  // The selection counts from 0 while object names and purchase keys count from 1, so 1 here means
  // Taxi2.
  EXPECT_EQ(engine::Prefs::getInt("CarBuy"), 1);
  VehicleControl* taxi = driven();
  ASSERT_NE(taxi, nullptr);
  EXPECT_EQ(taxi->object().name(), "Taxi2");
  // The key stays down for 100 frames, and the speed is read after release with no frame in
  // between.
  in().press("up");
  seconds(2.0f);
  in().release("up");
  EXPECT_GT(taxi->speed(), 3.0f);
}

TEST_F(Garage, TooLittleMoneyAndTheResetBehindItsConfirmation) {
  // 900 is short of the 1500 that taxi 2 costs, so the purchase must leave the balance alone.
  engine::Prefs::setInt("MoneyPre", 900);
  engine::Prefs::setInt("CarLevelNum", 5);
  open("MainMenu");
  click("TaxiCityButton");
  click("NextTaxi");
  click("Buy");
  EXPECT_TRUE(isShown("NotEnoughMoney"));
  EXPECT_EQ(engine::Prefs::getInt("MoneyPre"), 900);
  // The message hides itself; 55 frames pass here on top of the click's own 5.
  seconds(1.1f);
  EXPECT_FALSE(isShown("NotEnoughMoney"));
  click("ResetData");
  ASSERT_TRUE(isShown("ResetConfirm"));
  click("Keep");
  EXPECT_FALSE(isShown("ResetConfirm"));
  EXPECT_EQ(engine::Prefs::getInt("MoneyPre"), 900);
  click("ResetData");
  click("Erase");
  seconds(0.5f);
  EXPECT_FALSE(engine::Prefs::hasKey("MoneyPre"));
  // Passes if the key is gone or if the reopened hub has stored a fresh value; only the old 5
  // fails.
  EXPECT_FALSE(engine::Prefs::hasKey("CarLevelNum") && engine::Prefs::getInt("CarLevelNum") == 5);
  EXPECT_EQ(scene(), "MainMenu");
  EXPECT_TRUE(isShown("Modes"));  // reopened as on a first start
  // The money is also held in a static, which erasing the stored key alone would not clear.
  EXPECT_EQ(LevelMananger::Money, 0);
}

TEST_F(Garage, InTheDepotBuyTheParkedTaxiBesideYouAndTakeItOut) {
  engine::Prefs::setInt("MoneyPre", 5000);
  open("MainMenu");  // the hub's browser loads the money
  click("TaxiDepotButton");
  seconds(0.5f);
  ASSERT_EQ(scene(), "TaxiDepot");
  EXPECT_EQ(shown("MoneyText")->getComponent<engine::Text>()->text, "5000");
  VehicleControl* mine = driven();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->object().name(), "Taxi1");
  // The parked copy of the taxi being driven is hidden.
  EXPECT_FALSE(isShown("Parked1"));
  // Pull up nose to nose with taxi 3 (bay 3), facing it.
  engine::SceneObject* parked = shown("Parked3");
  ASSERT_NE(parked, nullptr);
  engine::Vec3 bay = parked->transform().position();
  // Placing the taxi directly avoids steering there; the frames that follow let the depot notice
  // it and show the offer.
  mine->object().transform().setPositionAndRotation(bay + engine::Vec3{-6.2f, 0.1f, 0},
                                                    engine::Quat::euler({0, 90, 0}));
  seconds(0.5f);
  ASSERT_TRUE(isShown("Offer3"));
  EXPECT_FALSE(isShown("Offer2"));
  EXPECT_TRUE(isShown("Buy"));
  click("Buy");
  // Taxi 3 costs 4000: 5000 - 4000 = 1000.
  EXPECT_EQ(engine::Prefs::getInt("MoneyPre"), 1000);
  EXPECT_EQ(engine::Prefs::getInt("CarBuyMember3"), 1);
  EXPECT_EQ(shown("MoneyText")->getComponent<engine::Text>()->text, "1000");
  EXPECT_FALSE(isShown("Buy"));
  click("Choose");
  EXPECT_EQ(engine::Prefs::getInt("CarSelectChoose"), 2);
  // Looked up afresh, since mine still points to Taxi1.
  EXPECT_EQ(driven()->object().name(), "Taxi3");
  EXPECT_TRUE(isShown("Parked1"));
  EXPECT_FALSE(isShown("Parked3"));
  EXPECT_FALSE(isShown("Offer3"));

  // Back to the hub and in again: taxi 3 is the one driven, the others parked.
  click("MenuButton");
  seconds(0.5f);
  ASSERT_EQ(scene(), "MainMenu");
  click("TaxiDepotButton");
  seconds(0.5f);
  ASSERT_EQ(scene(), "TaxiDepot");
  // The choice must come from saved state, as the depot scene was left and loaded again.
  EXPECT_EQ(driven()->object().name(), "Taxi3");
  for (const char* p : {"Parked1", "Parked2", "Parked4"}) EXPECT_TRUE(isShown(p)) << p;
  EXPECT_FALSE(isShown("Parked3"));
}

TEST_F(Garage, BuyABusWithCoinsPaintItAndFindItPaintedInTheBusLevel) {
  open("MainMenu");
  click("BusParkingButton");  // the parking menus store the first-run values and 1400 coins
  EXPECT_EQ(engine::Prefs::getInt("Coins"), 1400);
  // The bus bought below costs 1500, which the initial 1400 would not cover.
  engine::Prefs::setInt("Coins", 1700);  // a level or two later
  click("Level1");
  click("Showroom");
  seconds(0.5f);
  ASSERT_EQ(scene(), "Garage Bus");
  EXPECT_EQ(shown("TotalScore")->getComponent<engine::Text>()->text, "1700");
  EXPECT_FALSE(isShown("RimShop"));  // rims are sold for cars
  ASSERT_NE(rt.scene().findComponent<CarInput>(true), nullptr);
  EXPECT_FALSE(rt.scene().findComponent<CarInput>(true)->enabled());  // on display, not for driving
  click("NextVehicle");
  EXPECT_EQ(engine::Prefs::getInt("BusID"), 1);
  EXPECT_TRUE(isShown("Lock"));
  click("Drive");  // locked: nothing happens
  EXPECT_EQ(scene(), "Garage Bus");
  click("Buy");
  EXPECT_EQ(engine::Prefs::getInt("Coins"), 200);
  // A bought bus is stored as 3, unlike the 1 used for taxis.
  EXPECT_EQ(engine::Prefs::getInt("Bus1"), 3);
  EXPECT_FALSE(isShown("Lock"));
  click("Paint5");
  // The paint is stored per bus, with the BusID as the key's suffix.
  EXPECT_EQ(engine::Prefs::getInt("BusColor1"), 5);
  click("Drive");
  seconds(1.0f);
  ASSERT_EQ(scene(), "MainLevel");
  engine::SceneObject* bus = rt.scene().findWithTag("Player");
  ASSERT_NE(bus, nullptr);
  EXPECT_EQ(bus->name(), "Midibus");
  EXPECT_TRUE(bus->getComponent<CarInput>()->enabled());
  auto* paint = bus->getComponent<ColorLoader>();
  ASSERT_NE(paint, nullptr);
  engine::Color green{0.1f, 0.42f, 0.24f, 1};
  EXPECT_EQ(paint->mat->color, green);
  auto* body = bus->transform().find("Body");
  ASSERT_NE(body, nullptr);
  // Checking the loader's material is not enough; the body must be drawn in that colour too.
  EXPECT_EQ(body->object().getComponent<engine::MeshRenderer>()->sharedMaterial->color, green);
}
