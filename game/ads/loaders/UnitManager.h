#pragma once
// What a provider's banner and interstitial managers share: a loader per
// configured unit, each on its own child object, found by placement key
// (empty: the first unit).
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
class UnitManager : public engine::Behaviour {
 public:
  std::vector<std::shared_ptr<TUnit>> adUnits;
  std::map<std::string, engine::Ref<TLoader>> loaderDict;

  virtual ProviderID providerId() const = 0;
  virtual std::vector<TUnit> GetAdUnitsFromConfigs() = 0;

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

 protected:
  // Reads the provider's units and starts a loader for each; `kind`
  // ("banner", "interstitial") names them in the warnings.
  void CreateLoaders(const std::string& kind) {
    adUnits.clear();
    for (TUnit& unit : GetAdUnitsFromConfigs())
      adUnits.push_back(std::make_shared<TUnit>(std::move(unit)));
    loaderDict.clear();
    for (const auto& unit : adUnits) {
      // A second unit under a key already taken gets no loader; the first wins.
      if (loaderDict.count(unit->key)) {
        CLog::Warn(*this,
                   "two " + kind + " units share the key \"" + unit->key + "\"; the first is used");
        continue;
      }
      CreateLoader(unit);
    }
  }

  TLoader& CreateLoader(const std::shared_ptr<TUnit>& unit) {
    engine::SceneObject& child = object().scene().createObject(unit->key);
    child.transform().setParent(&transform(), false);
    TLoader& loader = child.addComponent<TLoader>();
    loader.Init(unit);
    loaderDict[unit->key] = &loader;
    return loader;
  }
};

}  // namespace zor::ad
