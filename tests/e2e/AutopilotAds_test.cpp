// In a windowed run the bot's input source stands in for the window's, so
// nothing else can close a full-screen ad: the bot must press the ad's X
// itself, through the pointer the X listens to, and never the ad's body.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/autopilot/Autopilot.h"
#include "app/autopilot/ParkingPilot.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "platform/admob_sdk/AdOverlay.h"
#include "platform/admob_sdk/SimulatedNetwork.h"

namespace {

using platform::admob::InterstitialAd;

TEST(Autopilot, WindowedBotClosesAFullScreenAdByItsCloseButton) {
  struct Case {
    const char* bot;
    std::function<void(engine::Runtime&)> install;
  };
  for (const Case& c : {
           Case{"taxi", [](engine::Runtime& rt) { autopilot::install(rt, {.quiet = true}); }},
           Case{"parking",
                [](engine::Runtime& rt) { autopilot::installParking(rt, {.quiet = true}); }},
       }) {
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
    EXPECT_EQ(closed, 1) << c.bot;
    EXPECT_EQ(visited, 0) << c.bot << ": the bot pressed the ad, not its X";
    EXPECT_EQ(net.topFullScreen(), nullptr) << c.bot;
  }
}

}  // namespace
