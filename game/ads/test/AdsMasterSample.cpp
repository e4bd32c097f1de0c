/*
 * Drives a manual test panel for ads. Two polling sequences started in onCreate keep the readiness
 * flags fresh, and the frame tick copies the panel's state into the labels. The click handlers go
 * to the AdsMaster facade or, for interstitial and rewarded ads with a network selected, to the
 * provider held in adPartner. SelectedAdNetwork decides between the two routes: 0 means the
 * facade, and the change button moves it on and looks up adPartner again.
 */
#include "game/ads/test/AdsMasterSample.h"

#include <string>

#include "engine/core/Registry.h"
#include "game/ads/core/AdsMaster.h"
#include "game/ads/util/CLog.h"

namespace zor::ad {

namespace {
// The provider each selection looks up; none for "All" and unknown values.
bool providerFor(int32_t selection, ProviderID& id) {
  // These numbers must agree with the cases in NetworkName, which labels the same selection, and
  // with the upper bound 5 in OnClickedChangeNetwork.
  switch (selection) {
    case 1:
      id = ProviderID::Admob;
      return true;
    case 2:
      id = ProviderID::ChartBoost;
      return true;
    case 3:
      id = ProviderID::LudoAd;
      return true;
    case 4:
      id = ProviderID::Vungle;
      return true;
    case 5:
      id = ProviderID::FbAd;
      return true;
    default:
      // Leaves id untouched, so a caller has to check the result before using it.
      return false;
  }
}
}  // namespace

const char* AdsMasterSample::NetworkName(int32_t selection) {
  switch (selection) {
    case 0:
      return "All";
    case 1:
      return "Admob";
    case 2:
      return "Chartboost";
    case 3:
      return "LudoAd";
    case 4:
      return "Vungle";
    case 5:
      return "Facebook";
    default:
      return "Unknown";
  }
}

void AdsMasterSample::onCreate() {
  CLog::IncludeTime = true;
  CLog::SetEnableLog(true);
  // This call also turns the master switch on, so a SetEnableLog(false) has effect only when it
  // comes later.
  CLog::SetEnabledDeviceLog(true);
  // Must be set before the sequences start, since both wait on this one delay.
  checkDelay = engine::WaitRealSeconds{1.0f};
  startSequence(RewardedPoll());
  startSequence(InterstitialPoll());
}

engine::Sequence AdsMasterSample::RewardedPoll() {
  co_await checkDelay;
  while (true) {
    hasRewarded = AdsMaster::HasReward();
    // Hands control back to the engine between checks; without this wait the endless loop would
    // never yield.
    co_await checkDelay;
  }
}

engine::Sequence AdsMasterSample::InterstitialPoll() {
  // Puts the buttons in a known state at once, because the loop below touches them only when the
  // loaded state changes.
  SetInterstitialButtons(hasInterstitial);
  co_await checkDelay;
  while (true) {
    bool loaded = AdsMaster::IsLoadedInterstitial();
    // Updates the buttons on a change only, not on each check.
    if (loaded != hasInterstitial) {
      hasInterstitial = loaded;
      SetInterstitialButtons(loaded);
    }
    co_await checkDelay;
  }
}

void AdsMasterSample::SetInterstitialButtons(bool interactable) {
  for (auto& button : interstitialButtons)
    if (engine::Button* b = button.get()) b->setInteractable(interactable);
}

void AdsMasterSample::onFrameTick() {
  // Each label is optional: an unset reference gives null and is skipped.
  if (engine::Text* t = LabelSelectedNetwork.get()) t->setText(NetworkName(SelectedAdNetwork));
  if (engine::Text* t = LabelCoins.get()) t->setText("Coin " + std::to_string(coin));
  if (engine::Text* t = LabelRewardedStatus.get())
    t->setText(hasRewarded ? "Loaded Rewarded Video" : "Loading Rewarded Video");
}

void AdsMasterSample::OnClickedChangeNetwork() {
  // Steps through 0 to 5 and wraps: 4 becomes 5, then 5 becomes 0. A larger value set through the
  // registered field also returns to 0.
  SelectedAdNetwork = SelectedAdNetwork >= 5 ? 0 : SelectedAdNetwork + 1;
  ProviderID id{};
  // Selection 0 has no single provider, so adPartner becomes null and the show handlers take the
  // facade route instead.
  adPartner = providerFor(SelectedAdNetwork, id) ? AdsMaster::FindActiveAdProvider(id) : nullptr;
}

void AdsMasterSample::OnClickedShowInterstitial() {
  if (SelectedAdNetwork == 0) {
    // The result may come after the panel is gone (the ad closes later).
    AdsMaster::ShowInterstitial([tag = CLog::ShortName(*this)](ShowAdResult result) {
      CLog::Log(std::string_view(tag), std::string("Interstitial result ") + ToString(result));
    });
    return;
  }
  AdProvider* p = adPartner.get();
  // A click does nothing when the lookup found no provider or the provider lacks this ad type.
  if (p && p->IsSupport(AdType::Interstitial)) p->ShowInterstitial({});
}

void AdsMasterSample::OnClickedShowInterstitialAd1() {
  AdsMaster::ShowInterstitial(nullptr, "ad1");
}
void AdsMasterSample::OnClickedShowInterstitialAd2() {
  AdsMaster::ShowInterstitial(nullptr, "ad2");
}
void AdsMasterSample::OnClickedTopBanner() {
  AdsMaster::ShowBannerIfLoaded("top banner");
}
void AdsMasterSample::OnClickedBottomBanner() {
  AdsMaster::ShowBannerIfLoaded("bottom banner");
}
void AdsMasterSample::OnClickedDefaultBanner() {
  AdsMaster::ShowBannerIfLoaded();
}
void AdsMasterSample::OnClickedHideBanner() {
  AdsMaster::HideBanner();
}
void AdsMasterSample::OnClickedShowBannerSoon() {
  AdsMaster::ShowBanner();
}

void AdsMasterSample::OnClickedShowRewarded() {
  if (SelectedAdNetwork == 0) {
    // The panel may be gone when the video reports.
    engine::Ref<AdsMasterSample> self = this;
    // The coin is added only if the reward was earned and the panel still exists at that moment.
    AdsMaster::ShowReward([self](bool earned) {
      if (AdsMasterSample* panel = self.get(); panel && earned) ++panel->coin;
    });
    return;
  }
  AdProvider* p = adPartner.get();
  // No callback is passed here, so only the facade route above raises coin.
  if (p && p->IsSupport(AdType::Rewarded)) p->ShowReward();
}

ENGINE_REGISTER_TYPE(AdsMasterSample, "zor.ad.AdsMasterSample") {
  type.field("LabelSelectedNetwork", &AdsMasterSample::LabelSelectedNetwork)
      .field("LabelCoins", &AdsMasterSample::LabelCoins)
      .field("LabelRewardedStatus", &AdsMasterSample::LabelRewardedStatus)
      .field("SelectedAdNetwork", &AdsMasterSample::SelectedAdNetwork)
      .field("coin", &AdsMasterSample::coin)
      .field("interstitialButtons", &AdsMasterSample::interstitialButtons)
      .method("OnClickedChangeNetwork", &AdsMasterSample::OnClickedChangeNetwork)
      .method("OnClickedShowInterstitial", &AdsMasterSample::OnClickedShowInterstitial)
      .method("OnClickedShowInterstitialAd1", &AdsMasterSample::OnClickedShowInterstitialAd1)
      .method("OnClickedShowInterstitialAd2", &AdsMasterSample::OnClickedShowInterstitialAd2)
      .method("OnClickedTopBanner", &AdsMasterSample::OnClickedTopBanner)
      .method("OnClickedBottomBanner", &AdsMasterSample::OnClickedBottomBanner)
      .method("OnClickedDefaultBanner", &AdsMasterSample::OnClickedDefaultBanner)
      .method("OnClickedHideBanner", &AdsMasterSample::OnClickedHideBanner)
      .method("OnClickedShowRewarded", &AdsMasterSample::OnClickedShowRewarded)
      .method("OnClickedShowBannerSoon", &AdsMasterSample::OnClickedShowBannerSoon);
}

}  // namespace zor::ad
