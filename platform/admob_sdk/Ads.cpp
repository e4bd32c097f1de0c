/*
 * Holds the game's side of an ad: the objects keep their loaded, showing and destroyed flags and
 * pass requests to the network core through a weak handle. Loading and showing change flags and
 * leave work with the core, which later sets the loaded flag and calls deliver to raise the
 * matching event. A full-screen ad must have been filled before show does anything, and each
 * showing uses that load up.
 */
#include "platform/admob_sdk/Ads.h"

#include "platform/admob_sdk/SimulatedNetwork.h"

namespace platform::admob {

AdObject::AdObject(AdKind kind, std::string adUnitId)
    : kind_(kind), adUnitId_(std::move(adUnitId)) {
  std::shared_ptr<NetworkCore> c = SimulatedNetwork::current().core();
  core_ = c;
  id_ = c->add(*this);
}

AdObject::AdObject(AdKind kind, std::string adUnitId, const std::shared_ptr<NetworkCore>& core)
    : core_(core), kind_(kind), adUnitId_(std::move(adUnitId)) {
  id_ = core->add(*this);
}

// Takes the raw pointer out of the core's map, so events still queued for this id find nobody. If
// the network ended first, there is nothing to undo.
AdObject::~AdObject() {
  if (auto c = core_.lock()) c->remove(*this);
}

void AdObject::requestLoad(const AdRequest& request) {
  ++requests_;
  lastRequest_ = request;
  // An ad already loaded is given up at once, so a banner leaves the screen until the new request
  // is filled.
  loaded_ = false;
  if (auto c = core_.lock()) c->requestLoad(*this, request);
}

// ---------------------------------------------------------------- banner

bool AdEvents::raiseCommon(int event, const std::string& message) {
  // Each case returns a constant after raising, because a handler may have destroyed this object.
  switch (event) {
    case kEventLoaded:
      onAdLoaded.raise();
      return true;
    case kEventFailedToLoad:
      onAdFailedToLoad.raise(AdFailedToLoadEventArgs{message});
      return true;
    case kEventOpening:
      onAdOpening.raise();
      return true;
    case kEventClosed:
      onAdClosed.raise();
      return true;
    case kEventLeavingApplication:
      onAdLeavingApplication.raise();
      return true;
    default:
      return false;
  }
}

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : AdObject(AdKind::Banner, std::move(adUnitId)), size_(size), position_(position) {}

BannerView::~BannerView() = default;

void BannerView::loadAd(const AdRequest& request) {
  if (destroyed_) return;
  requestLoad(request);
}

void BannerView::show() {
  if (!destroyed_) visible_ = true;
}

void BannerView::hide() {
  visible_ = false;
}

void BannerView::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  visible_ = false;
  loaded_ = false;
  // The object stays registered until its destructor runs; events already queued are stopped by
  // the flag check in deliver.
  if (auto c = core()) c->cancelLoad(id());
}

void BannerView::deliver(int event, const std::string& message) {
  if (!destroyed_) raiseCommon(event, message);
}

// ---------------------------------------------------------------- interstitial

InterstitialAd::InterstitialAd(std::string adUnitId)
    : AdObject(AdKind::Interstitial, std::move(adUnitId)) {}

InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::loadAd(const AdRequest& request) {
  if (destroyed_ || showing_) return;
  requestLoad(request);
}

void InterstitialAd::show() {
  if (destroyed_ || showing_ || !loaded_) return;
  // One load pays for one showing. The next loadAd is refused until the core clears showing_ on
  // closing.
  loaded_ = false;
  showing_ = true;
  if (auto c = core()) c->showFullScreen(*this);
}

void InterstitialAd::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  loaded_ = false;
  showing_ = false;
  // Unlike a banner, this leaves the network at once, including its list of ads on screen, so no
  // closed event follows.
  if (auto c = core()) c->remove(*this);
}

void InterstitialAd::deliver(int event, const std::string& message) {
  if (!destroyed_) raiseCommon(event, message);
}

// ---------------------------------------------------------------- rewarded video

RewardedVideoAd::RewardedVideoAd(const std::shared_ptr<NetworkCore>& core)
    : AdObject(AdKind::RewardedVideo, {}, core) {}

RewardedVideoAd::~RewardedVideoAd() = default;

RewardedVideoAd& RewardedVideoAd::instance() {
  return SimulatedNetwork::current().rewardedVideo();
}

void RewardedVideoAd::loadAd(const AdRequest& request, const std::string& adUnitId) {
  if (showing_) return;
  // Set before the request, because the core copies the unit id into its record.
  adUnitId_ = adUnitId;
  requestLoad(request);
}

void RewardedVideoAd::show() {
  if (showing_ || !loaded_) return;
  loaded_ = false;
  showing_ = true;
  if (auto c = core()) c->showFullScreen(*this);
}

void RewardedVideoAd::deliver(int event, const std::string& message) {
  if (raiseCommon(event, message)) return;
  if (event == kEventStarted)
    onAdStarted.raise();
  else if (event == kEventRewarded)
    onAdRewarded.raise(Reward{"coins", 1.0});
}

}  // namespace platform::admob
