/*
 * Builds a garage of four taxis and checks which one is left active for each stored CarBuy value.
 * Garage writes the preference before it adds the GameSelect and then hands it the cars, all
 * before the first frame, because that frame makes the choice. Further frames must leave the scene
 * alone.
 */
#include "game/garage/GameSelect.h"

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"

namespace {

struct Garage {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:"}};
  engine::SceneObject* cars[4]{};
  GameSelect* select = nullptr;

  explicit Garage(int storedCarBuy, bool store = true) {
    if (store) engine::Prefs::setInt("CarBuy", storedCarBuy);
    auto& mgr = rt.scene().createObject("mgr");
    for (int i = 0; i < 4; ++i) {
      cars[i] = &rt.scene().createObject("Taxi" + std::to_string(i + 1));
      cars[i]->setActive(i == 0);  // as placed: taxi 1 on show
    }
    select = &mgr.addComponent<GameSelect>();
    select->Car1 = cars[0];
    select->Car2 = cars[1];
    select->Car3 = cars[2];
    select->Car4 = cars[3];
  }
  // One digit for each taxi in order, so "0100" means that taxi 2 alone is active.
  std::string active() const {
    std::string s;
    for (auto* c : cars) s += c->activeSelf() ? '1' : '0';
    return s;
  }
};

}  // namespace

TEST(GameSelect, ActivatesTheStoredTaxiOnTheFirstTickOnly) {
  struct Case {
    int stored;
    bool store;
    const char* expected;
  };
  const Case cases[] = {
      {0, false, "1000"},  // fresh install: taxi 1
      {0, true, "1000"},  {1, true, "0100"}, {2, true, "0010"},
      {3, true, "0001"},  {4, true, "1000"},  // outside 0..3: the scene stays as placed
      {-1, true, "1000"},
  };
  for (const Case& c : cases) {
    Garage g(c.stored, c.store);
    g.rt.frame();
    EXPECT_EQ(g.active(), c.expected) << "CarBuy " << c.stored;
    // CarNum keeps the stored number even when no taxi matches it: 4 stays 4 and -1 stays -1.
    EXPECT_EQ(g.select->CarNum, c.store ? c.stored : 0);
    // Later ticks leave the choice alone even when the scene changes it.
    g.cars[0]->setActive(true);
    g.rt.frame();
    EXPECT_TRUE(g.cars[0]->activeSelf());
  }
}
