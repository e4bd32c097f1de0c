#pragma once
// The ad package's facade. Game code calls only the static entry points below;
// until the first scene's settings loader has initialised the package they do
// nothing (false results, no callbacks).
//
//   zor::ad::AdsMaster::ShowInterstitial();            // no callback, default placement
//   zor::ad::AdsMaster::ShowBanner();
//   zor::ad::AdsMaster::ShowReward([](bool earned) { ... });
//
// A placement key names one ad unit of a provider; the empty key means the
// provider's default placement (its first configured unit). All of it runs on
// the main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "game/ads/core/AdConfig.h"
#include "game/ads/core/AdTypes.h"
#include "game/ads/core/AdsMasterSetting.h"
#include "game/ads/util/TimeUtil.h"

namespace zor::ad {

class AdProvider;
struct AdsMasterTestAccess;

class AdsMaster : public engine::Behaviour {
 public:
  static constexpr const char* KeyRemoteConfigAd = "zor.ad.remote_config";
  static constexpr int RESEND_FAILED_REQUEST_DELAY = 10;

  // ---- entry points for game code ----
  // Limited request: true when a provider was asked to show. The outcome
  // reaches `callback` (Shown once the ad closes).
  static bool ShowInterstitial(InterstitialCallBack callback = nullptr,
                               const std::string& key = {});
  // The same request with the show limits off.
  static bool ShowInterstitialForced(InterstitialCallBack callback = nullptr,
                                     const std::string& key = {});
  static bool IsLoadedInterstitial(const std::string& key = {});
  // Keeps trying once a second (real time) until the banner is shown.
  static void ShowBanner(const std::string& key = {});
  // One attempt.
  static bool ShowBannerIfLoaded(const std::string& key = {});
  static void HideBanner();
  static void ShowReward(RewardedCallBack callback = nullptr);
  static bool HasReward();
  // Raised for every interstitial request that ends without a show.
  static InterstitialEvent allInterstitialsEvent;

  // ---- package operations ----
  static void Initialize(std::shared_ptr<AdsMasterSetting> settings);
  static bool IsAllowedInterstitial(ProviderID id);
  static bool IsAllowedReward(ProviderID id);
  static bool IsAllowedBanner(ProviderID id);
  static AdProvider* FindActiveAdProvider(ProviderID id);
  // The remote configuration when one is in force, otherwise the local one.
  static AdConfig& config();
  static bool FirstOpen();
  static bool EnableInterstitial();
  static bool SupportedAdPlatform() { return true; }
  static void OnDimissAd(AdType type);
  static void OnCompletedReward(ProviderID providerId, bool success);
  static void OnDisplayAd(AdProvider* provider, AdType type);
  static std::vector<ProviderID>* GetProfileByType(AdType type);
  static bool IsInitialized();
  static AdsMaster* Instance();

  // The settings asset passed to Initialize.
  static std::shared_ptr<AdsMasterSetting> settings;

  // Forgets every piece of static state (process start). Tests only.
  static void ResetStaticState();

  // Behaviour hooks.
  void onGui() override;
  void onDestroy() override;

 private:
  friend struct AdsMasterTestAccess;

  static void InitRemoteConfig();
  static engine::Sequence LoadRemoteConfig(bool applyImmediately);
  static void InitAdNetworks();
  static void Rotate(AdType type, size_t usedIndex);
  static void MoveItemToEndOfList(size_t index, std::vector<ProviderID>& list);
  static void ShuffleProviders(std::vector<ProviderID>& list);
  static bool RequestInterstitial(const InterstitialCallBack& callback, const std::string& key,
                                  bool limited);
  static void NotifyResult(const InterstitialCallBack& callback, ShowAdResult result);
  static AdProvider* FindReadyProviderForReward(size_t* index = nullptr);
  static void DisableTimeScale();
  static void RevertTimeScale();
  static bool IsActivedBannerUnit(const std::string& key);
  static engine::Sequence ShowBannerSoonTask(std::string key);
  static void StopShowBannerTask();

  // Shared static state, in the order the package declares it.
  static engine::Ref<AdsMaster> instance;
  static std::vector<engine::Ref<AdProvider>> Providers;
  static DateTime AppLaunchTime;
  static std::optional<float> savedTimeScale;
  static int32_t _firstOpen;
  static engine::Ref<AdProvider> admobProvider;
  static std::shared_ptr<AdConfig> remoteConfig;
  static InterstitialCallBack cachedInterstitialCallback;
  static DateTime LastInterstitialTime;
  static bool _EnableInterstitial;
  static int32_t skipInterstitialCount;
  static std::shared_ptr<BannerAdUnit> activedBannerUnit;
  static engine::SequenceHandle showBannerSoonTask;
  static std::optional<engine::WaitRealSeconds> waitOneSecondRealtime;
  static RewardedCallBack cachedRewardedCallback;

  // Bookkeeping of the banner polling: bumped whenever polling is stopped, so
  // a running attempt notices it was ended from inside.
  static uint64_t bannerPollGeneration_;
};

}  // namespace zor::ad
