// The two taxi front ends: the hub's browser (MainSelect) and the in-world
// depot (CarSelect with its Cover volumes), and the small NOMoneyUI and
// CarLoader behaviours.
#include <gtest/gtest.h>

#include "GarageTestSupport.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/garage/CarLoader.h"
#include "game/garage/CarSelect.h"
#include "game/garage/MainSelect.h"
#include "game/level/taxi/LevelMananger.h"

using garagetest::pref;
using garagetest::World;

namespace {

// The taxis are placed the wrong way round, C1 off and the others on, and the money label reads
// "placed". The picture expected after the first frame can therefore come only from MainSelect's
// start.
const char* kBrowser = R"({"objects": [
  {"id": "sel", "name": "Browser", "components": [{"type": "MainSelect",
    "Car1": "@c1", "Car2": "@c2", "Car3": "@c3", "Car4": "@c4", "NOCOIN": "@nocoin",
    "CarBUY2": "@b2", "CarBUY3": "@b3", "CarBUY4": "@b4", "MoneyText": "@money",
    "Car2Price": 3000, "Car3Price": 6000, "Car4Price": 9000}]},
  {"id": "c1", "name": "C1", "active": false}, {"id": "c2", "name": "C2"},
  {"id": "c3", "name": "C3"}, {"id": "c4", "name": "C4"},
  {"id": "nocoin", "name": "NoCoin", "active": false, "components": [{"type": "NOMoneyUI"}]},
  {"id": "b2", "name": "B2"}, {"id": "b3", "name": "B3"}, {"id": "b4", "name": "B4"},
  {"id": "money", "name": "Money", "components": [{"type": "Text", "text": "placed"}]}
]})";

// One digit per taxi from left to right, so "0100" means that only the second is on show and two
// at once would be seen as well.
std::string shown(World& w) {
  std::string s;
  for (const char* c : {"C1", "C2", "C3", "C4"}) s += w.on(c) ? '1' : '0';
  return s;
}

}  // namespace

TEST(MainSelect, FirstStartShowsTaxiOneWithNoMoneyAndLeavesTheBuyButtonsAsPlaced) {
  World w;
  w.load(kBrowser);
  w.frames(1);
  EXPECT_EQ(shown(w), "1000");
  EXPECT_EQ(w.text("Money"), "0");
  // With nothing stored the start leaves these buttons alone; it hides one only for a taxi that is
  // owned.
  EXPECT_TRUE(w.on("B2") && w.on("B3") && w.on("B4"));
  auto& sel = w.the<MainSelect>("Browser");
  EXPECT_EQ(sel.Car2OK + sel.Car3OK + sel.Car4OK, 0);
}

TEST(MainSelect, OwnedTaxisHaveNoBuyButtonAtStart) {
  World w;
  // Ownership is read at start, so these keys go in before the load. Only taxi 3 holds the value
  // 1; taxi 2 has no key at all.
  engine::Prefs::setInt("CarBuyMember3", 1);
  engine::Prefs::setInt("CarBuyMember4", 2);  // not 1: not owned
  engine::Prefs::setInt("MoneyPre", 250);
  w.load(kBrowser);
  w.frames(1);
  EXPECT_EQ(w.text("Money"), "250");
  EXPECT_TRUE(w.on("B2"));
  EXPECT_FALSE(w.on("B3"));
  EXPECT_TRUE(w.on("B4"));
  EXPECT_EQ(w.the<MainSelect>("Browser").Car3OK, 1);
}

TEST(MainSelect, ArrowsStopAtTaxiOneOnTheLeftAndWrapOnTheRight) {
  World w;
  w.load(kBrowser);
  w.frames(1);
  auto& sel = w.the<MainSelect>("Browser");
  // The rows are one continuous walk. Right goes from taxi 4 round to taxi 1, but left on taxi 1
  // stays there, which is why both the first row and the sixth expect "1000".
  struct Step {
    void (MainSelect::*press)();
    const char* expected;
  } steps[] = {
      {&MainSelect::CarL, "1000"}, {&MainSelect::CarR, "0100"}, {&MainSelect::CarR, "0010"},
      {&MainSelect::CarR, "0001"}, {&MainSelect::CarR, "1000"}, {&MainSelect::CarL, "1000"},
      {&MainSelect::CarR, "0100"}, {&MainSelect::CarL, "1000"},
  };
  int i = 0;
  for (const Step& s : steps) {
    (sel.*s.press)();
    EXPECT_EQ(shown(w), s.expected) << "step " << i++;
  }
}

// The purchase rule of both front ends, from the same table.
struct Purchase {
  // From 2 to 4, since taxi 1 is not for sale. The number also indexes the tables of buy methods
  // and stored keys and names the button, so a row outside that range would call a null method or
  // read past the end.
  int vehicle;
  int32_t money;
  bool buys;
  // On a refusal this equals money, as nothing is taken.
  int32_t moneyAfter;
};
// These rows fit the browser's prices of 3000, 6000 and 9000: taxi 3 bought with 10000 leaves
// 4000. Changing a price in kBrowser means changing them too.
const Purchase kPurchases[] = {
    {2, 3000, true, 0},      // exactly the price
    {2, 2999, false, 2999},  // one short
    {3, 10000, true, 4000}, {4, 8999, false, 8999}, {4, 9000, true, 0},
};
// Indexed directly by taxi number; the first two slots only pad the table so that taxi 2 lands on
// index 2. Both front ends share these keys, so a taxi bought in one is owned in the other.
const char* kOwnedKeys[] = {"", "", "CarBuyMember2", "CarBuyMember3", "CarBuyMember4"};

TEST(MainSelect, PurchaseRule) {
  for (const Purchase& p : kPurchases) {
    World w;
    engine::Prefs::setInt("MoneyPre", p.money);
    w.load(kBrowser);
    w.frames(1);
    auto& sel = w.the<MainSelect>("Browser");
    // The null entries line the methods up with the taxi numbers and must not be called.
    void (MainSelect::*buy[])() = {nullptr, nullptr, &MainSelect::BuyCar2, &MainSelect::BuyCar3,
                                   &MainSelect::BuyCar4};
    std::string button = "B" + std::to_string(p.vehicle);
    (sel.*buy[p.vehicle])();
    SCOPED_TRACE("taxi " + std::to_string(p.vehicle) + " with " + std::to_string(p.money));
    EXPECT_EQ(LevelMananger::Money, p.moneyAfter);
    // The balance is kept both in the static and in the store, and the two must agree after a
    // purchase as well as after a refusal.
    EXPECT_EQ(pref("MoneyPre"), p.moneyAfter);
    EXPECT_EQ(engine::Prefs::getInt(kOwnedKeys[p.vehicle], 0), p.buys ? 1 : 0);
    EXPECT_EQ(w.on(button), !p.buys);
    EXPECT_EQ(w.on("NoCoin"), !p.buys);
    EXPECT_EQ(w.text("Money"), std::to_string(p.moneyAfter));
    EXPECT_EQ(shown(w), "1000");  // the display does not change
  }
}

TEST(MainSelect, PlayStoresTheTaxiAndOpensTheCityRelayWithoutCheckingOwnership) {
  World w;
  w.rt.scenes().setBuildList({{"PreLoadGame", "scenes/PreLoadGame.json"}});
  // One plain object takes the place of the real scene, as only the name of the active scene is
  // checked.
  w.rt.scenes().setLoader([](engine::Scene& scene, const std::string&) {
    scene.createObject("relay");
    return true;
  });
  w.load(kBrowser);
  w.frames(1);
  // Nothing has been bought, so taxi 3 is not owned here. The stored number counts from zero,
  // hence 2 for the third taxi.
  w.the<MainSelect>("Browser").Game3();
  w.frames(1);
  EXPECT_EQ(pref("CarBuy"), 2);
  EXPECT_EQ(w.rt.scenes().activeSceneName(), "PreLoadGame");
}

TEST(MainSelect, MoneyTestButtonAndResetThatStartsOverAsOnAFirstInstall) {
  World w;
  w.rt.scenes().setBuildList({{"MainMenu", "menu.json"}});
  // Builds the browser whatever path is asked for, so that the reset can reopen the menu by name
  // and get a newly placed copy.
  w.rt.scenes().setLoader([](engine::Scene& scene, const std::string&) {
    std::string err;
    return engine::buildSceneFromString(scene, kBrowser, "menu.json", err);
  });
  w.rt.scenes().load("MainMenu");
  w.frames(2);
  // Two keys that nothing below writes: the empty store after the reset shows that everything is
  // erased, not just money and purchases.
  engine::Prefs::setInt("CarLevelNum", 4);
  engine::Prefs::setInt("AmbientSound", 3);
  auto* sel = w.rt.scene().findComponent<MainSelect>();
  sel->MONEYTST();
  sel->MONEYTST();
  sel->MONEYTST();
  // Each press adds 1000, and three of them are exactly the price of taxi 2.
  EXPECT_EQ(pref("MoneyPre"), 3000);
  EXPECT_EQ(w.text("Money"), "3000");
  sel->BuyCar2();
  EXPECT_EQ(pref("CarBuyMember2"), 1);
  EXPECT_FALSE(w.on("B2"));

  sel->DeleData();
  // Looked at before another frame runs, so that nothing the reopened menu might store can blur
  // the result.
  EXPECT_EQ(engine::Prefs::store().size(), 0u);
  w.frames(2);
  // The reopened browser reads the empty store: no money to spend again.
  EXPECT_EQ(LevelMananger::Money, 0);
  EXPECT_EQ(w.text("Money"), "0");
  EXPECT_TRUE(w.on("B2"));
  // The menu was loaded again, so the component is looked up anew; sel belonged to the scene that
  // has been replaced. With no money the purchase is refused and no key appears.
  w.rt.scene().findComponent<MainSelect>()->BuyCar2();
  EXPECT_FALSE(engine::Prefs::hasKey("CarBuyMember2"));
}

TEST(NOMoneyUI, HidesOneSecondAfterOpeningAndASecondRefusalDoesNotRestartTheWait) {
  World w;
  w.load(kBrowser);
  w.frames(1);
  auto& sel = w.the<MainSelect>("Browser");
  sel.BuyCar2();
  EXPECT_TRUE(w.on("NoCoin"));
  // The waits add up to 0.98 seconds, just short of the limit, and two more frames of 0.02 take
  // them to 1.02. Had the refusal at 0.6 started the wait again, the panel would stay until 1.6.
  w.seconds(0.6f);
  sel.BuyCar4();  // refused again while the panel is up
  EXPECT_TRUE(w.on("NoCoin"));
  w.seconds(0.38f);
  EXPECT_TRUE(w.on("NoCoin"));
  w.frames(2);  // one second after the first refusal
  EXPECT_FALSE(w.on("NoCoin"));
  // Scaled time: a paused game keeps the panel up.
  sel.BuyCar3();
  // Two seconds at scale zero add nothing to the wait, so after the scale is restored a full
  // second still has to pass.
  engine::Time::setTimeScale(0.0f);
  w.seconds(2.0f);
  EXPECT_TRUE(w.on("NoCoin"));
  engine::Time::setTimeScale(1.0f);
  w.seconds(1.05f);
  EXPECT_FALSE(w.on("NoCoin"));
}

// ---- the depot ----
namespace {

// Four taxis on kinematic bodies; their parked copies carry 4 x 2 x 6 trigger
// volumes at x = 0, 10, 20, 30. The driven taxi is tagged "CarSelect".
std::string depot() {
  // Taxi 1's cover is written out by hand because it has only a panel to open; the covers of the
  // three taxis for sale also need a choose and a buy entry.
  std::string s = R"({"objects": [
  {"id": "mgr", "name": "Depot", "components": [{"type": "CarSelect", "MoneyText": "@money",
    "Car2Price": 2000, "Car3Price": 5000, "Car4Price": 9000,
    "Car1": "@car1", "Car1Cover": "@cover1", "Car2": "@car2", "Car2Cover": "@cover2",
    "Car3": "@car3", "Car3Cover": "@cover3", "Car4": "@car4", "Car4Cover": "@cover4",
    "NOCOIN": "@nocoin", "SelectUI1": "@ui1", "SelectUI2": "@ui2", "SelectUI3": "@ui3", "SelectUI4": "@ui4",
    "Car1Pos": "@pos1", "Car2Pos": "@pos2", "Car3Pos": "@pos3", "Car4Pos": "@pos4"}]},
  {"id": "money", "name": "Money", "components": [{"type": "Text"}]},
  {"id": "nocoin", "name": "NoCoin", "active": false, "components": [{"type": "NOMoneyUI"}]},
  {"id": "cover1", "name": "Cover1", "position": [0, 0, 0], "components": [
    {"type": "BoxCollider", "size": [4, 2, 6], "isTrigger": true}, {"type": "Cover1", "SelectUI": "@ui1"}]},
  {"id": "ui1", "name": "UI1", "active": false})";
  // The raw strings break off wherever the taxi number goes in. The covers stand at 10 * (n - 1),
  // so taxi 3's is at x 20 and reaches from 18 to 22.
  for (int n = 2; n <= 4; ++n) {
    std::string i = std::to_string(n);
    s += R"(, {"id": "cover)" + i + R"(", "name": "Cover)" + i + R"(", "position": [)" +
         std::to_string(10 * (n - 1)) +
         R"(, 0, 0], "components": [{"type": "BoxCollider", "size": [4, 2, 6], "isTrigger": true},
        {"type": "Cover)" +
         i + R"(", "CHOOSEUI": "@choose)" + i + R"(", "BuyUI": "@buy)" + i +
         R"(", "SelectUI": "@ui)" + i + R"("}]},
      {"id": "ui)" +
         i + R"(", "name": "UI)" + i + R"(", "active": false, "children": [
        {"id": "choose)" +
         i + R"(", "name": "Choose)" + i + R"("}, {"id": "buy)" + i + R"(", "name": "Buy)" + i +
         R"("}]})";
  }
  // The driven taxis wait at z -50, far from the volumes, which end at z 3 and -3. Their return
  // places are at z -20, also clear of them, so no panel opens until a test moves a taxi.
  for (int n = 1; n <= 4; ++n) {
    std::string i = std::to_string(n);
    s += R"(, {"id": "pos)" + i + R"(", "name": "Pos)" + i + R"(", "position": [)" +
         std::to_string(10 * (n - 1)) + R"(, 0, -20]}, {"id": "car)" + i + R"(", "name": "Car)" +
         i + R"(", "tag": "CarSelect", "position": [0, 0, -50],
        "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [1.8, 1, 4]}]})";
  }
  return s + "]}";
}

// Driven taxis before the slash, parked ones after it: "0010/1101" means that taxi 3 is driven and
// the other three are parked. In a valid state the halves are opposites.
std::string driven(World& w) {
  std::string s;
  for (int n = 1; n <= 4; ++n) s += w.on("Car" + std::to_string(n)) ? '1' : '0';
  s += '/';
  for (int n = 1; n <= 4; ++n) s += w.on("Cover" + std::to_string(n)) ? '1' : '0';
  return s;
}

}  // namespace

TEST(CarSelect, StartShowsTheChosenTaxiDrivenAndTheOthersParked) {
  // The stored choice counts from zero, so 2 means taxi 3. With 4 no taxi matches, and all eight
  // objects stay on as depot() placed them.
  struct Case {
    bool stored;
    int32_t choice;
    const char* expected;
  } cases[] = {
      {false, 0, "1000/0111"},  // first start: taxi 1
      {true, 2, "0010/1101"},
      {true, 3, "0001/1110"},
      {true, 4, "1111/1111"},  // outside 0..3: as placed
  };
  for (const Case& c : cases) {
    World w;
    if (c.stored) engine::Prefs::setInt("CarSelectChoose", c.choice);
    engine::Prefs::setInt("CarBuyMember2", 1);
    w.load(depot());
    w.frames(1);
    EXPECT_EQ(driven(w), c.expected) << c.choice;
    // The start copies the stored values into statics, which outlive the scene; a missing choice
    // must come out as 0.
    EXPECT_EQ(CarSelect::CarSelectChoose, c.stored ? c.choice : 0);
    EXPECT_EQ(CarSelect::CarBuy2, 1);
    EXPECT_EQ(CarSelect::CarBuy3, 0);
  }
}

TEST(CarSelect, ChoosingTaxiThreeParksTheOthersAndSurvivesLeavingTheDepot) {
  World w;
  w.load(depot());
  w.frames(1);
  w.obj("UI3").setActive(true);
  // Moved away from its return place, so that the check below can see it being put back.
  w.obj("Car2").transform().setPosition({5, 0, 5});
  w.the<CarSelect>("Depot").ChooseCar3();
  EXPECT_EQ(driven(w), "0010/1101");
  EXPECT_EQ(pref("CarSelectChoose"), 2);
  EXPECT_EQ(CarSelect::CarSelectChoose, 0);  // the static keeps the start value
  EXPECT_FALSE(w.on("UI3"));
  engine::Transform& car2 = w.obj("Car2").transform();
  EXPECT_NEAR(car2.position().x, 10, 1e-4);
  EXPECT_NEAR(car2.position().z, -20, 1e-4);
  // Pos2 has no rotation of its own, so the heading of 270 degrees is set by the parking and not
  // taken from the marker.
  EXPECT_NEAR(car2.eulerAngles().y, 270, 1e-3);
  EXPECT_NEAR(w.obj("Car3").transform().position().z, -50, 1e-4);  // the chosen one is not moved

  // Leave and come back: a new depot reads the stored choice.
  w.rt.scene().destroyAll();
  // The store outlives the destroyed scene, and that is where the choice comes from: the static
  // still held 0 after choosing.
  w.load(depot());
  w.frames(1);
  EXPECT_EQ(driven(w), "0010/1101");
}

TEST(CarSelect, PurchaseRule) {
  // The depot's own prices: 2000, 5000, 9000.
  const Purchase purchases[] = {
      {2, 2000, true, 0},     {2, 1999, false, 1999}, {3, 7000, true, 2000},
      {4, 8999, false, 8999}, {4, 9000, true, 0},
  };
  for (const Purchase& p : purchases) {
    World w;
    // Unlike the browser, the depot does not load the balance from the store: it uses the static
    // as it finds it, and no MoneyPre key is set here.
    LevelMananger::Money = p.money;  // loaded earlier by the menu or the city
    w.load(depot());
    w.frames(1);
    EXPECT_EQ(w.text("Money"), std::to_string(p.money));
    auto& sel = w.the<CarSelect>("Depot");
    void (CarSelect::*buy[])() = {nullptr, nullptr, &CarSelect::BuyCar2, &CarSelect::BuyCar3,
                                  &CarSelect::BuyCar4};
    (sel.*buy[p.vehicle])();
    SCOPED_TRACE("taxi " + std::to_string(p.vehicle) + " with " + std::to_string(p.money));
    EXPECT_EQ(LevelMananger::Money, p.moneyAfter);
    // Only a purchase writes the balance, so after a refusal the key is still absent and reads as
    // -999.
    EXPECT_EQ(pref("MoneyPre"), p.buys ? p.moneyAfter : -999);
    EXPECT_EQ(engine::Prefs::getInt(kOwnedKeys[p.vehicle], 0), p.buys ? 1 : 0);
    EXPECT_EQ(w.on("NoCoin"), !p.buys);
    EXPECT_EQ(w.text("Money"), std::to_string(p.moneyAfter));
  }
}

TEST(CarSelect, CoversOfferBuyOrChooseWhileThePlayersTaxiStandsBesideThem) {
  World w;
  // Exactly the price of taxi 3, so buying it below leaves 0.
  LevelMananger::Money = 5000;
  w.load(depot());
  w.frames(2);
  auto& car = w.obj("Car1");
  // Into taxi 3's volume: the panel opens with buy.
  car.transform().setPosition({20, 0, 0});
  // Gives physics time to notice that the taxi, moved by hand, now overlaps the volume.
  w.frames(2);
  EXPECT_TRUE(w.on("UI3"));
  EXPECT_TRUE(w.on("Buy3"));
  EXPECT_FALSE(w.on("Choose3"));
  // Taxi 2's volume ends at x 12, well short of the taxi at 20.
  EXPECT_FALSE(w.on("UI2"));
  // Buying while inside: choose replaces buy on the next physics tick.
  w.the<CarSelect>("Depot").BuyCar3();
  EXPECT_EQ(LevelMananger::Money, 0);
  // No frame has run since the purchase, so the old button is still up: the swap is made by the
  // cover, not by BuyCar3.
  EXPECT_TRUE(w.on("Buy3"));
  w.frames(1);
  EXPECT_FALSE(w.on("Buy3"));
  EXPECT_TRUE(w.on("Choose3"));
  EXPECT_EQ(CarSelect::CarBuy3, 1);
  // Leaving closes it.
  car.transform().setPosition({0, 0, -50});
  w.frames(2);
  EXPECT_FALSE(w.on("UI3"));
  // Drive taxi 3 now: taxi 1 is parked, and its panel stays up once opened.
  w.the<CarSelect>("Depot").ChooseCar3();
  // The chosen taxi is not moved by the choice and still waits at z -50, so it has to be brought
  // to taxi 1's cover, which is active now that taxi 1 is parked.
  auto& three = w.obj("Car3");
  three.transform().setPosition({0, 0, 0});
  w.frames(2);
  EXPECT_TRUE(w.on("UI1"));
  three.transform().setPosition({0, 0, -50});
  w.frames(2);
  // Cover1 does not close its panel when the taxi leaves, whereas taxi 3's panel did close above.
  EXPECT_TRUE(w.on("UI1"));
  // Other tags are ignored.
  three.setTag("Player");
  // The tag was changed while the taxi stood outside every volume, so this entry into taxi 2's is
  // the first thing seen under the new tag.
  three.transform().setPosition({10, 0, 0});
  w.frames(2);
  EXPECT_FALSE(w.on("UI2"));
}

TEST(CarLoader, SpawnsTheStoredCarWhereItStandsAndNothingOutOfRange) {
  // The list has two entries, so 0 and 1 are valid; 2 is one past the end and -1 lies before the
  // start, and neither may spawn anything.
  struct Case {
    int32_t id;
    const char* expected;  // name of the spawned root, or "" for none
  } cases[] = {{0, "Cone"}, {1, "Crate"}, {2, ""}, {-1, ""}};
  for (const Case& c : cases) {
    World w;
    engine::Prefs::setInt("CarID", c.id);
    w.load(
        R"({"objects": [{"id": "l", "name": "Loader", "position": [3, 0, 7], "rotation": [0, 90, 0],
      "components": [{"type": "CarLoader", "Car": ["templates/test/cone.json", "templates/test/crate.json"]}]}]})");
    std::vector<std::string> names;
    // Gathers everything except the loader itself, so an extra object would be noticed as well as
    // a missing one.
    for (auto* o : w.rt.scene().objects())
      if (o->name() != "Loader") names.push_back(o->name());
    if (!*c.expected) {
      EXPECT_TRUE(names.empty()) << c.id;
      continue;
    }
    ASSERT_EQ(names.size(), 1u) << c.id;
    EXPECT_EQ(names[0], c.expected);
    auto& spawned = w.obj(c.expected).transform();
    // The position and heading are the loader's own, x 3 and 90 degrees, not those of the
    // template.
    EXPECT_NEAR(spawned.position().x, 3, 1e-4);
    EXPECT_NEAR(spawned.eulerAngles().y, 90, 1e-3);
  }
}
