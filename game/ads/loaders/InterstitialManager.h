#pragma once
// One per provider: an interstitial loader per configured unit, found by
// placement key (empty: the first unit).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/ads/core/AdsMaster.h"
#include "game/ads/util/CLog.h"

namespace zor::ad {

template <class TUnit, class TLoader>
class InterstitialManager : public engine::Behaviour {
 public:
  std::vector<std::shared_ptr<TUnit>> adUnits;
  std::map<std::string, engine::Ref<TLoader>> loaderDict;

  virtual ProviderID providerId() const = 0;
  virtual std::vector<TUnit> GetAdUnitsFromConfigs() = 0;

  void onCreate() override {
    if (!AdsMaster::IsAllowedInterstitial(providerId())) return;
    adUnits.clear();
    for (TUnit& unit : GetAdUnitsFromConfigs())
      adUnits.push_back(std::make_shared<TUnit>(std::move(unit)));
    loaderDict.clear();
    for (const auto& unit : adUnits) {
      if (loaderDict.count(unit->key)) {
        CLog::Warn(*this,
                   "two interstitial units share the key \"" + unit->key + "\"; the first is used");
        continue;
      }
      engine::SceneObject& child = object().scene().createObject(unit->key);
      child.transform().setParent(&transform(), false);
      TLoader& loader = child.addComponent<TLoader>();
      loader.Init(unit);
      loaderDict[unit->key] = &loader;
    }
  }

  std::optional<std::string> DefaultKey() const {
    if (adUnits.empty()) return std::nullopt;
    return adUnits.front()->key;
  }

  TLoader* FindLoaderByKey(const std::string& key) const {
    std::optional<std::string> k = key.empty() ? DefaultKey() : std::optional<std::string>(key);
    if (!k) return nullptr;
    auto it = loaderDict.find(*k);
    return it == loaderDict.end() ? nullptr : it->second.get();
  }

  bool IsLoaded(const std::string& key) const {
    TLoader* loader = FindLoaderByKey(key);
    return loader && loader->IsLoaded;
  }

  void Show(const std::string& key) {
    TLoader* loader = FindLoaderByKey(key);
    if (loader && loader->IsLoaded) loader->Show();
  }
};

}  // namespace zor::ad
