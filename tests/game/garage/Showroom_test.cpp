// The parking showroom: browsing, buying, painting, starting a level, and
// the viewpoint camera.
#include <gtest/gtest.h>

#include "GarageTestSupport.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/MeshRenderer.h"
#include "game/garage/CarSelect2.h"
#include "game/garage/GarageCamera.h"
#include "game/garage/Paint.h"

using garagetest::pref;
using garagetest::World;

namespace {

// Three cars priced 0, 800 and 2500, a colour picker, a rim shop and the
// label naming the car on show.
const char* kShowroom = R"({"objects": [
  {"id": "room", "name": "Showroom", "components": [{"type": "CarSelect2",
    "cars": ["templates/test/car0.json", "templates/test/car1.json", "templates/test/car2.json"],
    "point": "@spot", "Values": [0, 800, 2500], "Lock": "@lock", "Shop": "@shop", "Buy": "@buy",
    "TotalScore": "@coins", "CarValue": "@price", "Loading": "@loading",
    "LevelNameDay": "DayLot", "LevelNameNight": "NightLot", "vType": "Car", "ringSport": "@rims"}]},
  {"id": "spot", "name": "Spot", "position": [0, 0.5, 4], "rotation": [0, 150, 0]},
  {"id": "lock", "name": "Lock"}, {"id": "buy", "name": "Buy"},
  {"id": "shop", "name": "Shop", "active": false}, {"id": "loading", "name": "Loading", "active": false},
  {"id": "coins", "name": "Coins", "components": [{"type": "Text"}]},
  {"id": "price", "name": "Price", "components": [{"type": "Text"}]},
  {"id": "paint", "name": "Paint", "components": [{"type": "ColorPicker", "vehicleType": "Car",
    "Colors": ["#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff", "#ffffff", "#000000"]}]},
  {"id": "rims", "name": "Rims", "components": [{"type": "garagekit.RimShop", "rimName": "@rimName",
    "rimPrice": "@rimPrice", "coinsText": "@coins", "lockSign": "@rimLock", "buyButton": "@rimBuy",
    "notEnoughCoins": "@shop"}]},
  {"id": "rimName", "name": "RimName", "components": [{"type": "Text"}]},
  {"id": "rimPrice", "name": "RimPrice", "components": [{"type": "Text"}]},
  {"id": "rimLock", "name": "RimLock"}, {"id": "rimBuy", "name": "RimBuy"},
  {"id": "name", "name": "VehicleName", "components": [{"type": "Text"},
    {"type": "ShownVehicleName", "label": "@name"}]}
]})";

// Adds to World a build list for the two level names used in kShowroom and a loader that only
// records the path it is given. Starting a level therefore builds no scene: NightLot simply leaves
// "night.json" in loads.
struct Showroom : World {
  std::vector<std::string> loads;
  Showroom() {
    rt.scenes().setBuildList({{"DayLot", "day.json"}, {"NightLot", "night.json"}});
    rt.scenes().setLoader([this](engine::Scene&, const std::string& path) {
      loads.push_back(path);
      return true;
    });
  }
  // Kept out of the constructor because the showroom reads the store as the scene starts: coins,
  // ownership and the stored choice have to be set between constructing and opening.
  void open() {
    load(kShowroom);
    frames(1);
  }
  CarSelect2& room() { return the<CarSelect2>("Showroom"); }
  // The vehicle on display (active, tagged "Player"), by name.
  std::string displayed() {
    // Any count other than one is returned as text such as "2 vehicles", so comparing with a car's
    // name also checks that no second vehicle is on show.
    auto all = rt.scene().findAllWithTag("Player");
    return all.size() == 1 ? all[0]->name() : std::to_string(all.size()) + " vehicles";
  }
  engine::Color bodyColor() {
    // With no tagged vehicle the default colour comes back instead of a null access.
    auto* v = rt.scene().findWithTag("Player");
    return v ? v->getComponentInChildren<engine::MeshRenderer>()->sharedMaterial->color
             : engine::Color{};
  }
};

}  // namespace

TEST(CarSelect2, FirstRunOwnsTheFirstVehicleOfEveryTypeAndShowsIt) {
  Showroom s;
  // The scene's vType is Car, yet the first run also writes the keys for the first bus and truck.
  engine::Prefs::setInt("Coins", 1400);
  s.open();
  // In these stored values 3 stands for yes: the first run is done, a vehicle is owned, night mode
  // is on.
  EXPECT_EQ(pref("FirstRun"), 3);
  EXPECT_EQ(pref("Car0"), 3);
  EXPECT_EQ(pref("Bus0"), 3);
  EXPECT_EQ(pref("Truck0"), 3);
  EXPECT_EQ(s.room().ID, 0);
  EXPECT_EQ(s.displayed(), "Car0");
  EXPECT_FALSE(s.on("Lock"));
  EXPECT_FALSE(s.on("Buy"));
  EXPECT_EQ(s.text("Coins"), "1400");
  EXPECT_EQ(s.text("Price"), "0");
  // The new vehicle takes its place and heading from Spot, which stands at z 4 and is turned by
  // 150 degrees.
  auto& spawned = s.rt.scene().findWithTag("Player")->transform();
  EXPECT_NEAR(spawned.position().z, 4, 1e-4);
  EXPECT_NEAR(spawned.eulerAngles().y, 150, 1e-3);
}

TEST(ShownVehicleName, FollowsTheVehicleOnShowAsTheShowroomIsBrowsed) {
  Showroom s;
  s.open();
  EXPECT_EQ(s.text("VehicleName"), "Car0");
  // Car2 is expected twice because the third press finds no further car and stays on the last of
  // the three.
  for (const char* expected : {"Car1", "Car2", "Car2"}) {
    s.room().NextCar();
    s.frames(2);  // the old vehicle goes at the end of the frame
    EXPECT_EQ(s.text("VehicleName"), expected);
  }
  s.room().PrevCar();
  s.frames(2);
  EXPECT_EQ(s.text("VehicleName"), "Car1");
}

TEST(CarSelect2, AStoredChoiceIsShownAgainOwnedOrNot) {
  Showroom s;
  // With this mark already stored the first-run writes are skipped, so Car0 remains absent and
  // pref() reports -999 for it.
  engine::Prefs::setInt("FirstRun", 3);
  // There is no Car2 key, so the third car is shown locked and priced with the third entry of
  // Values.
  engine::Prefs::setInt("CarID", 2);
  s.open();
  EXPECT_EQ(pref("Car0"), -999);  // first-run values are not stored again
  EXPECT_EQ(s.displayed(), "Car2");
  EXPECT_TRUE(s.on("Lock"));
  EXPECT_TRUE(s.on("Buy"));
  EXPECT_EQ(s.text("Price"), "2500");
}

TEST(CarSelect2, BrowsingStopsAtBothEndsButAlwaysRespawnsAndStoresTheChoice) {
  Showroom s;
  s.open();
  // The rows form one walk in which each press starts from the car the last one left: 0, 1, 2, 2,
  // 1. Only car 0 is owned after the first run, hence the locks on the others.
  struct Step {
    void (CarSelect2::*press)();
    int32_t id;
    bool locked;
  } steps[] = {
      {&CarSelect2::PrevCar, 0, false}, {&CarSelect2::NextCar, 1, true},
      {&CarSelect2::NextCar, 2, true},  {&CarSelect2::NextCar, 2, true},
      {&CarSelect2::PrevCar, 1, true},
  };
  for (const Step& st : steps) {
    // Without the deletion, the presses that stay on the same car would find the right number left
    // over from before, and the check would not show that this press stored it.
    engine::Prefs::deleteKey("CarID");
    engine::SceneObject* before = s.rt.scene().findWithTag("Player");
    (s.room().*st.press)();
    SCOPED_TRACE("to " + std::to_string(st.id));
    EXPECT_EQ(pref("CarID"), st.id);
    // No frame has run since the press, so the old copy, which is destroyed only at the end of the
    // frame, must already be missing from the search by tag.
    EXPECT_EQ(s.displayed(), "Car" + std::to_string(st.id));
    EXPECT_NE(s.rt.scene().findWithTag("Player"), before);  // a fresh copy, even on the last one
    // tempG has to follow each respawn, or it would be left pointing at the copy that is about to
    // go.
    EXPECT_EQ(s.room().tempG.get(), s.rt.scene().findWithTag("Player"));
    EXPECT_EQ(s.on("Lock"), st.locked);
    EXPECT_EQ(s.on("Buy"), st.locked);
    s.frames(1);
    EXPECT_EQ(s.displayed(), "Car" + std::to_string(st.id));  // the old copy is gone
  }
}

TEST(CarSelect2, TheVehicleOnDisplayShowsNoWayFindingArrow) {
  Showroom s;
  s.open();
  // True only if the arrow and everything above it are active; a vehicle without a WayArrow child
  // counts as showing none.
  auto arrowShown = [&s] {
    auto* v = s.rt.scene().findWithTag("Player");
    auto* arrow = v ? v->transform().find("WayArrow") : nullptr;
    return arrow && arrow->object().activeInHierarchy();
  };
  s.frames(5);
  EXPECT_FALSE(arrowShown());
  // Both presses fall within one frame, so car 0 comes back as a new copy and its arrow has to be
  // hidden afresh.
  s.room().NextCar();
  s.room().PrevCar();
  s.frames(5);
  EXPECT_FALSE(arrowShown());
}

TEST(CarSelect2, BuyingWithCoins) {
  // Car1 costs 800: 800 coins leave 0, 799 are refused and kept, 5000 leave 4200. The second case
  // expects Car1 to be absent after the first has stored it, so each case needs a new Showroom
  // that begins with an empty store.
  struct Case {
    int32_t coins;
    bool buys;
    int32_t after;
  } cases[] = {{800, true, 0}, {799, false, 799}, {5000, true, 4200}};
  for (const Case& c : cases) {
    Showroom s;
    engine::Prefs::setInt("Coins", c.coins);
    s.open();
    s.room().NextCar();
    s.room().BuyCar();
    SCOPED_TRACE(c.coins);
    EXPECT_EQ(pref("Coins"), c.after);
    EXPECT_EQ(pref("Car1"), c.buys ? 3 : -999);
    // A refusal opens the shop panel and leaves the lock and the buy button up; a purchase does
    // the opposite.
    EXPECT_EQ(s.on("Shop"), !c.buys);
    EXPECT_EQ(s.on("Lock"), !c.buys);
    EXPECT_EQ(s.on("Buy"), !c.buys);
    EXPECT_EQ(s.text("Coins"), c.buys ? std::to_string(c.after) : std::to_string(c.coins));
  }
}

TEST(CarSelect2, SelectStartsTheDayOrNightLevelWithAnOwnedVehicleOnly) {
  // Only the value 3 picks the night level; 1 still starts the day level, so the setting is not a
  // plain zero or non-zero flag.
  struct Case {
    int32_t night;
    bool ownSecond;
    const char* loaded;  // "" = nothing happens
  } cases[] = {
      {3, true, "night.json"},
      {0, true, "day.json"},
      {1, true, "day.json"},
      {3, false, ""},
  };
  for (const Case& c : cases) {
    Showroom s;
    engine::Prefs::setInt("NightMode", c.night);
    if (c.ownSecond) engine::Prefs::setInt("Car1", 3);
    s.open();
    s.room().NextCar();
    // NextCar has just stored 1. Overwriting it tells the two outcomes apart: an owned car puts 1
    // back, a locked one leaves this 0.
    engine::Prefs::setInt("CarID", 0);  // stored again by the start button
    s.room().SelectCar();
    s.frames(1);
    SCOPED_TRACE(std::to_string(c.night) + (c.ownSecond ? " owned" : " locked"));
    if (!*c.loaded) {
      EXPECT_TRUE(s.loads.empty());
      EXPECT_FALSE(s.on("Loading"));
      EXPECT_EQ(pref("CarID"), 0);
      continue;
    }
    // Asserted, not just expected, because the next line indexes loads.
    ASSERT_EQ(s.loads.size(), 1u);
    EXPECT_EQ(s.loads[0], c.loaded);
    EXPECT_EQ(pref("CarID"), 1);
  }
}

TEST(ColorPicker, PaintsTheDisplayedVehicleAndTheNextCopyOfItComesPainted) {
  Showroom s;
  s.open();
  // Entry 0 of the picker's list is #ff0000, which reads as (1, 0, 0).
  EXPECT_EQ(s.bodyColor(), (engine::Color{1, 0, 0, 1}));  // nothing stored: colour 0
  s.room().NextCar();
  s.room().NextCar();
  s.frames(1);
  // Colour 5 is #ff00ff. It is stored under the number of the car on show, here CarColor2, and the
  // copy on display changes at once, with no frame in between.
  s.the<ColorPicker>("Paint").SetColor(5);
  EXPECT_EQ(pref("CarColor2"), 5);
  EXPECT_EQ(s.bodyColor(), (engine::Color{1, 0, 1, 1}));
  // Away and back: the new copy applies the stored colour on its first frame.
  s.room().PrevCar();
  s.frames(1);
  // A different colour for car 1, #ffff00, shows that each car keeps its own key: car 2 must come
  // back magenta and car 1 yellow.
  s.the<ColorPicker>("Paint").SetColor(3);
  EXPECT_EQ(pref("CarColor1"), 3);
  s.room().NextCar();
  s.frames(1);
  EXPECT_EQ(s.bodyColor(), (engine::Color{1, 0, 1, 1}));
  s.room().PrevCar();
  s.frames(1);
  EXPECT_EQ(s.bodyColor(), (engine::Color{1, 1, 0, 1}));
}

TEST(ColorLoader, OnlyColoursZeroToSevenRepaintTheBody) {
  // The half grey is the body material's own colour, which 8 and -1 leave alone. A missing key is
  // treated as colour 0 and gives red, while 7, the last valid entry, gives black.
  struct Case {
    bool store;
    int32_t value;
    engine::Color expected;
  } cases[] = {
      {false, 0, {1, 0, 0, 1}},
      {true, 7, {0, 0, 0, 1}},
      {true, 8, {0.5f, 0.5f, 0.5f, 1}},
      {true, -1, {0.5f, 0.5f, 0.5f, 1}},
  };
  for (const Case& c : cases) {
    Showroom s;
    if (c.store) engine::Prefs::setInt("CarColor0", c.value);
    // Painting changes the shared material, so the black from the row with 7 could otherwise still
    // be there when the row with 8 expects grey.
    engine::AssetLoaders::instance().clearCache();  // a fresh material as the file has it
    s.open();
    EXPECT_EQ(s.bodyColor(), c.expected) << c.value;
  }
}

// ---- the viewpoint camera ----
namespace {

// The camera begins exactly on the first of its three viewpoints. The constructor runs no frame,
// so each test runs one before pressing anything.
struct Camera : World {
  GarageCamera* cam = nullptr;
  Camera() {
    load(R"({"objects": [
      {"id": "cam", "name": "Cam", "position": [0, 2, -6], "components": [{"type": "GarageCamera",
        "target": "@car", "camPosition": [[0, 2, -6], [6, 2, 0], [0, 4, 6]]}]},
      {"id": "car", "name": "Car", "position": [0, 0.5, 0]}]})");
    cam = &the<GarageCamera>("Cam");
  }
  engine::Vec3 at() { return obj("Cam").transform().position(); }
};

void expectNear(engine::Vec3 a, engine::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

}  // namespace

TEST(GarageCamera, AFlightTakesOneSecondAtSpeedOneAndLooksAtTheVehicle) {
  Camera c;
  c.frames(1);
  c.cam->NextTarget();
  EXPECT_EQ(c.cam->targetPosition, 1);
  // A frame is a fiftieth of a second, so 25 frames are half the flight: midway between (0, 2, -6)
  // and (6, 2, 0) is (3, 2, -3).
  c.frames(25);
  expectNear(c.at(), {3, 2, -3});
  c.frames(25);
  expectNear(c.at(), {6, 2, 0});
  c.frames(10);
  expectNear(c.at(), {6, 2, 0});
  // From (6, 2, 0) the car at height 0.5 lies along (-6, -1.5, 0), so the view also has to tilt
  // down a little.
  engine::Vec3 toCar = (engine::Vec3{0, 0.5f, 0} - c.at()).normalized();
  expectNear(c.obj("Cam").transform().forward(), toCar);
  // Twice as fast: half a second.
  c.cam->cameraMoveSpeed = 2.0f;
  c.cam->NextTarget();
  c.frames(25);
  expectNear(c.at(), {0, 4, 6});
}

TEST(GarageCamera, ViewpointsWrapAndTheBackButtonWorksOnlyFromTheSecond) {
  Camera c;
  c.frames(1);
  // targetPosition changes at the press itself, so no frames are needed between the rows. Next
  // wraps from 2 to 0; back acts only at 1 and leaves 0 and 2 as they are.
  struct Step {
    void (GarageCamera::*press)();
    int32_t expected;
  } steps[] = {
      {&GarageCamera::DeActivateTarget, 0}, {&GarageCamera::NextTarget, 1},
      {&GarageCamera::DeActivateTarget, 0}, {&GarageCamera::NextTarget, 1},
      {&GarageCamera::NextTarget, 2},       {&GarageCamera::DeActivateTarget, 2},
      {&GarageCamera::NextTarget, 0},
  };
  for (const Step& s : steps) {
    (c.cam->*s.press)();
    EXPECT_EQ(c.cam->targetPosition, s.expected);
  }
  // Long enough for every flight started above to end; the last one aimed at viewpoint 0, so the
  // camera must rest there.
  c.seconds(3.0f);
  expectNear(c.at(), {0, 2, -6});
  c.cam->GoTarget(2);  // the argument has no effect
  EXPECT_EQ(c.cam->targetPosition, 0);
}

TEST(GarageCamera, TwoOverlappingFlightsBothMoveTheCameraAndTheLaterEndWins) {
  Camera c;
  c.frames(1);
  c.cam->NextTarget();  // to (6, 2, 0)
  c.frames(25);
  // The flights overlap: the first covers frames 1 to 50 and this one frames 26 to 75.
  c.cam->NextTarget();  // to (0, 4, 6), from halfway
  c.frames(25);
  // The first flight has ended at its end; the second, half done, moved after it this frame.
  engine::Vec3 p = c.at();
  // The first flight ends at z 0. The second runs from z -3 to z 6 and is at about 1.5 by now, so
  // a positive z shows that it moved the camera last.
  EXPECT_GT(p.z, 0.0f);
  c.frames(25);
  expectNear(c.at(), {0, 4, 6});
}

TEST(GarageCamera, TheNKeyFliesToTheNextViewpoint) {
  Camera c;
  c.frames(1);
  c.rt.service<engine::Input>();
  auto& in = engine::Input::get().scripted();
  in.tap("n");
  c.frames(2);
  EXPECT_EQ(c.cam->targetPosition, 1);
  // The index is 1 here, so a second tap that was read would make it 2.
  c.cam->target = nullptr;  // no target: keys are not read
  in.tap("n");
  c.frames(2);
  EXPECT_EQ(c.cam->targetPosition, 1);
}

TEST(CarSelect2, BrowsingAwayFromATruckRigTakesItsTrailerToo) {
  World w;
  // The lock, labels, shop and spawn point are left unset, so browsing must also work without
  // them.
  w.load(R"({"objects": [{"id": "room", "name": "Showroom", "components": [{"type": "CarSelect2",
      "cars": ["templates/test/rig.json", "templates/test/car0.json"], "Values": [0, 0], "vType": "Truck"}]}]})");
  w.frames(1);
  w.the<CarSelect2>("Showroom").NextCar();
  w.frames(1);
  // The whole scene is searched because a trailer left behind would not show up as the tagged
  // vehicle.
  for (auto* o : w.rt.scene().objects()) EXPECT_NE(o->name(), "Trailer");
  EXPECT_EQ(w.rt.scene().findWithTag("Player")->name(), "Car0");  // the second entry
}
