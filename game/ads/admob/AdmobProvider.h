#pragma once
// The AdMob provider: banners and interstitials through the generic loaders,
// rewarded video through AdmobRewardedManager.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "game/ads/admob/AdmobLoaders.h"
#include "game/ads/admob/RewardedManagers.h"
#include "game/ads/core/AdProvider.h"
#include "platform/admob_sdk/AdRequest.h"

namespace zor::ad {

class AdmobProvider : public AdProvider {
 public:
  engine::Ref<AdmobBannerManager> bannerManager;
  engine::Ref<AdmobInterstitialManager> interstitialManager;
  engine::Ref<AdmobRewardedManager> rewardedManager;

  ProviderID ID() const override { return ProviderID::Admob; }
  void OnIntialize() override;
  bool IsLoadedInterstitial(const std::string& key) override;
  void ShowInterstitial(const std::string& key) override;
  std::shared_ptr<BannerAdUnit> ShowBanner(const std::string& key) override;
  bool HideBanner(const std::shared_ptr<BannerAdUnit>& unit) override;
  bool IsRewardReady() override;
  void ShowReward() override;

  // Every request of the package; with AdMobDebug on it carries the test devices.
  static platform::admob::AdRequest CreateAdRequest();
};

}  // namespace zor::ad
