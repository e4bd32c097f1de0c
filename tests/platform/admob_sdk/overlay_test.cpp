// Where the windowed overlay puts banners, and closing a full-screen ad with
// a click or a key.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "platform/admob_sdk/AdOverlay.h"
#include "platform/admob_sdk/SimulatedNetwork.h"

namespace platform::admob {
namespace {

// Expected rectangles count y from the top of the screen: a 50 high banner at the bottom of 720
// starts at 670. Centring halves the spare width, so a 320 wide banner on 1280 starts at (1280 -
// 320) / 2 = 480.
TEST(AdmobOverlay, BannerRectangles) {
  struct Case {
    AdSize size;
    AdPosition position;
    engine::Rect expected;
  };
  for (const Case& c : {
           Case{AdSize::SmartBanner, AdPosition::Bottom, {0, 670, 1280, 50}},
           Case{AdSize::Banner, AdPosition::Top, {480, 0, 320, 50}},
           Case{AdSize::MediumRectangle, AdPosition::Center, {490, 235, 300, 250}},
           Case{AdSize::Leaderboard, AdPosition::BottomRight, {552, 630, 728, 90}},
           Case{AdSize::IABBanner, AdPosition::TopLeft, {0, 0, 468, 60}},
           Case{AdSize::Banner, AdPosition::TopRight, {960, 0, 320, 50}},
           Case{AdSize::Banner, AdPosition::BottomLeft, {0, 670, 320, 50}},
       })
    EXPECT_EQ(bannerRect(c.size, c.position, 1280, 720), c.expected);
  // A smart banner's height follows the screen's: 32 at 400 high, 50 at 720 in the table above,
  // and 90 at 1080.
  EXPECT_FLOAT_EQ(bannerRect(AdSize::SmartBanner, AdPosition::Top, 800, 400).height, 32);
  EXPECT_FLOAT_EQ(bannerRect(AdSize::SmartBanner, AdPosition::Top, 1920, 1080).height, 90);
  // A leaderboard is 728 wide, so on a 600 wide screen it is held to the screen's width.
  EXPECT_FLOAT_EQ(bannerRect(AdSize::Leaderboard, AdPosition::Top, 600, 400).width, 600);
}

// A windowed runtime with a manual network: loads wait for completeLoads, and the close button is
// due 1 s after showing, which is 10 frames of 0.1 s.
struct Windowed {
  Windowed() : rt({.headless = false, .fixedFrameTime = 0.1, .dataDir = ":memory:", .seed = 3}) {
    NetworkSettings s;
    s.manual = true;
    s.closeButtonDelay = 1.0f;
    net = &rt.installService(std::make_unique<SimulatedNetwork>(s));
    // The returned references are dropped; the calls are there to have input, UI and events in
    // place before the first frame.
    engine::Input::get().scripted();
    engine::UiSystem::get();
    engine::EventSystem::get();
    rt.frame();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  engine::Runtime rt;
  SimulatedNetwork* net = nullptr;
};

TEST(AdmobOverlay, ClickOrKeyClosesOnlyOnceTheButtonIsShown) {
  Windowed w;
  // Nothing in this test installs an overlay itself, so finding one shows that setting up the
  // windowed network brought it along.
  ASSERT_NE(w.rt.findService<AdOverlay>(), nullptr);
  auto& ui = engine::UiSystem::get();
  engine::Rect close = closeButtonRect(ui.screenWidth(), ui.screenHeight());
  // Pointer events are bottom-left pixels.
  engine::Vec2 at{close.x + close.width / 2,
                  static_cast<float>(ui.screenHeight()) - close.y - close.height / 2};
  // Both passes share one runtime, so the ad closed by a click has to be fully gone before the
  // next one is shown and closed by a key.
  for (bool byKey : {false, true}) {
    InterstitialAd ad("unit");
    int closed = 0;
    ad.onAdClosed.subscribe([&] { ++closed; });
    ad.loadAd(AdRequest());
    w.net->completeLoads(true);
    ad.show();
    w.frames(1);
    w.frames(1);
    // Only two frames, 0.2 s, have passed since show, well short of the 1 s delay.
    engine::EventSystem::get().click(at);  // too early: the close button is not there yet
    w.frames(1);
    EXPECT_EQ(closed, 0);
    // Together with the three frames already run this makes 1.3 s, past the delay.
    w.frames(10);
    ASSERT_TRUE(w.net->closeButtonShown());
    if (byKey) {
      engine::Input::get().scripted().press("escape");
      w.frames(1);
      engine::Input::get().scripted().release("escape");
    } else {
      engine::EventSystem::get().click(at);
    }
    // A click is only queued by the call and takes effect in a frame, so the count is read after
    // one has run.
    w.frames(1);
    EXPECT_EQ(closed, 1) << (byKey ? "key" : "click");
  }
}

TEST(AdmobOverlay, BannerCloseAndClick) {
  Windowed w;
  BannerView banner("b", AdSize::Banner, AdPosition::Top);
  int closed = 0, left = 0;
  banner.onAdClosed.subscribe([&] { ++closed; });
  banner.onAdLeavingApplication.subscribe([&] { ++left; });
  banner.loadAd(AdRequest());
  w.net->completeLoads(true);
  auto& ui = engine::UiSystem::get();
  // The rectangle is measured from the top and the click from the bottom, hence the h - y below.
  // On a screen 720 high, the middle of this 50 high banner at the top is clicked at 720 - 0 - 25
  // = 695.
  engine::Rect r = bannerRect(AdSize::Banner, AdPosition::Top, ui.screenWidth(), ui.screenHeight());
  float h = static_cast<float>(ui.screenHeight());
  // The body has to be clicked first, since the next click takes the banner off the screen. 40
  // pixels from the left edge is well away from the close corner.
  engine::EventSystem::get().click({r.x + 40, h - r.y - r.height / 2});
  w.frames(1);
  EXPECT_EQ(left, 1);
  // 16 pixels in from the top and right edges lands on the banner's own close button.
  engine::EventSystem::get().click({r.x + r.width - 16, h - r.y - 16});
  w.frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(banner.isOnScreen());
}

// A game panel whose button covers the whole screen, drawn before the overlay.
class ScreenButton : public engine::Behaviour {
 public:
  int pressed = 0;
  // The button is drawn anew in each GUI pass and returns true in the pass that takes a click, so
  // pressed counts the clicks that got through to the game.
  void onGui() override {
    if (engine::gui::button({0, 0, 1280, 720}, "Play")) ++pressed;
  }
};

TEST(AdmobOverlay, TheAdTakesClicksBeforeAnyGamePanel) {
  Windowed w;
  auto& game = w.rt.scene().createObject("game").addComponent<ScreenButton>();
  InterstitialAd ad("unit");
  int closed = 0, clicked = 0;
  ad.onAdClosed.subscribe([&] { ++closed; });
  ad.onAdLeavingApplication.subscribe([&] { ++clicked; });
  ad.loadAd(AdRequest());
  w.net->completeLoads(true);
  ad.show();
  // Twelve frames are 1.2 s, enough for the 1 s close delay.
  w.frames(12);
  ASSERT_TRUE(w.net->closeButtonShown());
  auto& ui = engine::UiSystem::get();
  float h = static_cast<float>(ui.screenHeight());
  // This point lies inside both the ad and the game's button, so whichever handles input first
  // gets the click. The ad counts it and stays open for the close click that follows.
  engine::EventSystem::get().click({640, h / 2});  // the ad's body
  w.frames(1);
  EXPECT_EQ(clicked, 1);
  engine::Rect close = closeButtonRect(ui.screenWidth(), ui.screenHeight());
  engine::EventSystem::get().click({close.x + close.width / 2, h - close.y - close.height / 2});
  w.frames(1);
  EXPECT_EQ(closed, 1);
  // Neither the click on the ad's body nor the one on its close button may have reached the button
  // underneath.
  EXPECT_EQ(game.pressed, 0);
  // With the ad gone (its last pass claimed the screen once more) the game's
  // button has its clicks back.
  w.frames(1);
  engine::EventSystem::get().click({640, h / 2});
  w.frames(1);
  EXPECT_EQ(game.pressed, 1);
}

}  // namespace
}  // namespace platform::admob
