// Banner and interstitial loaders, the AdMob provider and rewarded video on
// the simulated network.
#include <gtest/gtest.h>

#include <set>

#include "game/ads/admob/AdmobLoaders.h"
#include "tests/game/ads/AdsTestSupport.h"

namespace zor::ad {
namespace {

using test::AdsRun;
using test::makeSettings;
using Access = AdsMasterTestAccess;
namespace sdk = platform::admob;

// Gives the names of the direct children in child-list order. A destroyed object stays in the list
// until the end of the frame, so it is skipped here; otherwise a replaced loader would show up
// next to its successor.
std::vector<std::string> childNames(const engine::SceneObject& parent) {
  std::vector<std::string> names;
  for (engine::Transform* c : parent.transform().children())
    if (!c->object().isDestroyed()) names.push_back(c->object().name());
  return names;
}

TEST(AdsLoaders, FirstRequestsGoOutOneFrameAfterCreation) {
  AdsRun run;
  auto s = makeSettings();
  // Each extra unit gets its own ad id, so the requests can be told apart below.
  for (const char* key : {"second", "third"}) {
    AdmobBannerUnit b(key);
    b.androidAdId = std::string("sim-banner-") + key;
    s->localConfig.AdmobBannerUnits.push_back(b);
  }
  AdsMaster::Initialize(s);
  // The rewarded video asks at once; the loaders wait a frame.
  EXPECT_EQ(run.requestsOf(sdk::AdKind::RewardedVideo), 1u);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 0u);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Banner), 0u);

  AdmobProvider* p = run.provider();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->bannerManager);
  // Every interstitial or banner unit gets a child object named after its key, interstitials first
  // and banners in the order of the settings. The rewarded video adds no child.
  EXPECT_EQ(childNames(p->object()),
            (std::vector<std::string>{"default", "banner", "second", "third"}));

  run.frames(1);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 1u);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Banner), 3u);
  // A set is used because the order of the requests does not matter: one interstitial, one
  // rewarded and three banner ids make five.
  std::set<std::string> ids;
  for (const auto& r : run.net().requests()) ids.insert(r.adUnitId);
  EXPECT_EQ(ids, (std::set<std::string>{test::kInterstitialId, test::kBannerId, test::kRewardedId,
                                        "sim-banner-second", "sim-banner-third"}));
}

// The checks close in on the ten seconds from both sides: after 9.9 s nothing is pending, after
// 10.1 s all three types have asked again. The frames are 20 ms long, so the margin of 0.1 s
// covers rounding to whole frames.
TEST(AdsLoaders, FailuresAreRetriedAfterTenSecondsOfGameTime) {
  AdsRun run;
  AdsMaster::Initialize(makeSettings());
  run.frames(1);
  EXPECT_EQ(run.net().completeLoads(false), 3u);  // banner, interstitial, video
  run.runFor(9.9);
  EXPECT_EQ(run.net().pendingLoadCount(), 0u);
  run.runFor(0.2);
  EXPECT_EQ(run.net().pendingLoadCount(), 3u);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Banner), 2u);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 2u);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::RewardedVideo), 2u);

  // While the game is paused the retry waits stand still.
  run.net().completeLoads(false);
  // runFor counts real time, which goes on at a time scale of 0, while the retry wait counts
  // scaled time. The pause starts right after the failure, so after 30 s the whole wait is still
  // left and another 10.1 s are needed.
  engine::Time::setTimeScale(0.0f);
  run.runFor(30);
  EXPECT_EQ(run.net().pendingLoadCount(), 0u);
  engine::Time::setTimeScale(1.0f);
  run.runFor(10.1);
  EXPECT_EQ(run.net().pendingLoadCount(), 3u);
}

// Two limits take turns: RequestTimeOut while a request is unanswered, AdExpiration once the ad is
// loaded. Short values of 5 and 8 seconds keep the timeline easy to follow.
TEST(AdsLoaders, InterstitialTimeoutAndExpiry) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.RequestTimeOut = 5;
  s->localConfig.AdExpiration = 8;
  // Without banners and rewarded video the interstitial is the only ad that loads, so
  // completeLoads answers nothing else.
  s->localConfig.BannerAndroid.clear();
  s->localConfig.RewardAndroid.clear();
  AdsMaster::Initialize(s);
  run.frames(1);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 1u);
  run.runFor(4.9);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 1u);
  run.runFor(0.2);  // unanswered for 5 s: asked again
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 2u);
  // The timeout starts again with each new request: the second went out at about 5 s, so the third
  // is due at about 10 s.
  run.runFor(5.0);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 3u);

  run.net().completeLoads(true);
  EXPECT_TRUE(AdsMaster::IsLoadedInterstitial());
  run.runFor(7.9);  // loaded: no timeout any more
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 3u);
  EXPECT_TRUE(AdsMaster::IsLoadedInterstitial());
  run.runFor(0.2);  // expired: replaced
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 4u);
  // An expired ad stops counting as loaded as soon as its replacement is requested, so there is
  // nothing to show until the network answers.
  EXPECT_FALSE(AdsMaster::IsLoadedInterstitial());

  // A shown ad does not expire; after its close the next one is requested.
  run.net().completeLoads(true);
  ASSERT_TRUE(AdsMaster::ShowInterstitial());
  // 20 s is longer than both the timeout and the expiration, so a timer still running behind the
  // shown ad would send a fifth request.
  run.runFor(20);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 4u);
  // The next request goes out within the close itself; no frame runs before the count.
  run.net().closeFullScreen();
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 5u);
}

TEST(AdsLoaders, BannerStaysHiddenUntilShownAndHideMakesAFreshLoader) {
  AdsRun run;
  run.initReady(makeSettings());
  AdmobProvider* p = run.provider();
  // An empty key finds a loader although the unit's key is "banner". An unknown key is not treated
  // like an empty one: ShowBanner returns null for it below.
  AdmobBannerLoader* first = p->bannerManager->FindLoaderByKey("");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsLoaded);
  auto banners = run.net().banners();
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_TRUE(banners[0]->isLoaded());
  EXPECT_FALSE(banners[0]->isVisible());
  // The defaults: a smart banner at the bottom.
  EXPECT_EQ(banners[0]->size(), sdk::AdSize::SmartBanner);
  EXPECT_EQ(banners[0]->position(), sdk::AdPosition::Bottom);

  ASSERT_TRUE(AdsMaster::ShowBannerIfLoaded());
  EXPECT_TRUE(run.net().banners()[0]->isOnScreen());
  EXPECT_EQ(p->bannerManager->ShowBanner("no such key"), nullptr);

  size_t before = run.requestsOf(sdk::AdKind::Banner);
  // Hiding gives up the loader and makes a new one with the same key in the same call, so a loader
  // pointer kept from before must not be used once the frame has ended.
  AdsMaster::HideBanner();
  EXPECT_FALSE(Access::activedBannerUnit());
  AdmobBannerLoader* fresh = p->bannerManager->FindLoaderByKey("banner");
  ASSERT_NE(fresh, nullptr);
  // The addresses can be compared because the old loader still exists at this point; had it been
  // freed, the new one might have been given the same address.
  EXPECT_NE(fresh, first);
  run.frames(1);  // the old loader's object goes at the end of the frame; the new one asks
  EXPECT_EQ(childNames(p->object()), (std::vector<std::string>{"default", "banner"}));
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Banner), before + 1);
  run.net().completeLoads(true);
  banners = run.net().banners();
  // Only the new view is left, and it loads hidden: showing the old banner does not carry over to
  // the fresh loader.
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_FALSE(banners[0]->isVisible());
  EXPECT_FALSE(fresh->IsVisible);
}

TEST(AdsLoaders, ReloadedBannerAfterAFailureStaysHidden) {
  AdsRun run;
  run.initReady(makeSettings());
  ASSERT_TRUE(AdsMaster::ShowBannerIfLoaded());
  AdmobBannerLoader* loader = run.provider()->bannerManager->FindLoaderByKey("");
  // The network reports a failure for the banner on screen.
  loader->DidFailedAdview();
  EXPECT_EQ(loader->bannerView, nullptr);
  run.runFor(10.1);
  run.net().completeLoads(true);
  ASSERT_NE(loader->bannerView, nullptr);
  // IsVisible keeps its value from the earlier show, while the new view starts hidden. Read the
  // view itself to learn whether a banner can be seen.
  EXPECT_TRUE(loader->IsVisible);
  EXPECT_FALSE(loader->bannerView->isVisible());
}

// An id made only of spaces and tabs counts as missing. 30 s would hold three retry periods, so
// neither a first request nor a later retry is sent.
TEST(AdsLoaders, BlankBannerIdNeverRequests) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.AdmobBannerUnits[0].androidAdId = " \t ";
  AdsMaster::Initialize(s);
  run.runFor(30);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Banner), 0u);
  EXPECT_FALSE(AdsMaster::ShowBannerIfLoaded());
}

// The reader keeps unknown enum numbers, so they can reach these conversions. An unknown size such
// as 5 or -1 becomes Banner, and an unknown position such as 7 or -3 becomes Center. Positions 0
// to 6 keep their number, so both enums must stay in the same order.
TEST(AdsLoaders, SizeAndPositionConversion) {
  struct SizeCase {
    int in;
    sdk::AdSize out;
  };
  for (auto c : {SizeCase{0, sdk::AdSize::Banner}, SizeCase{1, sdk::AdSize::MediumRectangle},
                 SizeCase{2, sdk::AdSize::IABBanner}, SizeCase{3, sdk::AdSize::Leaderboard},
                 SizeCase{4, sdk::AdSize::SmartBanner}, SizeCase{5, sdk::AdSize::Banner},
                 SizeCase{-1, sdk::AdSize::Banner}})
    EXPECT_EQ(ConvertAdSize(static_cast<BannerSize>(c.in)), c.out) << c.in;
  for (int i = 0; i <= 6; ++i)
    EXPECT_EQ(static_cast<int>(ConvertAdPosition(static_cast<BannerPosition>(i))), i);
  EXPECT_EQ(ConvertAdPosition(static_cast<BannerPosition>(7)), sdk::AdPosition::Center);
  EXPECT_EQ(ConvertAdPosition(static_cast<BannerPosition>(-3)), sdk::AdPosition::Center);
}

TEST(AdsLoaders, DebugRequestsCarryTheTestDevices) {
  for (bool debug : {true, false}) {
    // The run is made inside the loop because its constructor and destructor reset the static
    // state of AdsMaster; otherwise the second pass would start with what the first one left.
    AdsRun run;
    auto s = makeSettings();
    s->AdMobDebug = debug;
    s->AdMobTestDeviceId = "0123456789ABCDEF0123456789ABCDEF";
    AdsMaster::Initialize(s);
    run.frames(1);
    ASSERT_EQ(run.net().requests().size(), 3u);
    for (const auto& r : run.net().requests()) {
      // In debug mode each request of every ad type lists "SIMULATOR" first and the configured
      // device second. With debug off the device id is not sent, although it is still set.
      if (debug)
        EXPECT_EQ(r.testDevices,
                  (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
      else
        EXPECT_TRUE(r.testDevices.empty());
    }
  }
}

// AdMob is listed for no ad type here, yet the provider itself is still found. Its calls must
// therefore cope with null managers: queries answer false or null, and the show calls do nothing.
TEST(AdsLoaders, ProviderWithoutAllowedTypesHasNoManagers) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.InterstitialAndroid = {ProviderID::Vungle};
  s->localConfig.BannerAndroid.clear();
  s->localConfig.RewardAndroid.clear();
  AdsMaster::Initialize(s);
  run.frames(2);
  AdmobProvider* p = run.provider();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->interstitialManager);
  EXPECT_FALSE(p->bannerManager);
  EXPECT_FALSE(p->rewardedManager);
  EXPECT_TRUE(run.net().requests().empty());
  EXPECT_FALSE(p->IsLoadedInterstitial(""));
  EXPECT_FALSE(p->IsRewardReady());
  EXPECT_EQ(p->ShowBanner(""), nullptr);
  EXPECT_FALSE(p->HideBanner(std::make_shared<AdmobBannerUnit>("banner")));
  p->ShowInterstitial("");
  p->ShowReward();
  EXPECT_TRUE(run.net().onScreen().empty());
}

// Interstitials and rewarded video are still allowed here, and that is enough for the banner
// manager to exist. It has no units, so a manager that is there does not promise a loader:
// FindLoaderByKey can still return null.
TEST(AdsLoaders, ManagerOfADisallowedTypeStaysEmpty) {
  AdsRun run;
  auto s = makeSettings();
  s->localConfig.BannerAndroid.clear();
  AdsMaster::Initialize(s);
  run.frames(1);
  AdmobProvider* p = run.provider();
  ASSERT_TRUE(p->bannerManager);
  EXPECT_TRUE(p->bannerManager->adUnits.empty());
  EXPECT_EQ(p->bannerManager->FindLoaderByKey(""), nullptr);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Banner), 0u);
}

// The second unit with the same key gets no loader and sends no request, so the order of the units
// in the settings decides which id is used.
TEST(AdsLoaders, DuplicateKeysKeepTheFirstUnit) {
  AdsRun run;
  auto s = makeSettings();
  AdmobInterstitialAdUnit twin("default");
  twin.androidAdId = "sim-interstitial-twin";
  s->localConfig.admobInterstitials.push_back(twin);
  AdsMaster::Initialize(s);
  run.frames(1);
  EXPECT_EQ(run.provider()->interstitialManager->FindLoaderByKey("default")->AdUnit->androidAdId,
            test::kInterstitialId);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::Interstitial), 1u);
}

TEST(AdsLoaders, KeyedInterstitialsAreFoundByKey) {
  AdsRun run;
  auto s = makeSettings();
  AdmobInterstitialAdUnit second("ad2");
  second.androidAdId = "sim-interstitial-2";
  s->localConfig.admobInterstitials.push_back(second);
  AdsMaster::Initialize(s);
  run.frames(1);
  uint64_t ad2 = 0;
  // An adUnitId names the configured unit, while adId names one ad on the network. completeLoad
  // takes the adId, so just this ad loads and the default one stays pending.
  for (const auto& r : run.net().requests())
    if (r.adUnitId == "sim-interstitial-2") ad2 = r.adId;
  ASSERT_TRUE(run.net().completeLoad(ad2, true));
  // A call without a key asks for the default interstitial and not for whichever one happens to be
  // loaded.
  EXPECT_FALSE(AdsMaster::IsLoadedInterstitial());
  EXPECT_TRUE(AdsMaster::IsLoadedInterstitial("ad2"));
  EXPECT_FALSE(AdsMaster::IsLoadedInterstitial("ad3"));
  EXPECT_TRUE(AdsMaster::ShowInterstitial(nullptr, "ad2"));
  run.frames(1);
  ASSERT_NE(run.net().topFullScreen(), nullptr);
  EXPECT_EQ(run.net().topFullScreen()->adUnitId, "sim-interstitial-2");
}

TEST(AdsRewarded, RequestsAtOnceReloadsAfterCloseAndRetriesFailures) {
  AdsRun run;
  AdsMaster::Initialize(makeSettings());
  EXPECT_EQ(run.requestsOf(sdk::AdKind::RewardedVideo), 1u);
  run.net().completeLoads(true);
  AdmobRewardedManager* m = run.provider()->rewardedManager.get();
  EXPECT_TRUE(m->isLoaded);
  AdsMaster::ShowReward();
  // The flag drops when the ad is shown, not when it closes, so the same video does not count as
  // ready a second time.
  EXPECT_FALSE(m->isLoaded);
  run.frames(1);
  run.net().closeFullScreen(true);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::RewardedVideo), 2u);  // right after the close
  run.net().completeLoads(false);
  // Only a failed load waits the ten seconds; the reload after a close did not.
  run.runFor(10.1);
  EXPECT_EQ(run.requestsOf(sdk::AdKind::RewardedVideo), 3u);
}

// Variant 0 takes away the unit id and variant 1 takes AdMob out of the rewarded list; either one
// alone is enough to stop the requests.
TEST(AdsRewarded, IdleWithoutUnitIdOrProfile) {
  for (int variant = 0; variant < 2; ++variant) {
    AdsRun run;
    auto s = makeSettings();
    if (variant == 0) s->localConfig.AdmobAndroidRewarded.clear();
    if (variant == 1) s->localConfig.RewardAndroid.clear();
    AdsMaster::Initialize(s);
    run.frames(2);
    EXPECT_EQ(run.requestsOf(sdk::AdKind::RewardedVideo), 0u);
    // It starts as true so that a false afterwards proves the callback ran. No frame follows
    // ShowReward, so the callback must come before that call returns.
    bool result = true;
    AdsMaster::ShowReward([&](bool earned) { result = earned; });
    EXPECT_FALSE(result);
  }
}

TEST(AdsRewarded, FacebookManagerNeverLoads) {
  AdsRun run;
  AdsMaster::Initialize(makeSettings());
  run.frames(1);
  // The count is taken after the first frame, when the AdMob loaders have sent their first
  // requests, so any growth would come from the component added next.
  size_t before = run.net().requests().size();
  auto& fb = run.rt().scene().createObject("fb").addComponent<FbRewardedManager>();
  run.frames(3);
  EXPECT_EQ(run.net().requests().size(), before);
  EXPECT_FALSE(fb.IsLoaded());
}

}  // namespace
}  // namespace zor::ad
