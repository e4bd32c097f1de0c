// In a windowed run the bot's input source stands in for the window's, so
// nothing else can close a full-screen ad: the bot must press the ad's X
// itself, through the pointer the X listens to, and never the ad's body.
#include <SDL_events.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/autopilot/Autopilot.h"
#include "app/autopilot/ParkingPilot.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "platform/admob_sdk/AdOverlay.h"
#include "platform/admob_sdk/SimulatedNetwork.h"

namespace {

using platform::admob::InterstitialAd;

struct Bot {
  const char* name;
  std::function<void(engine::Runtime&)> install;
};
const Bot kBots[] = {
    {"taxi", [](engine::Runtime& rt) { autopilot::install(rt, {.quiet = true}); }},
    {"parking", [](engine::Runtime& rt) { autopilot::installParking(rt, {.quiet = true}); }},
};

TEST(Autopilot, WindowedBotClosesAFullScreenAdByItsCloseButton) {
  for (const Bot& c : kBots) {
    engine::Runtime rt(
        {.headless = false, .fixedFrameTime = 0.1, .dataDir = ":memory:", .seed = 3});
    rt.service<engine::PreferenceStore>();
    platform::admob::NetworkSettings s;
    s.manual = true;
    s.closeButtonDelay = 1.0f;
    auto& net = rt.installService(std::make_unique<platform::admob::SimulatedNetwork>(s));
    engine::UiSystem::get();
    engine::EventSystem::get();
    c.install(rt);
    rt.frame();
    ASSERT_NE(rt.findService<platform::admob::AdOverlay>(), nullptr);

    InterstitialAd ad("unit");
    int closed = 0, visited = 0;
    ad.onAdClosed.subscribe([&] { ++closed; });
    ad.onAdLeavingApplication.subscribe([&] { ++visited; });
    ad.loadAd(platform::admob::AdRequest());
    net.completeLoads(true);
    ad.show();
    for (int i = 0; i < 40 && closed == 0; ++i) rt.frame();
    EXPECT_EQ(closed, 1) << c.name;
    EXPECT_EQ(visited, 0) << c.name << ": the bot pressed the ad, not its X";
    EXPECT_EQ(net.topFullScreen(), nullptr) << c.name;
  }
}

// The bot drives, but the watcher's mouse still works the menus and the
// on-screen buttons; the keyboard stays the bot's.
TEST(Autopilot, WindowedBotLeavesTheRealPointerToThePlayer) {
  for (const Bot& c : kBots) {
    SCOPED_TRACE(c.name);
    engine::Runtime rt({.headless = false, .fixedFrameTime = 0.1, .dataDir = ":memory:"});
    rt.service<engine::PreferenceStore>();
    engine::Input& in = engine::Input::get();
    c.install(rt);
    rt.frame();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 200;
    e.motion.y = 100;
    engine::Window::get().dispatchEvent(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 200;
    e.button.y = 100;
    engine::Window::get().dispatchEvent(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_ESCAPE;
    engine::Window::get().dispatchEvent(e);
    rt.frame();
    EXPECT_EQ(in.mousePosition().x, 200.0f);
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_FALSE(in.getKey("escape")) << "the keys are the bot's";
  }
}

}  // namespace
