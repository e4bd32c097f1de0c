// The parking levels as shipped: the steering wheel turns about its own hub;
// the gear letters have smooth edges; parked cars are real car bodies that
// fill their colliders; every pause-panel entry says what it does.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <string>

#include "GarageTestSupport.h"
#include "engine/core/Content.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "game/level/parking/PlayerVehicleLink.h"
#include "game/menus/PauseMen.h"
#include "game/vehicles/SteeringWheel.h"

TEST(ParkingHud, TheSteeringWheelTurnsAboutItsHub) {
  engine::Runtime rt(garagetest::options("content"));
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
  engine::Runtime rt(garagetest::options("content"));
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

TEST(ParkingHud, ParkedVehiclesAreCarBodiesThatFillTheirColliders) {
  engine::Runtime rt(garagetest::options("content"));
  engine::Scene level("MainLevel");
  std::string err;
  ASSERT_TRUE(engine::buildSceneFromFile(level, engine::contentPath("scenes/MainLevel.json"), err))
      << err;
  int parked = 0;
  for (engine::SceneObject* car : level.objects()) {
    if (car->name() != "ParkedCar" && car->name() != "ParkedVehicle") continue;
    ++parked;
    SCOPED_TRACE(car->name() + " " + std::to_string(parked));
    auto* box = car->getComponent<engine::BoxCollider>();
    engine::Transform* body = car->transform().find("Model/Body");
    ASSERT_TRUE(box && body);
    auto* r = body->object().getComponent<engine::MeshRenderer>();
    ASSERT_TRUE(r && r->mesh);
    engine::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (auto& v : r->mesh->vertices) {
      engine::Vec3 p = car->transform().inverseTransformPoint(body->transformPoint(v.position));
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // What is hit is what is seen: the body fills the collider along the
    // ground (its mirrors stand out a hand's width at either side).
    EXPECT_NEAR(hi.x - lo.x, box->size.x + 0.26f, 0.1f);
    EXPECT_NEAR(hi.z - lo.z, box->size.z, 0.1f);
    EXPECT_GT(hi.y, 1.2f) << "a car body, not a slab";
  }
  EXPECT_GT(parked, 20);
}

// Under the pointer each entry of the pause panel names itself and says
// what it does; none leaves the caption of the one hovered before, nor
// does a new pause.
TEST(ParkingHud, EveryPauseEntryCaptionsItselfUnderThePointer) {
  garagetest::World w("content");
  w.load(R"({"objects": [{"template": "templates/menus/pause_panel.json", "id": "pause"},
    {"id": "car", "name": "Car", "components": [{"type": "PauseRelay"}]}]})");
  w.obj("PausePanel").setActive(true);
  w.frames(1);
  const struct {
    const char* button;
    const char* title;
    const char* info;
    bool optionsShown;
  } entries[] = {
      {"OptionsButton", "Options", "Change graphics Options.", true},
      {"RetryButton", "Retry", "Starts the level again.", false},
      {"ResumeButton", "Resume", "Resumes the Game.", false},
      {"OptionsButton", "Options", "Change graphics Options.", true},
      {"ExitButton", "Garage", "Back to the garage.", false},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.button);
    w.the<engine::EventTrigger>(e.button).PointerEnter.invoke();
    EXPECT_EQ(w.text("SelectedItem"), e.title);
    EXPECT_EQ(w.text("SelectedItemInfo"), e.info);
    EXPECT_EQ(w.on("OptionsContainer"), e.optionsShown);
  }
  // Paused again by the vehicle's key (Escape), the panel starts afresh.
  w.the<PauseMen>("PauseMenu").Resume();
  w.the<engine::EventTrigger>("OptionsButton").PointerEnter.invoke();
  w.the<PauseRelay>("Car").Pause();
  EXPECT_EQ(w.text("SelectedItem"), "Resume");
  EXPECT_EQ(w.text("SelectedItemInfo"), "Resumes the Game.");
  EXPECT_FALSE(w.on("OptionsContainer"));
  w.the<PauseMen>("PauseMenu").Resume();
}
