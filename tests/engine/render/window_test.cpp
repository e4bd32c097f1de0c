// The window's headless side: size, quality levels and the event hand-over.
#include "engine/platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Exercises the window, its event path and model loading without opening a real window. The window
// tests create a headless Runtime first and then fetch the shared Window, whose size, quality and
// quit state they read back. Events are pushed in by dispatchEvent, which calls listeners at once,
// while Input shows them after the next rt.frame(). The last test uses no window: it writes model
// JSON to a temporary folder and checks the mesh that comes back.
TEST(Window, HeadlessKeepsNoWindowButTakesTheSize) {
  Log::setQuiet(true);
  Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  Window& w = Window::get();
  EXPECT_TRUE(w.open({.width = 900, .height = 506, .fullscreen = true}));
  EXPECT_FALSE(w.isOpen());
  EXPECT_EQ(w.width(), 900);
  EXPECT_EQ(w.height(), 506);
  EXPECT_TRUE(w.fullscreen());
  w.setResolution(1920, 1080, false);
  EXPECT_NEAR(w.aspect(), 16.0f / 9.0f, 1e-6f);
}

TEST(Window, QualityLevelsGrowInCost) {
  Runtime rt({.headless = true});
  Window& w = Window::get();
  // Starts at 1 because each level is compared with the one below it. Equal values pass, so
  // neighbouring levels may share a setting.
  for (int level = 1; level < Window::kQualityLevels; ++level) {
    const QualityLevel& lo = Window::qualityLevelInfo(level - 1);
    const QualityLevel& hi = Window::qualityLevelInfo(level);
    SCOPED_TRACE(hi.name);
    EXPECT_GE(hi.shadowMapSize, lo.shadowMapSize);
    EXPECT_GE(hi.msaaSamples, lo.msaaSamples);
    EXPECT_GE(hi.drawDistanceScale, lo.drawDistanceScale);
  }
  EXPECT_STREQ(Window::qualityLevelInfo(0).name, "Fastest");
  EXPECT_STREQ(Window::qualityLevelInfo(3).name, "Good");
  EXPECT_STREQ(Window::qualityLevelInfo(5).name, "Fantastic");
  EXPECT_FALSE(Window::qualityLevelInfo(0).shadows);
  EXPECT_TRUE(Window::qualityLevelInfo(5).shadows);
  EXPECT_GT(Window::qualityLevelInfo(5).msaaSamples, 0);
  // Out-of-range levels clamp; expensive changes can wait.
  w.setQualityLevel(9);
  // Level 9 is past the end and lands on the last level, 5.
  EXPECT_EQ(w.qualityLevel(), 5);
  w.setQualityLevel(0);
  // Passing false holds back the costly part: the sample count of level 0 stays active until the
  // setResolution call below applies that of level 5.
  w.setQualityLevel(5, false);
  EXPECT_EQ(w.activeMsaaSamples(), 0);
  w.setResolution(1280, 720, false);
  EXPECT_EQ(w.activeMsaaSamples(), Window::qualityLevelInfo(5).msaaSamples);
}

TEST(Window, EventsReachListenersAndCloseQuits) {
  Runtime rt({.headless = true});
  Window& w = Window::get();
  int seen = 0;
  int id = w.addEventListener([&](const SDL_Event& e) {
    // Counts just the two kinds sent here, so other events reaching the listener would not disturb
    // the total.
    if (e.type == SDL_KEYDOWN || e.type == SDL_QUIT) ++seen;
  });
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  w.dispatchEvent(key);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  w.dispatchEvent(quit);
  EXPECT_EQ(seen, 2);
  // One SDL_QUIT sets both the window's close flag and the runtime's quit request.
  EXPECT_TRUE(w.closeRequested());
  EXPECT_TRUE(rt.quitRequested());
  // The id from addEventListener is what removes the listener; the key sent afterwards must leave
  // the count at 2.
  w.removeListener(id);
  w.dispatchEvent(key);
  EXPECT_EQ(seen, 2);
}

// Input takes its events from the window whether anything is drawn or not.
TEST(Window, ItsEventsReachInputTheSameFrame) {
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn ? "with a renderer" : "without a renderer");
    Runtime rt({.headless = true, .fixedFrameTime = 0.02});
    // Fetching the renderer is what creates it. The last check of the loop confirms that the other
    // pass ran without one.
    if (drawn) Renderer::get();
    Input& in = Input::get();
    // Input takes ownership of an SDL source, so it reads the events dispatched below.
    in.setSource(std::make_unique<SdlInputSource>());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_c;
    key.key.keysym.scancode = SDL_SCANCODE_C;
    // Dispatched before the frame starts, so the key must be seen as down in that very frame and
    // not one later.
    Window::get().dispatchEvent(key);
    rt.frame();
    EXPECT_TRUE(in.getKeyDown("c"));
    key.type = SDL_KEYUP;
    Window::get().dispatchEvent(key);
    rt.frame();
    EXPECT_FALSE(in.getKey("c"));
    EXPECT_EQ(rt.findService<Renderer>() != nullptr, drawn);
  }
}

TEST(RenderAssets, ModelFilesMadeOfPrimitiveParts) {
  test::TempDir dir("curbside-models");
  auto path = dir.file("bench.model.json");
  // The temporary stream closes at the end of the statement, so the file is complete before
  // Mesh::load opens it. The JSON holds a // comment, which the loader has to accept.
  std::ofstream(path) << R"({"parts": [
      {"mesh": "box", "position": [0, 0.45, 0], "scale": [2, 0.1, 0.5], "color": "#8b5a2b"},
      // legs
      {"mesh": "cylinder", "position": [-0.9, 0.2, 0], "scale": [0.06, 0.2, 0.06]},
      {"mesh": "cylinder", "position": [0.9, 0.2, 0], "scale": [0.06, 0.2, 0.06]}]})";
  std::string err;
  auto m = Mesh::load(path, err);
  ASSERT_NE(m, nullptr) << err;
  // The legs are centred at 0.2 with a y scale of 0.2, so they reach the ground only if the unit
  // cylinder is 2 high: 0.2 - 1 * 0.2 = 0.
  EXPECT_NEAR(m->boundsMin().y, 0.0f, 1e-5f);
  // The seat's top is 0.45 + 0.1 / 2 = 0.5, and its half width below is 2 / 2 = 1, further out
  // than the legs at 0.9.
  EXPECT_NEAR(m->boundsMax().y, 0.5f, 1e-5f);
  EXPECT_NEAR(m->boundsMax().x, 1.0f, 1e-5f);
  // The seat's colour is baked into its vertices.
  EXPECT_EQ(m->vertices[0].color, packColor({0x8b / 255.0f, 0x5a / 255.0f, 0x2b / 255.0f, 1}));
  // Reopening the path truncates the file, so the bench is gone and the unknown mesh name must
  // give null and an error that names it.
  std::ofstream(path) << R"({"parts": [{"mesh": "teapot"}]})";
  EXPECT_EQ(Mesh::load(path, err), nullptr);
  EXPECT_NE(err.find("teapot"), std::string::npos) << err;
}

}  // namespace
