/*
 * Hands the settings asset to AdsMaster when the component is created, and registers the field
 * that holds it.
 */
#include "game/ads/core/AdsMasterSettingLoader.h"

#include "engine/core/Registry.h"
#include "game/ads/core/AdsMaster.h"

namespace zor::ad {

void AdsMasterSettingLoader::onCreate() {
  AdsMaster::Initialize(settings);
}

ENGINE_REGISTER_TYPE(AdsMasterSettingLoader, "zor.ad.AdsMasterSettingLoader") {
  type.field("settings", &AdsMasterSettingLoader::settings);
}

}  // namespace zor::ad
