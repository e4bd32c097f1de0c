#pragma once
// Value types shared by the whole ad package and by the game code that calls it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zor::ad {

// Outcome of an interstitial request; the integer values are fixed.
enum class ShowAdResult : int32_t { Shown = 0, NoInternet = 1, NoAds = 2, SkipByOther = 3 };

// Called with the outcome of an interstitial request.
using InterstitialCallBack = std::function<void(ShowAdResult)>;
// Called with true when a rewarded video earned its reward.
using RewardedCallBack = std::function<void(bool)>;

// Stored in configurations as these integers.
enum class AdType : int32_t { Interstitial = 0, Rewarded = 1, Banner = 2 };
enum class ProviderID : int32_t { Admob = 0, FbAd = 1, LudoAd = 2, Vungle = 3, ChartBoost = 4 };
enum class ProfileMode : int32_t { Priority = 0, Sequence = 1, Random = 2 };
enum class BannerSize : int32_t {
  Banner = 0,
  MediumRectangle = 1,
  IABBanner = 2,
  Leaderboard = 3,
  Smart = 4
};
enum class BannerPosition : int32_t {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6
};

const char* ToString(ShowAdResult result);

// A multicast InterstitialCallBack: subscribers are called in subscription order.
class InterstitialEvent {
 public:
  using Token = uint64_t;
  Token subscribe(InterstitialCallBack callback);
  void unsubscribe(Token token);
  bool hasSubscribers() const;
  void raise(ShowAdResult result) const;
  void clear();

 private:
  struct Entry {
    Token token;
    InterstitialCallBack callback;
  };
  std::vector<Entry> entries_;
  Token next_ = 1;
};

}  // namespace zor::ad
