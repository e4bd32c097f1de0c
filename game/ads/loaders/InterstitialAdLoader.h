#pragma once
// Keeps one interstitial unit's ad loaded: requests it, retries failures
// after 10 seconds, abandons requests unanswered for RequestTimeOut seconds
// and replaces ads not shown within AdExpiration seconds. A network binds it
// by overriding OnSendRequest, OnShow and OnDisposeAd.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Sequence.h"
#include "game/ads/core/AdsMaster.h"

namespace zor::ad {

template <class T>
class InterstitialAdLoader : public engine::Behaviour {
 public:
  std::shared_ptr<T> AdUnit;
  bool IsLoaded = false;
  engine::WaitSeconds waitForResend;
  engine::WaitSeconds waitForTimeout;
  engine::WaitSeconds waitForExpiredAdTime;
  engine::SequenceHandle waitForExpiredAdTimeTask = 0;
  engine::SequenceHandle waitForTimeoutTask = 0;

  // The waits come from the configuration in force now; a later one does
  // not change them.
  void onCreate() override {
    const AdConfig& config = AdsMaster::config();
    waitForResend = engine::WaitSeconds{static_cast<float>(AdsMaster::RESEND_FAILED_REQUEST_DELAY)};
    waitForTimeout = engine::WaitSeconds{config.RequestTimeOut};
    waitForExpiredAdTime = engine::WaitSeconds{config.AdExpiration};
  }
  void onDestroy() override { DisposeAd(); }

  virtual void Init(std::shared_ptr<T> adUnit) {
    AdUnit = std::move(adUnit);
    startSequence(FirstRequest());
  }
  virtual void OnDisposeAd() = 0;
  virtual void OnSendRequest() = 0;
  virtual void OnShow() = 0;

  void SendRequest() {
    if (!AdsMaster::SupportedAdPlatform()) return;
    DisposeAd();
    OnSendRequest();
    StartWaitTimeoutTask();
  }

  void DisposeAd() {
    IsLoaded = false;
    OnDisposeAd();
  }

  void Show() {
    if (!IsLoaded) return;
    IsLoaded = false;
    StopWaitForExpiredAdTask();
    OnShow();
  }

  void DidLoadedAd() {
    IsLoaded = true;
    StopWaitTimeoutTask();
    StartWaitForExpiredAdTask();
  }

  void DidFailedAd() {
    StopWaitTimeoutTask();
    startSequence(TryToResendRequest());
  }

  void DidCloseAd() {
    AdsMaster::OnDimissAd(AdType::Interstitial);
    SendRequest();
  }

  void StartWaitTimeoutTask() {
    StopWaitTimeoutTask();
    waitForTimeoutTask = startSequence(DoTimeoutTask());
  }
  void StopWaitTimeoutTask() {
    if (waitForTimeoutTask != 0) stopSequence(waitForTimeoutTask);
    waitForTimeoutTask = 0;
  }
  void StartWaitForExpiredAdTask() {
    StopWaitForExpiredAdTask();
    waitForExpiredAdTimeTask = startSequence(DoExpiredAdTask());
  }
  void StopWaitForExpiredAdTask() {
    if (waitForExpiredAdTimeTask != 0) stopSequence(waitForExpiredAdTimeTask);
    waitForExpiredAdTimeTask = 0;
  }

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
  engine::Sequence DoTimeoutTask() {
    co_await waitForTimeout;
    // This sequence ends here; the request below starts the next one.
    waitForTimeoutTask = 0;
    SendRequest();
  }
  engine::Sequence DoExpiredAdTask() {
    co_await waitForExpiredAdTime;
    waitForExpiredAdTimeTask = 0;
    SendRequest();
  }
};

}  // namespace zor::ad
