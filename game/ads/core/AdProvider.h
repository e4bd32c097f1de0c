#pragma once
// Base of the behaviours that adapt one ad network to the facade.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/ads/core/AdConfig.h"
#include "game/ads/core/AdTypes.h"

namespace zor::ad {

class AdsMaster;

class AdProvider : public engine::Behaviour {
 public:
  virtual ProviderID ID() const = 0;
  virtual void OnIntialize() = 0;
  virtual bool IsLoadedInterstitial(const std::string& key);
  virtual void ShowInterstitial(const std::string& key);
  virtual std::shared_ptr<BannerAdUnit> ShowBanner(const std::string& key);
  virtual bool HideBanner(const std::shared_ptr<BannerAdUnit>& activedBanner);
  virtual bool IsRewardReady();
  virtual void ShowReward();

  // Stores the facade, then sets up the network's managers when at least one
  // ad type is both supported and allowed for this provider.
  void Initialize(AdsMaster* manager);
  bool IsSupport(AdType type) const;

 protected:
  engine::Ref<AdsMaster> manager;
};

}  // namespace zor::ad
