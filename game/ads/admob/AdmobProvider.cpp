/*
 * Passes ad calls on to three managers that OnIntialize adds to the provider's own object. When a
 * manager reference yields null, queries answer false or null and show calls do nothing.
 * CreateAdRequest builds the requests for the loaders and the rewarded manager, so test devices
 * are set up in one place.
 */
#include "game/ads/admob/AdmobProvider.h"

#include "engine/core/Registry.h"
#include "game/ads/core/AdsMaster.h"

namespace zor::ad {

void AdmobProvider::OnIntialize() {
  interstitialManager = &object().addComponent<AdmobInterstitialManager>();
  bannerManager = &object().addComponent<AdmobBannerManager>();
  // Needs no further call to start: its onCreate runs Init, which sends the first request.
  rewardedManager = &object().addComponent<AdmobRewardedManager>();
}

bool AdmobProvider::IsLoadedInterstitial(const std::string& key) {
  AdmobInterstitialManager* m = interstitialManager.get();
  // False means either no manager or no loaded ad for the key.
  return m && m->IsLoaded(key);
}

void AdmobProvider::ShowInterstitial(const std::string& key) {
  if (AdmobInterstitialManager* m = interstitialManager.get()) m->Show(key);
}

std::shared_ptr<BannerAdUnit> AdmobProvider::ShowBanner(const std::string& key) {
  AdmobBannerManager* m = bannerManager.get();
  return m ? m->ShowBanner(key) : nullptr;
}

bool AdmobProvider::HideBanner(const std::shared_ptr<BannerAdUnit>& unit) {
  AdmobBannerManager* m = bannerManager.get();
  return m && m->HideBanner(unit);
}

bool AdmobProvider::IsRewardReady() {
  AdmobRewardedManager* m = rewardedManager.get();
  return m && m->IsLoaded();
}

void AdmobProvider::ShowReward() {
  if (AdmobRewardedManager* m = rewardedManager.get()) m->Show();
}

platform::admob::AdRequest AdmobProvider::CreateAdRequest() {
  platform::admob::AdRequest::Builder builder;
  const auto& settings = AdsMaster::settings;
  // Without settings, or with debug off, the request carries no test devices. With debug on it
  // carries the simulator, plus the configured device when its id is not empty.
  if (settings && settings->AdMobDebug) {
    builder.addTestDevice(platform::admob::AdRequest::kTestDeviceSimulator);
    if (!settings->AdMobTestDeviceId.empty()) builder.addTestDevice(settings->AdMobTestDeviceId);
  }
  return builder.build();
}

ENGINE_REGISTER_TYPE(AdmobProvider, "zor.ad.AdmobProvider") {
  (void)type;
}

}  // namespace zor::ad
