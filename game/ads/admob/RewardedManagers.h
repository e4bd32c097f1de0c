/*
 * Separates the timing of rewarded video from the SDK calls. The base class decides when to load,
 * retry and show; a binding implements OnInitialize, OnSentRequest and OnShow and reports events
 * back through the Did methods. Creation triggers Init, which starts the cycle.
 */
#pragma once
// Rewarded video: one video kept loaded with the network, reloaded after
// every show, failed loads retried every 10 seconds.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Sequence.h"
#include "game/ads/core/AdTypes.h"

namespace zor::ad {

class BaseRewardedManager : public engine::Behaviour {
 public:
  // Set by Init once its checks pass, then awaited by each retry.
  engine::WaitSeconds resendTime;
  // Set by a load event and cleared by Show, which tests this flag and not the virtual IsLoaded().
  bool isLoaded = false;

  virtual ProviderID providerId() const = 0;
  virtual bool IsValidConfiguration() { return true; }
  virtual bool IsLoaded() { return isLoaded; }
  virtual void OnInitialize() = 0;
  virtual void OnSentRequest() = 0;
  virtual void OnShow() = 0;

  void onCreate() override { Init(); }

  void Init();
  void Show();
  // Sends at once, without the checks in Init or the retry delay.
  void SendRequest() { OnSentRequest(); }
  void DidLoadedVideo() { isLoaded = true; }
  void DidFailedToLoadVideo();
  void DidClosedVideo();
  void DidCompletedVideo(bool success);

 private:
  engine::Sequence SendRequestDelay();
};

class AdmobRewardedManager : public BaseRewardedManager {
 public:
  ProviderID providerId() const override { return ProviderID::Admob; }
  bool IsValidConfiguration() override;
  bool IsLoaded() override;
  void OnInitialize() override;
  void OnSentRequest() override;
  void OnShow() override;
  void onDestroy() override;

  void HandleRewardBasedVideoLoaded() { isLoaded = true; }
  void HandleRewardBasedVideoFailedToLoad();
  // The SDK event means the reward was earned, so success is always true here; a video closed
  // without it leads to DidClosedVideo alone.
  void HandleRewardBasedVideoRewarded() { DidCompletedVideo(true); }
  void HandleRewardBasedVideoClosed() { DidClosedVideo(); }

 private:
  bool subscribed_ = false;
  // Meaningful only while subscribed_ is true.
  uint64_t loadedToken_ = 0, failedToken_ = 0, rewardedToken_ = 0, closedToken_ = 0;
};

// Facebook binding: nothing attaches it, and it never loads anything.
class FbRewardedManager : public BaseRewardedManager {
 public:
  // ProvidersConfig::supported marks rewarded video as false for this provider.
  ProviderID providerId() const override { return ProviderID::FbAd; }
  void OnInitialize() override {}
  void OnSentRequest() override {}
  void OnShow() override {}
};

}  // namespace zor::ad
