// The demo street rendered headless: what a player must see is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

struct DemoFixture : ::testing::Test {
  Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  void SetUp() override {
    Log::setQuiet(true);
    Window::get().setResolution(1280, 720, false);
    std::string err;
    ASSERT_TRUE(loadSceneFromFile(rt.scene(), contentPath("scenes/Demo.json"), err)) << err;
    rt.frame();
  }
  SceneObject& find(const char* name) {
    SceneObject* o = rt.scene().findByName(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  const PixelImage& capture(const char* save = nullptr) {
    Renderer& r = Renderer::get();
    r.requestCapture();
    rt.frame();
    // Keep a copy for people to look at.
    if (save) {
      std::string dir =
          std::getenv("CURBSIDE_SCREENSHOT_DIR") ? std::getenv("CURBSIDE_SCREENSHOT_DIR") : "";
      if (!dir.empty()) {
        std::string e;
        writePng(r.lastCapture(), dir + "/" + save, e);
      }
    }
    return r.lastCapture();
  }
  // Screen pixel rectangle of a UI object, top-left origin like the image.
  Rect imageRect(const char* name) {
    Rect r = find(name).getComponent<RectTransform>()->screenRect();
    return {r.x, 720.0f - r.y - r.height, r.width, r.height};
  }
  static float luma(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
};

TEST_F(DemoFixture, StreetCarAndPanelAreDrawn) {
  const PixelImage& img = capture("demo_day.png");
  ASSERT_EQ(img.width, 1280);
  // Sky at the top centre: bluish.
  Color sky = img.average(600, 4, 80, 20);
  EXPECT_GT(sky.b, sky.r);
  // The red car in the middle of the view.
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Vec3 car = cam->worldToScreenPoint(find("Car Body").transform().position());
  Color paint = img.average(int(car.x) - 6, 720 - int(car.y) - 3, 12, 6);
  EXPECT_GT(paint.r, paint.g * 1.8f) << "car body should read as red";
  // The title is drawn: its box holds bright yellow text pixels over the dark panel.
  Rect title = imageRect("Title");
  int yellow = 0;
  for (int y = int(title.y); y < int(title.y + title.height); ++y)
    for (int x = int(title.x); x < int(title.x + title.width); ++x) {
      Color c = img.at(x, y);
      if (c.r > 0.7f && c.g > 0.55f && c.b < 0.4f) ++yellow;
    }
  EXPECT_GT(yellow, 150);
}

TEST_F(DemoFixture, ButtonLooksPressedWhilePressed) {
  Rect b = imageRect("Start Button");
  Vec2 centreScreen = find("Start Button").getComponent<RectTransform>()->screenCenter();
  // A strip of the button left of its label.
  int sx = int(b.x + 14), sy = int(b.y + b.height * 0.5f) - 4;
  Color before = capture().average(sx, sy, 24, 8);
  EventSystem::get().pointerDown(-1, centreScreen);
  Color pressed = capture("demo_pressed.png").average(sx, sy, 24, 8);
  EXPECT_LT(luma(pressed), luma(before) * 0.8f);
  EventSystem::get().pointerUp(-1, centreScreen);
  Color after = capture().average(sx, sy, 24, 8);
  EXPECT_NEAR(luma(after), luma(before), 0.05f);
  // And the click ran the button's action.
  EXPECT_EQ(find("Body Text").getComponent<Text>()->text, "Engine started. Find your first fare!");
}

TEST_F(DemoFixture, ToggleStateIsDrawnAndNightIsDarker) {
  Rect box = imageRect("Box");
  auto checkGreen = [&](const PixelImage& img) {
    Color c =
        img.average(int(box.x + 8), int(box.y + 8), int(box.width - 16), int(box.height - 16));
    return c.g - c.r;
  };
  const PixelImage& day = capture();
  float dayLuma = luma(day.average(0, 0, 1280, 720));
  float offGreen = checkGreen(day);
  EXPECT_LT(offGreen, 0.05f) << "no check mark while off";
  Vec2 centre = find("Night Toggle").getComponent<RectTransform>()->screenCenter();
  EventSystem::get().click(centre);
  EXPECT_TRUE(find("Night Toggle").getComponent<Toggle>()->isOn);
  const PixelImage& night = capture("demo_night.png");
  EXPECT_GT(checkGreen(night), offGreen + 0.08f) << "check mark shown while on";
  // The whole frame is much darker at night.
  float nightLuma = luma(night.average(0, 0, 1280, 720));
  EXPECT_LT(nightLuma, dayLuma * 0.6f);
}

}  // namespace
