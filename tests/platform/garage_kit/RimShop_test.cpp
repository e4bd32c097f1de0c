// The wheel-rim shop and the rim sets it sells from.
#include "platform/garage_kit/RimShop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../support/SourcePath.h"
#include "../../support/TempDir.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"

namespace {

// The fixtures folder supplies the car template. A dataDir of ":memory:" keeps prefs to one
// runtime, while a real folder lets a later runtime read them.
engine::RuntimeOptions options(const std::string& dataDir) {
  engine::RuntimeOptions o;
  o.headless = true;
  o.fixedFrameTime = 0.02;
  o.dataDir = dataDir;
  o.contentDir = test::sourcePath("tests/platform/garage_kit/fixtures");
  return o;
}

// A shop beside the car on display; `withShop` false is the level, where only
// the car is.
std::string scene(bool withShop) {
  // The objects array is left open here so the shop's objects can be appended; the return closes
  // it in both cases.
  std::string s = R"({"objects": [{"id": "car", "template": "templates/car.json"})";
  if (withShop)
    s +=
        R"(, {"id": "shop", "name": "Shop", "components": [{"type": "garagekit.RimShop", "rimName": "@name",
      "rimPrice": "@price", "coinsText": "@coins", "lockSign": "@lock", "buyButton": "@buy", "notEnoughCoins": "@short"}]},
      {"id": "name", "name": "Name", "components": [{"type": "Text"}]},
      {"id": "price", "name": "Price", "components": [{"type": "Text"}]},
      {"id": "coins", "name": "Coins", "components": [{"type": "Text"}]},
      {"id": "lock", "name": "Lock"}, {"id": "buy", "name": "BuyRim"}, {"id": "short", "name": "Short", "active": false})";
  return s + "]}";
}

// Loads the scene in a running runtime, with or without the shop. Missing objects throw from obj,
// so a test fails with the name rather than on a null pointer.
struct Garage {
  engine::Runtime rt;
  // The car template is model 4; the showroom stored it as the one shown.
  explicit Garage(const std::string& dataDir = ":memory:", bool withShop = true)
      : rt(options(dataDir)) {
    // Stored before the scene loads, so the shop and car already find model 4 when they start.
    engine::Prefs::setInt("CarID", 4);
    std::string err;
    EXPECT_TRUE(engine::loadSceneFromString(rt.scene(), scene(withShop), "garage.json", err))
        << err;
    rt.frame();
    rt.frame();
  }
  engine::SceneObject& obj(const std::string& name) {
    // Looks up by name, not by the id used for references in the scene: the buy button is "buy"
    // there but "BuyRim" here.
    for (auto* o : rt.scene().objects())
      if (o->name() == name) return *o;
    throw std::runtime_error("no " + name);
  }
  garagekit::RimShop& shop() { return *obj("Shop").getComponent<garagekit::RimShop>(); }
  std::string text(const std::string& name) { return obj(name).getComponent<engine::Text>()->text; }
  // Names of the rim pieces on each wheel, "L/R".
  std::string fitted() {
    std::string s;
    for (const char* w : {"WheelL", "WheelR"}) {
      // The sixth letter tells WheelL from WheelR, so the slash goes between the two sides and
      // bare wheels give just "/".
      if (w[5] == 'R') s += "/";
      for (auto* c : obj(w).transform().children())
        if (c->object().activeSelf()) s += c->object().name();
    }
    return s;
  }
};

}  // namespace

TEST(RimShop, BrowsingPreviewsEveryRimButRemembersOnlyOwnedOnes) {
  Garage g;
  EXPECT_EQ(g.fitted(), "/");
  EXPECT_EQ(g.text("Name"), "Plain");
  EXPECT_EQ(g.text("Price"), "OWNED");
  // The scene creates the lock and the buy button active, so the shop must have hidden them for
  // the owned rim.
  EXPECT_FALSE(g.obj("Lock").activeSelf());
  EXPECT_FALSE(g.obj("BuyRim").activeSelf());
  struct Step {
    void (garagekit::RimShop::*press)();
    const char* fitted;
    const char* price;
    int32_t stored;
  } steps[] = {
      {&garagekit::RimShop::NextRim, "RimSpoke/RimSpoke", "300", -1},
      {&garagekit::RimShop::NextRim, "RimGold/RimGold", "500", -1},
      {&garagekit::RimShop::NextRim, "/", "OWNED", 0},  // wraps to the first
      {&garagekit::RimShop::PrevRim, "RimGold/RimGold", "500", -1},
  };
  for (const Step& s : steps) {
    // Cleared before each press, so -1 afterwards means that this very press stored nothing.
    engine::Prefs::deleteKey("4RingID");
    (g.shop().*s.press)();
    g.rt.frame();
    EXPECT_EQ(g.fitted(), s.fitted);
    EXPECT_EQ(g.text("Price"), s.price);
    EXPECT_EQ(g.obj("Lock").activeSelf(), std::string(s.price) != "OWNED");
    EXPECT_EQ(engine::Prefs::getInt("4RingID", -1), s.stored);
  }
}

TEST(RimShop, BuyingARimWithCoins) {
  // 300 is exactly the price of the first rim after the plain one and 299 is one short, so the
  // pair pins down the comparison.
  struct Case {
    int32_t coins;
    bool buys;
  } cases[] = {{300, true}, {299, false}, {1000, true}};
  for (const Case& c : cases) {
    Garage g;
    engine::Prefs::setInt("Coins", c.coins);
    g.shop().NextRim();
    g.shop().BuyRim();
    SCOPED_TRACE(c.coins);
    // 1000 coins leave 700, while a refused purchase leaves the balance alone.
    EXPECT_EQ(engine::Prefs::getInt("Coins"), c.buys ? c.coins - 300 : c.coins);
    EXPECT_EQ(engine::Prefs::getInt("4Ring1"), c.buys ? 3 : 0);
    EXPECT_EQ(engine::Prefs::getInt("4RingID", -1), c.buys ? 1 : -1);
    EXPECT_EQ(g.obj("Short").activeSelf(), !c.buys);
    EXPECT_EQ(g.obj("BuyRim").activeSelf(), !c.buys);
    // No frame has run since BuyRim, so the call itself must refresh the text, even when it
    // refuses the purchase.
    EXPECT_EQ(g.text("Coins"), std::to_string(engine::Prefs::getInt("Coins")));
  }
}

TEST(RimShop, TheChosenRimSurvivesARestartAndIsOnTheCarInTheLevel) {
  // Declared outside the scopes so the folder outlives every runtime that stores its prefs there.
  test::TempDir dir;
  {
    // The scope ends this runtime before the next one opens the same folder, as a restart would.
    Garage g(dir.path().string());
    engine::Prefs::setInt("Coins", 900);
    g.shop().NextRim();
    g.shop().NextRim();
    g.shop().BuyRim();   // gold, 500
    g.shop().PrevRim();  // a look at spoke, not owned: gold stays the choice
    g.rt.frame();
  }
  {
    // With no shop in the scene, the car has to fit the stored rim by itself.
    Garage level(dir.path().string(), false);
    EXPECT_EQ(level.fitted(), "RimGold/RimGold");
  }
  Garage showroom(dir.path().string());
  EXPECT_EQ(showroom.fitted(), "RimGold/RimGold");
  EXPECT_EQ(showroom.text("Name"), "Gold");
  EXPECT_EQ(showroom.text("Price"), "OWNED");
  // 900 less 500 for the gold rim; neither previewing nor restarting may charge again.
  EXPECT_EQ(engine::Prefs::getInt("Coins"), 400);
}
