// Start-up of the remote configuration: the cached copy and a fresh download.
#include <string>

#include "engine/core/Runtime.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/ads/core/AdsMaster.h"

namespace zor::ad {

void AdsMaster::InitRemoteConfig() {
  auto& prefs = engine::Runtime::current().service<engine::PreferenceStore>();
  if (!settings->ActiveRemoteConfig) {
    prefs.deleteKey(KeyRemoteConfigAd);
    return;
  }
  std::string text = prefs.getString(KeyRemoteConfigAd);
  if (!text.empty()) {
    std::shared_ptr<AdConfig> cached = ReadAdConfigJson(text);
    if (cached) {
      if (cached->IsSupported())
        remoteConfig = cached;
      else
        prefs.deleteKey(KeyRemoteConfigAd);
    }
  }
  if (AdsMaster* self = instance.get()) self->startSequence(LoadRemoteConfig(!remoteConfig));
}

engine::Sequence AdsMaster::LoadRemoteConfig(bool applyImmediately) {
  (void)applyImmediately;
  co_return;
}

}  // namespace zor::ad
