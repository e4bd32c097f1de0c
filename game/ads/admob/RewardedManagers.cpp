/*
 * Runs the load, show and reload cycle of rewarded video and binds it to AdMob. Init checks that
 * rewards are allowed and configured, subscribes to the SDK's events and sends the first request.
 * A failed load starts a delayed retry, and closing a video requests the next one. The SDK's video
 * object is shared, so the AdMob manager keeps its subscription tokens and removes just its own
 * handlers in onDestroy.
 */
#include "game/ads/admob/RewardedManagers.h"

#include "engine/core/Registry.h"
#include "game/ads/admob/AdmobProvider.h"
#include "game/ads/core/AdsMaster.h"
#include "platform/admob_sdk/Ads.h"
#include "platform/admob_sdk/SimulatedNetwork.h"

namespace zor::ad {

void BaseRewardedManager::Init() {
  // When either check fails nothing is subscribed or requested, so isLoaded stays false and Show
  // does nothing.
  if (!AdsMaster::IsAllowedReward(providerId()) || !IsValidConfiguration()) return;
  resendTime = engine::WaitSeconds{static_cast<float>(AdsMaster::RESEND_FAILED_REQUEST_DELAY)};
  // Subscribes before the first request, so that its outcome finds the handlers in place.
  OnInitialize();
  OnSentRequest();
}

void BaseRewardedManager::Show() {
  if (!isLoaded) return;
  // Cleared before OnShow, so a second Show is ignored until another load event, and a load event
  // raised during OnShow is not overwritten.
  isLoaded = false;
  OnShow();
}

void BaseRewardedManager::DidFailedToLoadVideo() {
  startSequence(SendRequestDelay());
}

// One failure leads to one new request; if that fails too, the cycle repeats with no upper limit.
engine::Sequence BaseRewardedManager::SendRequestDelay() {
  // Suspends here, so the new request is sent after the delay and not from inside the failure
  // event.
  co_await resendTime;
  OnSentRequest();
}

void BaseRewardedManager::DidCompletedVideo(bool success) {
  AdsMaster::OnCompletedReward(providerId(), success);
}

void BaseRewardedManager::DidClosedVideo() {
  // Runs for every close, rewarded or not; the reward itself is reported separately by
  // DidCompletedVideo.
  AdsMaster::OnDimissAd(AdType::Rewarded);
  OnSentRequest();
}

// ---------------------------------------------------------------- AdMob

namespace sdk = platform::admob;

bool AdmobRewardedManager::IsValidConfiguration() {
  // Tests the same id that OnSentRequest passes to loadAd.
  return !AdsMaster::config().AdmobAndroidRewarded.empty();
}

bool AdmobRewardedManager::IsLoaded() {
  return sdk::RewardedVideoAd::instance().isLoaded();
}

void AdmobRewardedManager::OnInitialize() {
  sdk::RewardedVideoAd& video = sdk::RewardedVideoAd::instance();
  loadedToken_ = video.onAdLoaded.subscribe([this] { HandleRewardBasedVideoLoaded(); });
  failedToken_ = video.onAdFailedToLoad.subscribe(
      [this](const sdk::AdFailedToLoadEventArgs&) { HandleRewardBasedVideoFailedToLoad(); });
  rewardedToken_ = video.onAdRewarded.subscribe(
      [this](const sdk::Reward&) { HandleRewardBasedVideoRewarded(); });
  closedToken_ = video.onAdClosed.subscribe([this] { HandleRewardBasedVideoClosed(); });
  // Marks the tokens as valid; if Init returned early they are still 0 and must not be used.
  subscribed_ = true;
}

void AdmobRewardedManager::HandleRewardBasedVideoFailedToLoad() {
  DidFailedToLoadVideo();
}

void AdmobRewardedManager::OnSentRequest() {
  sdk::RewardedVideoAd::instance().loadAd(AdmobProvider::CreateAdRequest(),
                                          AdsMaster::config().AdmobAndroidRewarded);
}

void AdmobRewardedManager::OnShow() {
  sdk::RewardedVideoAd::instance().show();
}

void AdmobRewardedManager::onDestroy() {
  // The shared video object may outlive this manager.
  if (!subscribed_ || !engine::Runtime::exists()) return;
  auto* network = engine::Runtime::current().findService<sdk::SimulatedNetwork>();
  // No network service means there is no video object left to unsubscribe from.
  if (!network) return;
  sdk::RewardedVideoAd& video = network->rewardedVideo();
  video.onAdLoaded.unsubscribe(loadedToken_);
  video.onAdFailedToLoad.unsubscribe(failedToken_);
  video.onAdRewarded.unsubscribe(rewardedToken_);
  video.onAdClosed.unsubscribe(closedToken_);
  // Makes a repeated call return at the first check.
  subscribed_ = false;
}

ENGINE_REGISTER_TYPE(AdmobRewardedManager, "zor.ad.AdmobRewardedManager") {
  (void)type;
}
ENGINE_REGISTER_TYPE(FbRewardedManager, "zor.ad.FbRewardedManager") {
  (void)type;
}

}  // namespace zor::ad
