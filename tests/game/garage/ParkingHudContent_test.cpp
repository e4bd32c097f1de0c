// The parking level's on-screen steering wheel, as shipped: it turns about
// its own hub.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/ui/RectTransform.h"
#include "game/vehicles/SteeringWheel.h"

TEST(ParkingHud, TheSteeringWheelTurnsAboutItsHub) {
  engine::RuntimeOptions o;
  o.headless = true;
  o.dataDir = ":memory:";
  if (const char* src = std::getenv("CURBSIDE_SOURCE_DIR"))
    o.contentDir = std::string(src) + "/content";
  engine::Runtime rt(o);
  for (const char* name : {"MainLevel", "MainLevelNight"}) {
    SCOPED_TRACE(name);
    engine::Scene level(name);
    std::string err;
    ASSERT_TRUE(engine::buildSceneFromFile(
        level, engine::contentPath(std::string("scenes/") + name + ".json"), err))
        << err;
    SteeringWheel* wheel = level.findComponent<SteeringWheel>(true);
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(wheel->UI_Element.get(), nullptr);
    auto* rect = wheel->UI_Element->object().getComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    // Turned about any other point the wheel swings off across the screen.
    EXPECT_EQ(rect->pivot, (engine::Vec2{0.5f, 0.5f}));
  }
}
