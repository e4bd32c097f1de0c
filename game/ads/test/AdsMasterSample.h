#pragma once
// The ad package's test panel: buttons that exercise the facade or one
// provider directly, and labels for the selected network, the coins earned
// and whether a rewarded video is ready. Turns full logging on.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ads/core/AdProvider.h"

namespace zor::ad {

class AdsMasterSample : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> LabelSelectedNetwork;
  engine::Ref<engine::Text> LabelCoins;
  engine::Ref<engine::Text> LabelRewardedStatus;
  int32_t SelectedAdNetwork = 0;
  engine::Ref<AdProvider> adPartner;
  int32_t coin = 0;
  engine::WaitRealSeconds checkDelay;
  bool hasRewarded = false;
  std::vector<engine::Ref<engine::Button>> interstitialButtons;
  bool hasInterstitial = false;

  void onCreate() override;
  void onFrameTick() override;

  void OnClickedChangeNetwork();
  void OnClickedShowInterstitial();
  void OnClickedShowInterstitialAd1();
  void OnClickedShowInterstitialAd2();
  void OnClickedTopBanner();
  void OnClickedBottomBanner();
  void OnClickedDefaultBanner();
  void OnClickedHideBanner();
  void OnClickedShowRewarded();
  void OnClickedShowBannerSoon();

  // "All", "Admob", "Chartboost", "LudoAd", "Vungle", "Facebook", else "Unknown".
  static const char* NetworkName(int32_t selection);

 private:
  engine::Sequence RewardedPoll();
  engine::Sequence InterstitialPoll();
  void SetInterstitialButtons(bool interactable);
};

}  // namespace zor::ad
