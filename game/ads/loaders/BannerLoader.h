#pragma once
// Keeps one banner unit's ad loaded with its network. A network binds it by
// overriding OnSendRequest, OnShow, OnHide and OnDisposeAd.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Sequence.h"
#include "game/ads/core/AdsMaster.h"
#include "game/ads/loaders/LoaderSupport.h"

namespace zor::ad {

template <class T>
class BannerLoader : public engine::Behaviour {
 public:
  bool IsLoaded = false;
  // Set once the banner was asked to show; a hidden banner's loader is
  // destroyed rather than cleared.
  bool IsVisible = false;
  std::shared_ptr<T> AdUnit;
  engine::WaitSeconds waitForResend;

  void onCreate() override {
    waitForResend = engine::WaitSeconds{static_cast<float>(AdsMaster::RESEND_FAILED_REQUEST_DELAY)};
  }
  void onDestroy() override { DisposeAd(); }

  virtual void Init(std::shared_ptr<T> adUnit) {
    AdUnit = std::move(adUnit);
    startSequence(FirstRequest());
  }
  virtual void OnShow() { IsVisible = true; }
  virtual bool OnHide() = 0;
  virtual void OnSendRequest() = 0;
  virtual void OnDisposeAd() = 0;

  void Show() {
    IsVisible = true;
    if (IsLoaded) OnShow();
  }
  bool Hide() { return OnHide(); }

  void SendRequest() {
    // A unit without an ad id never asks the network.
    if (!AdUnit || IsBlank(AdUnit->AdId())) return;
    IsLoaded = false;
    DisposeAd();
    if (AdsMaster::SupportedAdPlatform()) OnSendRequest();
  }

  void DidLoadedAdView() { IsLoaded = true; }
  void DidFailedAdview() { startSequence(TryToResendRequest()); }
  void DisposeAd() { OnDisposeAd(); }

 private:
  engine::Sequence FirstRequest() {
    co_await engine::nextFrame();
    SendRequest();
  }
  engine::Sequence TryToResendRequest() {
    DisposeAd();
    co_await waitForResend;
    SendRequest();
  }
};

}  // namespace zor::ad
