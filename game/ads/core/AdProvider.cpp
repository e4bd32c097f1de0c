/*
 * Gives ad providers harmless defaults, which report nothing loaded and show nothing, so a network
 * overrides only what it offers, and decides whether its set-up runs at all.
 */
#include "game/ads/core/AdProvider.h"

#include "game/ads/core/AdsMaster.h"

namespace zor::ad {

bool AdProvider::IsLoadedInterstitial(const std::string& /*key*/) {
  return false;
}
void AdProvider::ShowInterstitial(const std::string& /*key*/) {}
std::shared_ptr<BannerAdUnit> AdProvider::ShowBanner(const std::string& /*key*/) {
  return nullptr;
}
bool AdProvider::HideBanner(const std::shared_ptr<BannerAdUnit>& /*activedBanner*/) {
  return false;
}
bool AdProvider::IsRewardReady() {
  return false;
}
void AdProvider::ShowReward() {}

void AdProvider::Initialize(AdsMaster* master) {
  // Stored before OnIntialize runs, so an override can already use the facade. Support and
  // permission must meet in the same ad type: supporting banners while only rewarded videos are
  // allowed starts nothing.
  manager = master;
  ProviderID id = ID();
  bool any = (IsSupport(AdType::Interstitial) && AdsMaster::IsAllowedInterstitial(id)) ||
             (IsSupport(AdType::Rewarded) && AdsMaster::IsAllowedReward(id)) ||
             (IsSupport(AdType::Banner) && AdsMaster::IsAllowedBanner(id));
  if (any) OnIntialize();
}

bool AdProvider::IsSupport(AdType type) const {
  return ProvidersConfig::IsSupport(ID(), type);
}

}  // namespace zor::ad
