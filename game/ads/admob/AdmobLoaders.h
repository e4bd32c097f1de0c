/*
 * Fills in the network-specific half of the generic ad templates. The loaders own one SDK object
 * each and implement the request, show and dispose steps, while the managers name the provider and
 * supply the ad units from the current configuration. The unit type given to a manager has to
 * match the one its loader is built on.
 */
#pragma once
// The generic banner and interstitial loaders and managers bound to the
// AdMob network's SDK.
#include <memory>
#include <vector>

#include "game/ads/core/AdConfig.h"
#include "game/ads/loaders/BannerLoader.h"
#include "game/ads/loaders/BannerManager.h"
#include "game/ads/loaders/InterstitialAdLoader.h"
#include "game/ads/loaders/InterstitialManager.h"
#include "platform/admob_sdk/Ads.h"

namespace zor::ad {

platform::admob::AdSize ConvertAdSize(BannerSize size);
platform::admob::AdPosition ConvertAdPosition(BannerPosition position);

// Init turns the unit's size and position into SDK values, which OnSendRequest reads when it
// creates the view, so Init has to come first.
class AdmobBannerLoader : public BannerLoader<AdmobBannerUnit> {
 public:
  platform::admob::AdSize admobSize = platform::admob::AdSize::Banner;
  platform::admob::AdPosition admobPosition = platform::admob::AdPosition::Bottom;
  // Owned here; null until OnSendRequest and again after OnDisposeAd.
  std::unique_ptr<platform::admob::BannerView> bannerView;

  void Init(std::shared_ptr<AdmobBannerUnit> adUnit) override;
  void OnShow() override;
  bool OnHide() override;
  void OnSendRequest() override;
  void OnDisposeAd() override;
};

class AdmobBannerManager : public BannerManager<AdmobBannerUnit, AdmobBannerLoader> {
 public:
  ProviderID providerId() const override { return ProviderID::Admob; }
  std::vector<AdmobBannerUnit> GetAdUnitsFromConfigs() override {
    // Returned by value, so changes to the returned list do not touch the configuration.
    return AdsMaster::config().AdmobBannerUnits;
  }
};

class AdmobInterstitialLoader : public InterstitialAdLoader<AdmobInterstitialAdUnit> {
 public:
  // Owned here, with the same null periods as the banner view.
  std::unique_ptr<platform::admob::InterstitialAd> interstitial;

  void OnSendRequest() override;
  void OnShow() override;
  void OnDisposeAd() override;
};

class AdmobInterstitialManager
    : public InterstitialManager<AdmobInterstitialAdUnit, AdmobInterstitialLoader> {
 public:
  ProviderID providerId() const override { return ProviderID::Admob; }
  std::vector<AdmobInterstitialAdUnit> GetAdUnitsFromConfigs() override {
    return AdsMaster::config().admobInterstitials;
  }
};

}  // namespace zor::ad
