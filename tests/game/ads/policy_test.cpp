// The facade's show policy: limits, provider order, pause and banner polling.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/net/Net.h"
#include "tests/game/ads/AdsTestSupport.h"

namespace zor::ad {
namespace {

using test::AdsRun;
using test::makeSettings;
using test::ResultLog;
using Access = AdsMasterTestAccess;
namespace sdk = platform::admob;

// Checks when the static AdsMaster facade lets an ad through and what each refusal reports. A test
// adjusts makeSettings(), then calls either initReady, which leaves loaded ads behind, or
// Initialize alone, where loads stay open until completeLoads. An interstitial request answers
// through its return value, its callback and allInterstitialsEvent, which hears refusals but not
// shows. A shown ad appears after a frame and reports Shown on close; to show another, a test
// closes it, runs a frame and completes the loads again. AdsMasterTestAccess exposes the counters,
// stamps and tasks behind this.
TEST(AdsPolicy, BeforeInitialisationEveryEntryPointDoesNothing) {
  AdsRun run;
  ResultLog log;
  int events = 0;
  AdsMaster::allInterstitialsEvent.subscribe([&](ShowAdResult) { ++events; });
  bool rewardedCalled = false;

  EXPECT_FALSE(AdsMaster::ShowInterstitial(log.callback()));
  EXPECT_FALSE(AdsMaster::ShowInterstitialForced(log.callback(), "x"));
  EXPECT_FALSE(AdsMaster::IsLoadedInterstitial());
  EXPECT_FALSE(AdsMaster::ShowBannerIfLoaded());
  EXPECT_FALSE(AdsMaster::HasReward());
  AdsMaster::ShowBanner();
  AdsMaster::HideBanner();
  AdsMaster::ShowReward([&](bool) { rewardedCalled = true; });
  run.frames(60);

  EXPECT_TRUE(log.results.empty());
  EXPECT_EQ(events, 0);
  // Before initialisation the callback is dropped altogether; afterwards a video that is not ready
  // reports false.
  EXPECT_FALSE(rewardedCalled);
  EXPECT_EQ(run.rt().scene().findByName("AdsMaster"), nullptr);
  EXPECT_EQ(run.rt().scheduler().runningCount(), 0u);

  // A ShowBanner after initialisation starts the polling.
  AdsMaster::Initialize(makeSettings());
  AdsMaster::ShowBanner();
  EXPECT_NE(Access::showBannerSoonTask(), 0u);
}

TEST(AdsPolicy, SecondInitializeAndMissingSettingsChangeNothing) {
  AdsRun run;
  // Null settings are refused without marking the package initialised, so the real call below
  // still works.
  AdsMaster::Initialize(nullptr);
  EXPECT_FALSE(AdsMaster::IsInitialized());
  auto first = makeSettings();
  AdsMaster::Initialize(first);
  AdsMaster::Initialize(makeSettings());
  AdsMaster::Initialize(nullptr);
  // This compares which settings object is held, not its values: the first one stays, and the
  // later null does not clear it.
  EXPECT_EQ(AdsMaster::settings, first);
  EXPECT_EQ(Access::providerCount(), 1u);
  int masters = 0;
  for (auto* o : run.rt().scene().objects()) masters += o->name() == "AdsMaster" ? 1 : 0;
  EXPECT_EQ(masters, 1);
  EXPECT_TRUE(run.rt().scene().findByName("AdsMaster")->survivesSceneChange());
}

// Limited requests against a configuration whose limits block everything:
// the forced request still shows and leaves the limit state alone.
TEST(AdsPolicy, ForcedRequestSkipsEveryLimitAndLeavesStampsAlone) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.IsTimeLimited = true;
  s->localConfig.DelayInterstitialFromStartApp = 1000;
  s->localConfig.IsSkipInterstitial = true;
  s->localConfig.SkipInterstitialStep = 0;
  s->localConfig.RequiredInternetConnection = true;
  run.initReady(s);
  engine::net::setReachabilityOverride(engine::net::Reachability::NotReachable);

  ResultLog log;
  // The delay and skip limits would refuse this request too; the result names the connection, so
  // that test comes before them.
  EXPECT_FALSE(AdsMaster::ShowInterstitial(log.callback()));
  EXPECT_EQ(log.results, std::vector<ShowAdResult>{ShowAdResult::NoInternet});

  EXPECT_TRUE(AdsMaster::ShowInterstitialForced(log.callback()));
  EXPECT_EQ(Access::lastInterstitialTime(), DateTime{});
  EXPECT_EQ(Access::skipInterstitialCount(), 0);
  run.frames(1);
  ASSERT_NE(run.net().topFullScreen(), nullptr);
  run.net().closeFullScreen();
  EXPECT_EQ(log.results,
            (std::vector<ShowAdResult>{ShowAdResult::NoInternet, ShowAdResult::Shown}));
}

TEST(AdsPolicy, FirstLimitedRequestPassesTheBetweenShowsTest) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.IsTimeLimited = true;
  s->localConfig.BetweenInterstitialLimited = 60;
  run.initReady(s);
  ResultLog log;
  // With no earlier show there is no stamp to measure from, so the 60 s limit does not apply.
  EXPECT_TRUE(AdsMaster::ShowInterstitial(log.callback()));
  run.frames(1);
  run.net().closeFullScreen();
  run.frames(1);
  run.net().completeLoads(true);
  // The interval now counts from that show.
  EXPECT_FALSE(AdsMaster::ShowInterstitial(log.callback()));
  // Two frames of 0.02 s have passed since the show, so the next request comes at about 60.04 s,
  // just over the limit.
  run.jump(60);
  EXPECT_TRUE(AdsMaster::ShowInterstitial(log.callback()));
  // The third request was shown too, but its ad is still open and has not reported.
  EXPECT_EQ(log.results,
            (std::vector<ShowAdResult>{ShowAdResult::Shown, ShowAdResult::SkipByOther}));
}

// Delays across two runs on one store: the first-open delay applies only in
// the run that first reads the flag.
TEST(AdsPolicy, FirstOpenAndStartDelaysAcrossTwoRuns) {
  std::string dir = test::tempDir("delays");
  auto settings = [] {
    auto s = makeSettings();
    s->localConfig.IsTimeLimited = true;
    s->localConfig.DelayInterstitialFromFristOpen = 120;
    s->localConfig.DelayInterstitialFromStartApp = 60;
    return s;
  };
  // One request: the seconds since the run began, and whether it has to be shown.
  struct Probe {
    double at;
    bool shown;
  };
  auto runWith = [&](std::vector<Probe> probes) {
    AdsRun run(dir);
    run.initReady(settings());
    double elapsed = 0.04;  // two frames so far
    for (const Probe& p : probes) {
      // Probes hold absolute times and jump takes a difference: for 30 and then 61 the jumps are
      // 29.96 and 31.
      run.jump(p.at - elapsed);
      elapsed = p.at;
      ResultLog log;
      EXPECT_EQ(AdsMaster::ShowInterstitial(log.callback()), p.shown) << "at " << p.at << " s";
      if (!p.shown) {
        EXPECT_EQ(log.results, std::vector<ShowAdResult>{ShowAdResult::SkipByOther});
      }
      if (p.shown) {
        run.frames(1);
        run.net().closeFullScreen();
        run.frames(1);
        run.net().completeLoads(true);
        elapsed += 0.04;
      }
    }
    // The default of 1 makes a missing key fail here; 0 means the first open has been used up.
    EXPECT_EQ(run.prefs().getInt("zor.ad.remote_configFirstOpen", 1), 0);
  };
  // In the first run both delays hold: 61 s is past the 60 s start delay but not the 120 s
  // first-open delay, so only 121 passes. In the second run the flag is already 0 and 61 is
  // enough.
  runWith({{30, false}, {61, false}, {119, false}, {121, true}});
  runWith({{30, false}, {61, true}});
  std::filesystem::remove_all(dir);
}

TEST(AdsPolicy, WithoutTimeLimitsTheFirstOpenFlagIsNotRead) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.IsTimeLimited = false;
  s->localConfig.DelayInterstitialFromFristOpen = 500;
  s->localConfig.DelayInterstitialFromStartApp = 500;
  run.initReady(s);
  EXPECT_TRUE(AdsMaster::ShowInterstitial());
  // -1 stands for a flag not read yet. As the key is not written either, the first-open delay
  // remains for a later run that has time limits on.
  EXPECT_EQ(Access::firstOpen(), -1);
  EXPECT_FALSE(run.prefs().hasKey("zor.ad.remote_configFirstOpen"));
}

// The skip rule: every request is answered at once, the interstitial closed
// and reloaded before the next.
TEST(AdsPolicy, SkipRuleSteps) {
  // One request is skipped, then step requests are shown, and the pattern repeats: step 2 gives
  // skip, show, show, skip, while step 0 leaves no shows at all.
  struct Case {
    int step;
    std::vector<bool> expected;
  };
  for (const Case& c :
       {Case{2, {false, true, true, false, true, true, false}}, Case{1, {false, true, false, true}},
        Case{0, {false, false, false, false}}}) {
    AdsRun run;
    auto s = makeSettings();
    s->localConfig.IsSkipInterstitial = true;
    s->localConfig.SkipInterstitialStep = c.step;
    run.initReady(s);
    std::vector<bool> got;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      ResultLog log;
      bool shown = AdsMaster::ShowInterstitial(log.callback());
      got.push_back(shown);
      if (!shown) {
        EXPECT_EQ(log.results, std::vector<ShowAdResult>{ShowAdResult::SkipByOther});
      }
      // The reload keeps an ad ready for the next request, so a refusal can only come from the
      // skip rule.
      if (shown) {
        run.frames(1);
        run.net().closeFullScreen();
        run.frames(1);
        run.net().completeLoads(true);
      }
    }
    EXPECT_EQ(got, c.expected) << "step " << c.step;
  }
}

TEST(AdsPolicy, SequenceModeRotatesAndUnregisteredIdsArePassedOver) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.InterstitialAndroid = {ProviderID::Admob, ProviderID::Vungle};
  s->localConfig.interstitialProfileMode = ProfileMode::Sequence;
  run.initReady(s);
  EXPECT_TRUE(AdsMaster::ShowInterstitial());
  // Admob showed the ad and moved to the back of the list.
  EXPECT_EQ(AdsMaster::config().InterstitialAndroid,
            (std::vector<ProviderID>{ProviderID::Vungle, ProviderID::Admob}));
  run.frames(1);
  run.net().closeFullScreen();
  run.frames(1);
  run.net().completeLoads(true);
  EXPECT_TRUE(AdsMaster::ShowInterstitial());
  // Vungle is first but has no provider, so Admob shows again. It is already last, so the order
  // stays; moving the front entry regardless would give Admob, Vungle.
  EXPECT_EQ(AdsMaster::config().InterstitialAndroid,
            (std::vector<ProviderID>{ProviderID::Vungle, ProviderID::Admob}));
}

TEST(AdsPolicy, RandomModeKeepsTheSetOfProviders) {
  AdsRun run;
  auto s = makeSettings();
  // Listed in ascending enum order, because the sorted copy is compared with it below.
  const std::vector<ProviderID> all = {ProviderID::Admob, ProviderID::FbAd, ProviderID::LudoAd,
                                       ProviderID::Vungle, ProviderID::ChartBoost};
  s->localConfig.InterstitialAndroid = all;
  s->localConfig.interstitialProfileMode = ProfileMode::Random;
  run.initReady(s);
  bool orderChanged = false;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(AdsMaster::ShowInterstitial()) << i;
    std::vector<ProviderID> now = AdsMaster::config().InterstitialAndroid;
    orderChanged |= now != all;
    std::vector<ProviderID> sorted = now;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, all);
    run.frames(1);
    run.net().closeFullScreen();
    run.frames(1);
    run.net().completeLoads(true);
  }
  EXPECT_TRUE(orderChanged);
}

TEST(AdsPolicy, ZeroTimeScaleWhileAFullScreenAdIsOnScreen) {
  for (bool pause : {true, false}) {
    AdsRun run;
    auto s = makeSettings();
    s->ActiveZeroTimeScale = pause;
    run.initReady(s);
    // 0.5 instead of 1, so that restoring the saved scale can be told from resetting it to the
    // default.
    engine::Time::setTimeScale(0.5f);
    ASSERT_TRUE(AdsMaster::ShowInterstitial());
    // The pause takes hold inside the show call, before a frame has brought the ad up.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), pause ? 0.0f : 0.5f);
    run.frames(3);
    run.net().closeFullScreen();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FALSE(Access::savedTimeScale().has_value());
  }
}

// A second full-screen ad opening before the first closes must not leave the
// game paused once both have closed, whichever closes first.
TEST(AdsPolicy, OverlappingFullScreenAdsNeverLeaveTheGamePaused) {
  AdsRun run;
  auto s = makeSettings();
  s->ActiveZeroTimeScale = true;
  run.initReady(s);
  ASSERT_TRUE(AdsMaster::HasReward());
  ASSERT_TRUE(AdsMaster::ShowInterstitial());
  run.frames(1);
  AdsMaster::ShowReward();
  // The second ad finds the scale already at 0 and must not save it: with 0 saved in place of 1,
  // the closes would leave the game stopped.
  EXPECT_EQ(Access::savedTimeScale(), 1.0f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  run.frames(1);
  ASSERT_EQ(run.net().onScreen().size(), 2u);
  run.net().closeFullScreen(false);  // the video, on top
  run.net().closeFullScreen();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  // The pause menu's own pause is what a full-screen ad restores.
  engine::Time::setTimeScale(0.0f);
  run.frames(1);
  run.net().completeLoads(true);
  ASSERT_TRUE(AdsMaster::ShowInterstitial());
  run.frames(1);
  run.net().closeFullScreen();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST(AdsPolicy, NoLoadedInterstitialReportsNoAdsAndLeavesStamps) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.IsSkipInterstitial = true;
  s->localConfig.SkipInterstitialStep = 3;
  AdsMaster::Initialize(s);
  run.frames(1);  // requests sent, none answered
  ResultLog log;
  std::vector<ShowAdResult> events;
  auto token =
      AdsMaster::allInterstitialsEvent.subscribe([&](ShowAdResult r) { events.push_back(r); });
  // The skip rule answers before availability is looked at, so the result is SkipByOther although
  // nothing is loaded.
  EXPECT_FALSE(AdsMaster::ShowInterstitial(log.callback()));  // the skip rule's first request
  int32_t counter = Access::skipInterstitialCount();
  EXPECT_FALSE(AdsMaster::ShowInterstitial(log.callback()));
  EXPECT_FALSE(AdsMaster::IsLoadedInterstitial());
  EXPECT_EQ(log.results,
            (std::vector<ShowAdResult>{ShowAdResult::SkipByOther, ShowAdResult::NoAds}));
  EXPECT_EQ(events, log.results);
  EXPECT_EQ(Access::skipInterstitialCount(), counter);
  EXPECT_EQ(Access::lastInterstitialTime(), DateTime{});
  AdsMaster::allInterstitialsEvent.unsubscribe(token);
  // Refused again, but this subscriber is gone, so the count stays at 2.
  AdsMaster::ShowInterstitial();
  EXPECT_EQ(events.size(), 2u);
}

TEST(AdsPolicy, ShownReachesTheCallbackOnCloseButNeverTheEvent) {
  AdsRun run;
  run.initReady(makeSettings());
  ResultLog log;
  int events = 0;
  AdsMaster::allInterstitialsEvent.subscribe([&](ShowAdResult) { ++events; });
  EXPECT_TRUE(AdsMaster::ShowInterstitial(log.callback()));
  EXPECT_TRUE(log.results.empty());
  run.frames(1);
  run.net().closeFullScreen();
  EXPECT_EQ(log.results, std::vector<ShowAdResult>{ShowAdResult::Shown});
  EXPECT_EQ(events, 0);
  // Showing cleared the loaded flag at once: the next request finds nothing.
  EXPECT_FALSE(AdsMaster::ShowInterstitial(log.callback()));
  EXPECT_EQ(log.results.back(), ShowAdResult::NoAds);
}

TEST(AdsPolicy, BannerPollsInRealTimeWhileThePauseHolds) {
  AdsRun run;
  AdsMaster::Initialize(makeSettings());
  // Stops scaled time, so a poll that waited in game time would never come round.
  engine::Time::setTimeScale(0.0f);
  AdsMaster::ShowBanner();
  run.frames(1);  // first request sent; not answered yet
  EXPECT_FALSE(Access::activedBannerUnit());
  run.runFor(3.0);
  run.net().completeLoads(true);
  // The banner has loaded, but only the next attempt picks it up, within the 1.01 s below.
  EXPECT_FALSE(Access::activedBannerUnit());
  run.runFor(1.01);
  ASSERT_TRUE(Access::activedBannerUnit());
  EXPECT_EQ(Access::activedBannerUnit()->key, "banner");
  // 0 means that no polling task is running: the first success ends it.
  EXPECT_EQ(Access::showBannerSoonTask(), 0u);
  auto banners = run.net().banners();
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_TRUE(banners[0]->isOnScreen());
}

TEST(AdsPolicy, ShowBannerWhileOneIsOnScreenKeepsPollingUntilHidden) {
  AdsRun run;
  run.initReady(makeSettings());
  ASSERT_TRUE(AdsMaster::ShowBannerIfLoaded());
  auto shown = Access::activedBannerUnit();
  AdsMaster::ShowBanner();
  run.runFor(3.0);
  // An attempt does not count as a success while a banner is already up, so the task keeps running
  // and the active unit stays the same.
  EXPECT_NE(Access::showBannerSoonTask(), 0u);
  EXPECT_EQ(Access::activedBannerUnit(), shown);
  AdsMaster::HideBanner();
  EXPECT_EQ(Access::showBannerSoonTask(), 0u);
  EXPECT_FALSE(Access::activedBannerUnit());
  // Long enough for further attempts: the loaded banner would come back if the task were still
  // alive.
  run.runFor(2.0);
  EXPECT_FALSE(Access::activedBannerUnit());
}

TEST(AdsPolicy, ShowRewardWithAndWithoutAReadyVideo) {
  AdsRun run;
  AdsMaster::Initialize(makeSettings());
  std::vector<bool> calls;
  auto callback = [&](bool earned) { calls.push_back(earned); };
  AdsMaster::ShowReward(callback);  // requested, not loaded yet
  EXPECT_EQ(calls, std::vector<bool>{false});
  run.net().completeLoads(true);
  ASSERT_TRUE(AdsMaster::HasReward());
  AdsMaster::ShowReward(callback);
  EXPECT_EQ(calls.size(), 1u);
  run.frames(1);
  run.net().closeFullScreen(true);
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));

  // Closed early: the callback is not called.
  run.net().completeLoads(true);
  AdsMaster::ShowReward(callback);
  run.frames(1);
  run.net().closeFullScreen(false);
  // A caller cannot wait for the callback after each request: a video that is not ready gives
  // false, but one closed early gives nothing.
  EXPECT_EQ(calls.size(), 2u);
}

TEST(AdsPolicy, NoInternetOnlyWhenTheSettingAsksForIt) {
  for (bool required : {true, false}) {
    AdsRun run;
    auto s = makeSettings();
    s->localConfig.RequiredInternetConnection = required;
    run.initReady(s);
    engine::net::setReachabilityOverride(engine::net::Reachability::NotReachable);
    ResultLog log;
    EXPECT_EQ(AdsMaster::ShowInterstitial(log.callback()), !required);
    if (required) {
      EXPECT_EQ(log.results, std::vector<ShowAdResult>{ShowAdResult::NoInternet});
    }
    engine::net::setReachabilityOverride(engine::net::Reachability::ViaCarrier);
    if (required) {
      // The refused request did not use up the loaded ad, so it can be shown once there is a
      // connection; a carrier connection counts.
      EXPECT_TRUE(AdsMaster::ShowInterstitial(log.callback()));
    }
  }
}

TEST(AdsPolicy, PackageSurvivesSceneChanges) {
  AdsRun run;
  run.initReady(makeSettings());
  // The package's host object outlives the old scene, and the loaded ads stay with the package, so
  // no new load is completed before the show.
  run.rt().swapScene(std::make_unique<engine::Scene>("Other"));
  run.frames(1);
  EXPECT_TRUE(AdsMaster::IsInitialized());
  EXPECT_TRUE(AdsMaster::IsLoadedInterstitial());
  EXPECT_TRUE(AdsMaster::ShowInterstitial());
}

// With the ad log on (--ad-log), every request says whether it was shown
// and, when not, why.
TEST(AdsPolicy, TheAdLogSaysWhyEachInterstitialWasShownOrSkipped) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.IsTimeLimited = true;
  s->localConfig.BetweenInterstitialLimited = 60;
  run.initReady(s);
  CLog::SetEnabledDeviceLog(true);
  engine::Log::Capture log;
  EXPECT_TRUE(AdsMaster::ShowInterstitial());
  run.frames(1);
  run.net().closeFullScreen();
  run.frames(1);
  // No load has been completed since the close, so both reasons hold; the log names the interval,
  // which shows that limits are tested before availability.
  EXPECT_FALSE(AdsMaster::ShowInterstitial());
  // The forced request passes over the same interval, so only the missing ad is left as a reason.
  EXPECT_FALSE(AdsMaster::ShowInterstitialForced({}, "x"));  // nothing loaded under that key
  // Reset by hand, as the tests here have no fixture that does it afterwards.
  CLog::ResetSwitches();
  std::string all;
  for (const auto& l : log.lines()) all += l.text + "\n";
  EXPECT_TRUE(log.contains("interstitial '' shown")) << all;
  EXPECT_TRUE(log.contains("interstitial '' skipped: less than 60 s since the last one")) << all;
  EXPECT_TRUE(log.contains("interstitial 'x' skipped: no ad loaded")) << all;
}

// Asking for another banner hides the one on screen first; that hide ends the
// polling, so a requested banner not ready at that attempt is never retried.
TEST(AdsPolicy, SwitchingToAnotherBannerEndsThePolling) {
  for (bool bottomReady : {true, false}) {
    SCOPED_TRACE(bottomReady ? "bottom ready" : "bottom not ready");
    AdsRun run;
    auto settings = makeSettings();
    AdmobBannerUnit bottom("bottom");
    bottom.androidAdId = bottomReady ? "sim-banner-1" : " ";
    settings->localConfig.AdmobBannerUnits.push_back(bottom);
    run.initReady(settings);
    ASSERT_TRUE(AdsMaster::ShowBannerIfLoaded("banner"));
    // The first attempt runs inside this call: it hides the current banner, which clears the task,
    // and then shows the bottom one if it is ready.
    AdsMaster::ShowBanner("bottom");
    EXPECT_EQ(Access::showBannerSoonTask(), 0u);
    if (bottomReady) {
      ASSERT_TRUE(Access::activedBannerUnit());
      EXPECT_EQ(Access::activedBannerUnit()->key, "bottom");
    } else {
      EXPECT_FALSE(Access::activedBannerUnit());
    }
    run.frames(1);
    run.net().completeLoads(true);
    // Time for several attempts, had the polling gone on; the outcome of the first one stands.
    run.runFor(3.0);
    EXPECT_EQ(Access::showBannerSoonTask(), 0u);
    EXPECT_EQ(static_cast<bool>(Access::activedBannerUnit()), bottomReady);
  }
}

}  // namespace
}  // namespace zor::ad
