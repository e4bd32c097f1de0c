// The test panel and the ad button component.
#include <gtest/gtest.h>

#include "engine/data/SceneLoader.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ads/core/ActionWhenClick.h"
#include "game/ads/test/AdsMasterSample.h"
#include "tests/game/ads/AdsTestSupport.h"

namespace zor::ad {
namespace {

using test::AdsRun;
using test::makeSettings;
using Access = AdsMasterTestAccess;

// Drives the ads sample panel and the click component against a simulated ad network. Panel builds
// the sample by hand on the scene of a running AdsRun, so the run has to exist first; the scene
// test gets the same component from installed content instead. A test then calls click handlers,
// runs frames so that requests take effect, answers loads or closes ads on run.net(), and reads
// the labels, the buttons or the facade's active banner.
struct Panel {
  explicit Panel(AdsRun& run) {
    // Fields are filled before the panel's creation hook, as a scene file does.
    auto& o = run.rt().scene().createObject("panel");
    // Inactive while it is being built, so the hook waits for the setActive(true) below, when the
    // labels and the button list are in place.
    o.setActive(false);
    network = &run.rt().scene().createObject("network").addComponent<engine::Text>();
    coins = &run.rt().scene().createObject("coins").addComponent<engine::Text>();
    rewarded = &run.rt().scene().createObject("rewarded").addComponent<engine::Text>();
    button = &run.rt().scene().createObject("button").addComponent<engine::Button>();
    sample = &o.addComponent<AdsMasterSample>();
    sample->LabelSelectedNetwork = network;
    sample->LabelCoins = coins;
    sample->LabelRewardedStatus = rewarded;
    sample->interstitialButtons.emplace_back(button);
    o.setActive(true);
  }
  // Plain pointers to components attached to scene objects, not owned here: sample must not be
  // used once its object has been destroyed.
  AdsMasterSample* sample;
  engine::Text *network, *coins, *rewarded;
  engine::Button* button;
};

class AdsPanel : public ::testing::Test {
 protected:
  // The switches are static, so whatever is turned on during one test would otherwise carry over
  // into the next.
  void TearDown() override { CLog::ResetSwitches(); }
};

TEST_F(AdsPanel, LabelsAndNetworkCycle) {
  AdsRun run;
  AdsMaster::Initialize(makeSettings());
  Panel p(run);
  EXPECT_TRUE(CLog::IsEnabled());
  EXPECT_TRUE(CLog::IncludeTime);
  run.frames(1);
  EXPECT_EQ(p.network->text, "All");
  EXPECT_EQ(p.coins->text, "Coin 0");
  EXPECT_EQ(p.rewarded->text, "Loading Rewarded Video");
  std::vector<std::string> names;
  std::vector<bool> withProvider;
  // The index starts at 0 for All, so six clicks go 1, 2, 3, 4, 5 and wrap to 0: Admob comes first
  // and All returns last.
  for (int i = 0; i < 6; ++i) {
    p.sample->OnClickedChangeNetwork();
    run.frames(1);
    names.push_back(p.network->text);
    withProvider.push_back(static_cast<bool>(p.sample->adPartner));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Admob", "Chartboost", "LudoAd", "Vungle", "Facebook",
                                             "All"}));
  // Only Admob has a provider here. adPartner is empty both for All and for a network without a
  // provider, so an empty adPartner alone does not tell the two apart.
  EXPECT_EQ(withProvider, (std::vector<bool>{true, false, false, false, false, false}));
  EXPECT_STREQ(AdsMasterSample::NetworkName(9), "Unknown");
}

TEST_F(AdsPanel, NetworksWithoutAProviderShowNothing) {
  AdsRun run;
  run.initReady(makeSettings());
  Panel p(run);
  p.sample->OnClickedChangeNetwork();
  p.sample->OnClickedChangeNetwork();  // Chartboost: no provider registered
  p.sample->OnClickedShowInterstitial();
  p.sample->OnClickedShowRewarded();
  run.frames(1);
  // The loaded Admob ads are not used in place of the missing Chartboost ones.
  EXPECT_TRUE(run.net().onScreen().empty());
  // From index 2 the five clicks go 3, 4, 5, 0, 1.
  for (int i = 0; i < 5; ++i) p.sample->OnClickedChangeNetwork();  // Admob, directly
  ASSERT_EQ(p.sample->SelectedAdNetwork, 1);
  p.sample->OnClickedShowInterstitial();
  run.frames(1);
  EXPECT_EQ(run.net().onScreen().size(), 1u);
}

TEST_F(AdsPanel, InterstitialButtonsFollowTheLoadedState) {
  AdsRun run;
  AdsMaster::Initialize(makeSettings());
  Panel p(run);
  EXPECT_FALSE(p.button->interactable);
  run.frames(1);
  run.net().completeLoads(true);
  // The button is given a little over a second to follow the loaded state, here and after the
  // show.
  run.runFor(1.05);
  EXPECT_TRUE(p.button->interactable);
  engine::Log::Capture capture;
  p.sample->OnClickedShowInterstitial();
  // The facade drops its loaded flag at once; the button follows later.
  EXPECT_FALSE(AdsMaster::IsLoadedInterstitial());
  run.runFor(1.05);
  EXPECT_FALSE(p.button->interactable);
  run.net().closeFullScreen();
  EXPECT_TRUE(capture.contains("ZOR>AdsMasterSample>"));
  EXPECT_TRUE(capture.contains("Interstitial result Shown"));
}

// The package outlives the panel: an interstitial still on screen when the
// panel's object goes away reports its result without touching the panel.
TEST_F(AdsPanel, ResultOfAnAdClosedAfterThePanelIsGoneIsStillLogged) {
  AdsRun run;
  run.initReady(makeSettings());
  Panel p(run);
  p.sample->OnClickedShowInterstitial();
  run.frames(1);
  ASSERT_NE(run.net().topFullScreen(), nullptr);
  run.rt().scene().destroy(p.sample->object());
  run.frames(1);
  ASSERT_EQ(run.rt().scene().findComponent<AdsMasterSample>(), nullptr);
  // Capturing starts after the panel is gone, so both lines can only come from the close that
  // follows.
  engine::Log::Capture capture;
  run.net().closeFullScreen();
  EXPECT_TRUE(capture.contains("ZOR>AdsMasterSample>"));
  EXPECT_TRUE(capture.contains("Interstitial result Shown"));
}

TEST_F(AdsPanel, RewardedVideoEarnsCoins) {
  AdsRun run;
  AdsMaster::Initialize(makeSettings());
  Panel p(run);
  // No frame has run yet, and the rewarded request can already be answered.
  run.net().completeLoads(true);
  run.runFor(1.05);
  run.frames(1);
  EXPECT_EQ(p.rewarded->text, "Loaded Rewarded Video");
  p.sample->OnClickedShowRewarded();
  run.frames(1);
  run.net().closeFullScreen(true);
  // The next video was requested by the time the first one closed, so it can be answered without a
  // frame in between.
  run.net().completeLoads(true);
  p.sample->OnClickedShowRewarded();
  run.frames(1);
  // Closed without the reward, so the coins stay at 0 + 1 = 1.
  run.net().closeFullScreen(false);
  run.frames(1);
  EXPECT_EQ(p.sample->coin, 1);
  EXPECT_EQ(p.coins->text, "Coin 1");
}

TEST_F(AdsPanel, KeyedButtonsUseTheirPlacements) {
  AdsRun run;
  std::string error;
  auto settings = LoadAdsMasterSetting("settings/AdsMasterSetting.test.json", error);
  ASSERT_TRUE(settings) << error;
  run.initReady(settings);
  Panel p(run);
  p.sample->OnClickedTopBanner();
  ASSERT_TRUE(Access::activedBannerUnit());
  EXPECT_EQ(Access::activedBannerUnit()->key, "top banner");
  // The bottom banner replaces the top one without a hide call in between.
  p.sample->OnClickedBottomBanner();
  EXPECT_EQ(Access::activedBannerUnit()->key, "bottom banner");
  p.sample->OnClickedHideBanner();
  EXPECT_FALSE(Access::activedBannerUnit());
  p.sample->OnClickedShowInterstitialAd2();
  run.frames(1);
  ASSERT_NE(run.net().topFullScreen(), nullptr);
  EXPECT_EQ(run.net().topFullScreen()->adUnitId, "sim-test-interstitial-2");
}

TEST_F(AdsPanel, ActionWhenClickCallsTheFacade) {
  AdsRun run;
  run.initReady(makeSettings());
  auto& o = run.rt().scene().createObject("button");
  auto& button = o.addComponent<engine::Button>();
  auto& action = o.addComponent<zor::ActionWhenClick>();
  // The action is read on each press, so changing the field is enough and the button needs no new
  // binding.
  action.action = zor::ActionWhenClick::Action::ShowBanner;
  button.press();
  EXPECT_TRUE(Access::activedBannerUnit());
  action.action = zor::ActionWhenClick::Action::HideBanner;
  button.press();
  EXPECT_FALSE(Access::activedBannerUnit());
  action.action = zor::ActionWhenClick::Action::ShowInterstitial;
  button.press();
  run.frames(1);
  EXPECT_EQ(run.net().onScreen().size(), 1u);
  action.action = static_cast<zor::ActionWhenClick::Action>(7);
  button.press();  // does nothing
}

}  // namespace
}  // namespace zor::ad

namespace zor::ad {
namespace {

// The AdsTest scene of the build list, headless: its loader initialises the
// package with the panel's settings and its buttons reach the panel.
TEST_F(AdsPanel, AdsTestSceneWiresThePanel) {
  AdsRun run;
  std::string error;
  ASSERT_TRUE(engine::installContent(run.rt(), error)) << error;
  ASSERT_TRUE(run.rt().scenes().canLoad("AdsTest"));
  run.rt().scenes().load("AdsTest");
  run.frames(1);
  ASSERT_TRUE(AdsMaster::IsInitialized());
  EXPECT_TRUE(AdsMaster::settings->AdMobDebug);
  auto* panel = run.rt().scene().findComponent<AdsMasterSample>();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->interstitialButtons.size(), 3u);
  for (auto& b : panel->interstitialButtons) EXPECT_FALSE(b->interactable);
  run.frames(1);
  run.net().completeLoads(true);
  run.runFor(1.05);
  for (auto& b : panel->interstitialButtons) EXPECT_TRUE(b->interactable);
  EXPECT_EQ(panel->LabelRewardedStatus->text, "Loaded Rewarded Video");

  // Every button is bound to the panel: pressing "Change network" selects AdMob.
  engine::Button* change = nullptr;
  for (auto* b : run.rt().scene().findComponents<engine::Button>())
    if (b->object().name() == "btnNetwork") change = b;
  ASSERT_NE(change, nullptr);
  change->press();
  run.frames(1);
  EXPECT_EQ(panel->LabelSelectedNetwork->text, "Admob");
  int bound = 0;
  // The empty test must come first, as entries[0] is read right after it. Only a button's first
  // entry is looked at, so one bound to the panel by a later entry would not be counted.
  for (auto* b : run.rt().scene().findComponents<engine::Button>())
    bound += !b->onClick.empty() && b->onClick.entries[0].target == &panel->object() ? 1 : 0;
  EXPECT_EQ(bound, 10);
}

}  // namespace
}  // namespace zor::ad
