// Behaviours that change how a renderer's material looks over time: the
// night glow of lamps and windows, and scrolling textures (water, foam).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace {

// Sets up both forms of NightGlow: the lamp changes its emission between two colours, while the
// pool is switched off by day. The tests look objects up by their "name", not their "id".
constexpr const char* kScene = R"({"name": "Glow", "objects": [
  {"id": "look", "name": "Look", "components": [{"type": "RenderSettings", "look": "Day"}]},
  {"id": "lamp", "name": "Lamp", "components": [
    {"type": "MeshRenderer", "mesh": "builtin/box"},
    {"type": "NightGlow", "day": [0, 0, 0, 1], "night": [1, 0.8, 0.5, 1]}]},
  {"id": "pool", "name": "Pool", "components": [
    {"type": "MeshRenderer", "mesh": "builtin/plane"},
    {"type": "NightGlow", "hideByDay": true}]},
  {"id": "sea", "name": "Sea", "components": [
    {"type": "MeshRenderer", "mesh": "builtin/plane"},
    {"type": "TextureScroll", "speed": [0.5, -0.25]}]}]})";

struct Glow : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.1, .dataDir = ":memory:"}};
  // The name must belong to an object in kScene that has a MeshRenderer, since the lookup is
  // dereferenced unchecked.
  engine::MeshRenderer* renderer(const char* name) {
    return rt.scene().findByName(name)->getComponent<engine::MeshRenderer>();
  }
  void SetUp() override {
    std::string error;
    // A fatal failure here makes gtest skip the test body, so no test runs on a half-loaded scene.
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), kScene, "glow.json", error)) << error;
  }
};

}  // namespace

TEST_F(Glow, LampsLightUpWhenTheLookTurnsToNightAndGoOutAtDay) {
  rt.frame();
  EXPECT_EQ(renderer("Lamp")->material().emission, engine::Color::black());
  EXPECT_FALSE(renderer("Pool")->enabled()) << "light pools are not drawn by day";
  rt.scene().findComponent<engine::RenderSettings>()->setNight(true);
  // A frame runs between each change of look and its checks, so the behaviours can act on it.
  rt.frame();
  // The extra parentheses keep the macro from splitting the braced colour at its commas.
  EXPECT_EQ(renderer("Lamp")->material().emission, (engine::Color{1, 0.8f, 0.5f, 1}));
  EXPECT_TRUE(renderer("Pool")->enabled());
  EXPECT_TRUE(renderer("Lamp")->enabled());
  rt.scene().findComponent<engine::RenderSettings>()->setNight(false);
  rt.frame();
  EXPECT_EQ(renderer("Lamp")->material().emission, engine::Color::black());
  EXPECT_FALSE(renderer("Pool")->enabled());
}

TEST_F(Glow, AScrollingTextureMovesWithTimeAndWrapsWithinOneRepeat) {
  for (int i = 0; i < 3; ++i) rt.frame();
  engine::Vec2 a = renderer("Sea")->material().mainTextureOffset();
  // The tolerance is just over one frame's step of 0.05, so two frames (0.10) pass as well as
  // three (0.15).
  EXPECT_NEAR(a.x, 0.15f, 0.051f);  // two or three frames of 0.1 s at 0.5 a second
  EXPECT_LT(a.y, 0.0f);
  // Enough frames for both axes to need the wrap: after 43 frames, 4.3 s, unwrapped offsets would
  // be 2.15 and -1.075, outside both limits below.
  for (int i = 0; i < 40; ++i) rt.frame();
  engine::Vec2 b = renderer("Sea")->material().mainTextureOffset();
  EXPECT_LT(b.x, 1.0f);
  EXPECT_GT(b.y, -1.0f);
}
