/*
 * Drives AdMob banner views and interstitials for the generic loaders. OnSendRequest builds an SDK
 * object, subscribes to its events and starts the load; the events then come back through the base
 * classes' Did methods. A banner is created hidden and appears in OnShow, while hiding it destroys
 * the loader's whole scene object. The event handlers capture the loader, so OnDisposeAd clears
 * them before it destroys the SDK object.
 */
#include "game/ads/admob/AdmobLoaders.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/ads/admob/AdmobProvider.h"

namespace zor::ad {

namespace sdk = platform::admob;

// Maps by enumerator, so the two enums need not share numeric values. The return after the switch
// catches a number outside the enum, which can be held after a cast, and gives Banner.
sdk::AdSize ConvertAdSize(BannerSize size) {
  switch (size) {
    case BannerSize::Banner:
      return sdk::AdSize::Banner;
    case BannerSize::MediumRectangle:
      return sdk::AdSize::MediumRectangle;
    case BannerSize::IABBanner:
      return sdk::AdSize::IABBanner;
    case BannerSize::Leaderboard:
      return sdk::AdSize::Leaderboard;
    case BannerSize::Smart:
      return sdk::AdSize::SmartBanner;
  }
  return sdk::AdSize::Banner;
}

// Same scheme as ConvertAdSize, with Center as the result for a value outside the enum.
sdk::AdPosition ConvertAdPosition(BannerPosition position) {
  switch (position) {
    case BannerPosition::Top:
      return sdk::AdPosition::Top;
    case BannerPosition::Bottom:
      return sdk::AdPosition::Bottom;
    case BannerPosition::TopLeft:
      return sdk::AdPosition::TopLeft;
    case BannerPosition::TopRight:
      return sdk::AdPosition::TopRight;
    case BannerPosition::BottomLeft:
      return sdk::AdPosition::BottomLeft;
    case BannerPosition::BottomRight:
      return sdk::AdPosition::BottomRight;
    case BannerPosition::Center:
      return sdk::AdPosition::Center;
  }
  return sdk::AdPosition::Center;
}

// ---------------------------------------------------------------- banner

void AdmobBannerLoader::Init(std::shared_ptr<AdmobBannerUnit> adUnit) {
  // The unit has to be read before std::move gives the pointer away below. With a null unit the
  // member defaults stay, Banner size at the Bottom.
  if (adUnit) {
    admobSize = ConvertAdSize(adUnit->size);
    admobPosition = ConvertAdPosition(adUnit->position);
  }
  BannerLoader::Init(std::move(adUnit));
}

void AdmobBannerLoader::OnSendRequest() {
  bannerView = std::make_unique<sdk::BannerView>(AdUnit->androidAdId, admobSize, admobPosition);
  // Handlers are attached before loadAd so that a result reported during that call is not missed.
  bannerView->onAdLoaded.subscribe([this] { DidLoadedAdView(); });
  bannerView->onAdFailedToLoad.subscribe(
      [this](const sdk::AdFailedToLoadEventArgs&) { DidFailedAdview(); });
  bannerView->onAdClosed.subscribe([] {});
  bannerView->onAdLeavingApplication.subscribe([] {});
  bannerView->loadAd(AdmobProvider::CreateAdRequest());
  // A new banner is never visible before Show.
  bannerView->hide();
}

void AdmobBannerLoader::OnShow() {
  BannerLoader::OnShow();
  // The view is null before the first request and after OnDisposeAd; then just the base step runs.
  if (bannerView) bannerView->show();
}

bool AdmobBannerLoader::OnHide() {
  // Destroying the loader's object disposes its banner.
  object().scene().destroy(object());
  // The result is true whether or not a banner view existed.
  return true;
}

void AdmobBannerLoader::OnDisposeAd() {
  if (!bannerView) return;
  // Moving the pointer out first leaves bannerView null, so a second call, or one made while
  // destroy() runs, stops at the check above.
  std::unique_ptr<sdk::BannerView> view = std::move(bannerView);
  // Cleared ahead of destroy() so that no event it might raise reaches this loader.
  view->onAdLoaded.clear();
  view->onAdFailedToLoad.clear();
  view->onAdClosed.clear();
  view->onAdLeavingApplication.clear();
  view->destroy();
}

// ---------------------------------------------------------------- interstitial

void AdmobInterstitialLoader::OnSendRequest() {
  interstitial = std::make_unique<sdk::InterstitialAd>(AdUnit->androidAdId);
  interstitial->onAdLoaded.subscribe([this] { DidLoadedAd(); });
  interstitial->onAdFailedToLoad.subscribe(
      [this](const sdk::AdFailedToLoadEventArgs&) { DidFailedAd(); });
  // Unlike a banner's, an interstitial's closing matters to the base loader and is passed on;
  // opening and leaving the application are ignored.
  interstitial->onAdClosed.subscribe([this] { DidCloseAd(); });
  interstitial->onAdOpening.subscribe([] {});
  interstitial->onAdLeavingApplication.subscribe([] {});
  interstitial->loadAd(AdmobProvider::CreateAdRequest());
}

void AdmobInterstitialLoader::OnShow() {
  if (interstitial) interstitial->show();
}

void AdmobInterstitialLoader::OnDisposeAd() {
  if (!interstitial) return;
  // Same order as for the banner: take ownership, silence the events, then destroy.
  std::unique_ptr<sdk::InterstitialAd> ad = std::move(interstitial);
  ad->onAdLoaded.clear();
  ad->onAdFailedToLoad.clear();
  ad->onAdClosed.clear();
  ad->onAdOpening.clear();
  ad->onAdLeavingApplication.clear();
  ad->destroy();
}

// This type and the three below are registered by name alone and expose no fields or methods.
ENGINE_REGISTER_TYPE(AdmobBannerLoader, "zor.ad.AdmobBannerLoader") {
  (void)type;
}
ENGINE_REGISTER_TYPE(AdmobBannerManager, "zor.ad.AdmobBannerManager") {
  (void)type;
}
ENGINE_REGISTER_TYPE(AdmobInterstitialLoader, "zor.ad.AdmobInterstitialLoader") {
  (void)type;
}
ENGINE_REGISTER_TYPE(AdmobInterstitialManager, "zor.ad.AdmobInterstitialManager") {
  (void)type;
}

}  // namespace zor::ad
