// Start-up of the remote configuration: the cached copy and a fresh download.
#include <string>

#include "engine/core/Runtime.h"
#include "engine/net/Net.h"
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
  std::string url = settings ? settings->RemoteConfigUrl : std::string();
  std::shared_ptr<engine::DownloadRequest> request = co_await engine::net::download(url);
  // Failures keep what is in force and leave the cache alone; no retry this run.
  if (!request || !request->ok()) co_return;
  std::shared_ptr<AdConfig> downloaded = ReadAdConfigJson(request->text());
  if (!downloaded || !downloaded->IsSupported()) co_return;
  if (applyImmediately) remoteConfig = downloaded;
  auto& prefs = engine::Runtime::current().service<engine::PreferenceStore>();
  prefs.setString(KeyRemoteConfigAd, request->text());
  prefs.save();
}

}  // namespace zor::ad
