#pragma once
// Placed in the first scene: hands its settings asset to the ad facade, which
// initialises the package once per process.
#include <memory>

#include "engine/core/Behaviour.h"
#include "game/ads/core/AdsMasterSetting.h"

namespace zor::ad {

class AdsMasterSettingLoader : public engine::Behaviour {
 public:
  std::shared_ptr<AdsMasterSetting> settings;

  void onCreate() override;
};

}  // namespace zor::ad
