#pragma once
// One per provider: a banner loader per configured unit, found by placement
// key (empty: the first unit).
#include <memory>
#include <string>

#include "game/ads/core/AdsMaster.h"
#include "game/ads/loaders/UnitManager.h"

namespace zor::ad {

template <class TUnit, class TLoader>
class BannerManager : public UnitManager<TUnit, TLoader> {
 public:
  void onCreate() override {
    if (!AdsMaster::IsAllowedBanner(this->providerId())) return;
    this->CreateLoaders("banner");
  }

  std::shared_ptr<BannerAdUnit> ShowBanner(const std::string& key) {
    if (!AdsMaster::IsAllowedBanner(this->providerId())) return nullptr;
    TLoader* loader = this->FindLoaderByKey(key);
    if (!loader || !loader->IsLoaded) return nullptr;
    loader->Show();
    return loader->AdUnit;
  }

  bool HideBanner(const std::shared_ptr<BannerAdUnit>& unit) {
    if (!unit) return false;
    TLoader* loader = this->FindLoaderByKey(unit->key);
    if (!loader || !loader->IsVisible) return false;
    std::shared_ptr<TUnit> served = loader->AdUnit;
    if (loader->Hide()) {
      // The network ended that loader; a fresh one starts loading at once.
      this->loaderDict.erase(served->key);
      this->CreateLoader(served);
    }
    return true;
  }
};

}  // namespace zor::ad
