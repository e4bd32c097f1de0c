// The parking level's on-screen controls, as shipped: the steering wheel
// turns about its own hub; the gear letters have smooth edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Texture.h"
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

TEST(ParkingHud, TheGearLettersAreSmoothAtTheSizeTheyAreDrawn) {
  engine::RuntimeOptions o;
  o.headless = true;
  o.dataDir = ":memory:";
  if (const char* src = std::getenv("CURBSIDE_SOURCE_DIR"))
    o.contentDir = std::string(src) + "/content";
  engine::Runtime rt(o);
  for (const char* path : {"textures/gear_d.tga", "textures/gear_r.tga"}) {
    SCOPED_TRACE(path);
    std::string err;
    auto tex = engine::Texture::load(path, err);
    ASSERT_NE(tex, nullptr) << err;
    // Drawn 96 pixels wide: a smaller picture is blown up into blocks.
    ASSERT_GE(tex->width(), 96);
    // Inside the ring the letter's edges blend into the disc: a bitmap
    // letter has only white and dark there.
    const float c = tex->width() * 0.5f, inside = tex->width() * 0.38f;
    int white = 0, edge = 0;
    for (int y = 0; y < tex->height(); ++y)
      for (int x = 0; x < tex->width(); ++x) {
        if (std::hypot(x + 0.5f - c, y + 0.5f - c) > inside) continue;
        const float v = tex->pixel(x, y).r;
        if (v > 0.9f) ++white;
        else if (v > 0.25f) ++edge;
      }
    EXPECT_GT(white, tex->width() * tex->width() / 20) << "a letter fills the disc";
    EXPECT_GT(edge, white / 20) << "its edges are smooth";
  }
}
