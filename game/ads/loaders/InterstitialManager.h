#pragma once
// One per provider: an interstitial loader per configured unit, found by
// placement key (empty: the first unit).
#include <string>

#include "game/ads/core/AdsMaster.h"
#include "game/ads/loaders/UnitManager.h"

namespace zor::ad {

template <class TUnit, class TLoader>
class InterstitialManager : public UnitManager<TUnit, TLoader> {
 public:
  void onCreate() override {
    if (!AdsMaster::IsAllowedInterstitial(this->providerId())) return;
    this->CreateLoaders("interstitial");
  }

  bool IsLoaded(const std::string& key) const {
    TLoader* loader = this->FindLoaderByKey(key);
    return loader && loader->IsLoaded;
  }

  void Show(const std::string& key) {
    TLoader* loader = this->FindLoaderByKey(key);
    if (loader && loader->IsLoaded) loader->Show();
  }
};

}  // namespace zor::ad
