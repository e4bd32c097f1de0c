// The simulated ad network: settings, event delivery, automatic and manual steps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "platform/admob_sdk/Ads.h"
#include "platform/admob_sdk/SimulatedNetwork.h"

namespace platform::admob {
namespace {

// rt has to be declared before net: members are initialised in declaration order, and net refers
// to the service installed in rt.
struct Net {
  explicit Net(NetworkSettings s, bool headless = true)
      : rt({.headless = headless, .fixedFrameTime = 0.1, .dataDir = ":memory:", .seed = 3}),
        net(rt.installService(std::make_unique<SimulatedNetwork>(s))) {}
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  engine::Runtime rt;
  SimulatedNetwork& net;
};

// With frames of 0.1 s a load answers on the 5th frame, and the close button is due 10 frames
// after showing.
NetworkSettings quick() {
  NetworkSettings s;
  s.loadLatency = 0.5f;
  s.closeButtonDelay = 1.0f;
  s.seed = 11;
  return s;
}

// A document may contain comments, and settings it does not name keep their defaults, such as the
// 5 s close delay.
TEST(AdmobSdk, SettingsDocument) {
  NetworkSettings s;
  std::string error;
  ASSERT_TRUE(readNetworkSettings(
      R"({"fillRate": 0.5, "loadLatency": 2, "manual": true, "seed": 9 /* c */})", s, error));
  EXPECT_FLOAT_EQ(s.fillRate, 0.5f);
  EXPECT_FLOAT_EQ(s.loadLatency, 2.0f);
  EXPECT_TRUE(s.manual);
  EXPECT_EQ(s.seed, 9u);
  EXPECT_FLOAT_EQ(s.closeButtonDelay, 5.0f);
  // One document for each kind of refusal: not an object, a rate above 1, text for a number, a
  // number for a flag, and a negative seed.
  for (const char* bad : {"[]", R"({"fillRate": 2})", R"({"failureRate": "x"})", R"({"manual": 1})",
                          R"({"seed": -1})"}) {
    // The value set beforehand shows that a refused document leaves the caller's settings as they
    // were.
    NetworkSettings keep;
    keep.fillRate = 0.25f;
    EXPECT_FALSE(readNetworkSettings(bad, keep, error)) << bad;
    EXPECT_FLOAT_EQ(keep.fillRate, 0.25f);
  }
}

TEST(AdmobSdk, LoadsAnswerAfterTheLatencyOnTheFrameStep) {
  Net n(quick());
  InterstitialAd ad("unit");
  std::vector<std::string> seen;
  ad.onAdLoaded.subscribe([&] { seen.push_back("loaded"); });
  ad.onAdOpening.subscribe([&] { seen.push_back("opening"); });
  ad.onAdClosed.subscribe([&] { seen.push_back("closed"); });
  ad.loadAd(AdRequest::Builder().addTestDevice(AdRequest::kTestDeviceSimulator).build());
  ASSERT_EQ(n.net.requests().size(), 1u);
  EXPECT_EQ(n.net.requests()[0].testDevices, std::vector<std::string>{"SIMULATOR"});
  n.frames(4);  // 0.4 s
  EXPECT_TRUE(seen.empty());
  // The fifth frame brings the time to 0.5 s, exactly the load latency.
  n.frames(1);
  EXPECT_EQ(seen, std::vector<std::string>{"loaded"});
  ad.show();
  // Showing uses up the loaded ad at once, although the opening event is delivered only by the
  // next frame.
  EXPECT_FALSE(ad.isLoaded());
  EXPECT_EQ(seen.size(), 1u);  // events wait for the frame step
  n.frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening"}));
  // Headless: it closes once its close button would appear.
  n.frames(9);
  // One frame after show plus these nine make 1.0 s, the close delay.
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
  EXPECT_EQ(n.net.topFullScreen(), nullptr);
}

TEST(AdmobSdk, WindowedFullScreenAdsWaitForThePlayer) {
  Net n(quick(), /*headless=*/false);
  InterstitialAd ad("unit");
  int closed = 0;
  ad.onAdClosed.subscribe([&] { ++closed; });
  ad.loadAd(AdRequest());
  n.frames(6);
  ad.show();
  n.frames(5);
  EXPECT_FALSE(n.net.closeButtonShown());
  // Eleven frames after show are 1.1 s, past the 1 s delay; the five before were only half of it.
  n.frames(6);
  EXPECT_TRUE(n.net.closeButtonShown());
  // Five more seconds show that a windowed ad does not close by itself once its button is up.
  n.frames(50);
  EXPECT_EQ(closed, 0);
  // Closing by hand delivers the event within the call, so no frame is needed before the count.
  EXPECT_TRUE(n.net.closeFullScreen());
  EXPECT_EQ(closed, 1);
}

// Errors take 0.2 of all requests and fill halves the remaining 0.8, so 0.4 load and 0.4 get no
// fill. The fixed seeds make the draw repeatable, and the tolerances are about three standard
// deviations for 400 requests.
TEST(AdmobSdk, FillAndFailureRates) {
  NetworkSettings s = quick();
  s.fillRate = 0.5f;
  s.failureRate = 0.2f;
  Net n(s);
  int loaded = 0, noFill = 0, errors = 0;
  // The views have to stay alive until their answers arrive, because a destroyed object gets no
  // events.
  std::vector<std::unique_ptr<BannerView>> views;
  for (int i = 0; i < 400; ++i) {
    auto v = std::make_unique<BannerView>("b", AdSize::Banner, AdPosition::Top);
    v->onAdLoaded.subscribe([&] { ++loaded; });
    v->onAdFailedToLoad.subscribe(
        [&](const AdFailedToLoadEventArgs& e) { ++(e.message == "No fill" ? noFill : errors); });
    v->loadAd(AdRequest());
    views.push_back(std::move(v));
  }
  n.frames(6);
  EXPECT_EQ(loaded + noFill + errors, 400);
  EXPECT_NEAR(errors / 400.0, 0.2, 0.06);
  EXPECT_NEAR(loaded / 400.0, 0.4, 0.07);
}

TEST(AdmobSdk, DestroyedObjectsGetNoEventsAndHandlersMayDestroyTheirObject) {
  NetworkSettings s = quick();
  s.manual = true;
  Net n(s);
  auto a = std::make_unique<InterstitialAd>("a");
  auto b = std::make_unique<InterstitialAd>("b");
  int aEvents = 0;
  a->onAdLoaded.subscribe([&] { ++aEvents; });
  // b's handler ends b itself, as a loader that retries does.
  b->onAdFailedToLoad.subscribe([&](const AdFailedToLoadEventArgs&) { b.reset(); });
  a->loadAd(AdRequest());
  b->loadAd(AdRequest());
  a->destroy();
  // Two loads were requested, but destroying a withdrew its own, so only b's is completed.
  EXPECT_EQ(n.net.completeLoads(false), 1u);
  // The handler deleted b, and with it the event being delivered, so delivery has to survive its
  // sender's end.
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(aEvents, 0);
  a.reset();
  EXPECT_EQ(n.net.liveObjectCount(), 1u);  // the shared rewarded video
}

TEST(AdmobSdk, BannerVisibilityAndRewardedVideo) {
  NetworkSettings s = quick();
  s.manual = true;
  Net n(s);
  BannerView banner("b", AdSize::SmartBanner, AdPosition::Bottom);
  banner.loadAd(AdRequest());
  // Hiding before the load completes must hold: the banner then loads without appearing until show
  // is called.
  banner.hide();
  n.net.completeLoads(true);
  EXPECT_TRUE(banner.isLoaded());
  EXPECT_FALSE(banner.isOnScreen());
  banner.show();
  EXPECT_TRUE(banner.isOnScreen());
  banner.destroy();
  EXPECT_FALSE(banner.isOnScreen());

  RewardedVideoAd& video = RewardedVideoAd::instance();
  // The shared instance belongs to the installed network, so it must be fetched after the network
  // exists and not kept beyond it.
  EXPECT_EQ(&video, &n.net.rewardedVideo());
  std::vector<std::string> seen;
  video.onAdRewarded.subscribe([&](const Reward&) { seen.push_back("rewarded"); });
  video.onAdClosed.subscribe([&] { seen.push_back("closed"); });
  video.loadAd(AdRequest(), "r");
  n.net.completeLoads(true);
  video.show();
  EXPECT_TRUE(video.isShowing());
  n.net.closeFullScreen(true);
  video.loadAd(AdRequest(), "r");
  n.net.completeLoads(true);
  video.show();
  n.net.closeFullScreen(false);
  // Watching to the end gives the reward before the close; the second showing, closed with false,
  // adds only a close.
  EXPECT_EQ(seen, (std::vector<std::string>{"rewarded", "closed", "closed"}));
}

TEST(AdmobSdk, HeadlessRewardedVideoFollowsTheWatchedSetting) {
  for (bool watched : {true, false}) {
    // Each pass builds its own network, so the handlers, which refer to this pass's counters, do
    // not carry over to the next.
    NetworkSettings s = quick();
    s.rewardedWatchedToEnd = watched;
    Net n(s);
    int rewarded = 0, closed = 0;
    RewardedVideoAd& video = RewardedVideoAd::instance();
    video.onAdRewarded.subscribe([&](const Reward&) { ++rewarded; });
    video.onAdClosed.subscribe([&] { ++closed; });
    video.loadAd(AdRequest(), "r");
    n.frames(6);
    video.show();
    // Twelve frames are 1.2 s, past the 1 s after which a headless ad closes itself.
    n.frames(12);
    EXPECT_EQ(rewarded, watched ? 1 : 0);
    EXPECT_EQ(closed, 1);
  }
}

}  // namespace
}  // namespace platform::admob
