/*
 * Holds the ad settings as plain data: unit records per network, provider lists per platform and
 * ad type, and timing and skip limits. The JSON functions convert it to and from text, and the ad
 * managers take their units from it. Reading a document and accepting its version are separate
 * steps, so a caller has to ask IsSupported after a successful read. The table at the end states
 * which provider can serve which ad type.
 */
#pragma once
// The configuration every ad decision reads, with its unit records. Field
// names are the configuration keys of the settings asset and the remote
// document.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/ads/core/AdTypes.h"

namespace zor::ad {

// Base of the banner units. Construction and copying are protected, so a derived unit cannot be
// sliced into a bare base object by accident, while derived classes stay copyable and can live in
// vectors.
class BannerAdUnit {
 public:
  std::string key;
  std::string androidAdId;
  std::string iosAdId;
  BannerPosition position = BannerPosition::Bottom;

  // Lets a derived unit be deleted through a base pointer.
  virtual ~BannerAdUnit() = default;
  // Gives the Android id; iosAdId is carried as data and not consulted here.
  const std::string& AdId() const { return androidAdId; }

 protected:
  BannerAdUnit() = default;
  explicit BannerAdUnit(std::string key_) : key(std::move(key_)) {}
  BannerAdUnit(const BannerAdUnit&) = default;
  BannerAdUnit& operator=(const BannerAdUnit&) = default;
};

class AdmobBannerUnit : public BannerAdUnit {
 public:
  // ConvertAdSize turns this default into the SDK's SmartBanner.
  BannerSize size = BannerSize::Smart;

  AdmobBannerUnit() = default;
  explicit AdmobBannerUnit(std::string key_) : BannerAdUnit(std::move(key_)) {}
};

// Adds no data; the separate type keeps Facebook units from being mixed with AdMob ones in typed
// lists.
class FBBannerAdUnit : public BannerAdUnit {
 public:
  FBBannerAdUnit() = default;
  explicit FBBannerAdUnit(std::string key_) : BannerAdUnit(std::move(key_)) {}
};

// Follows the same protected copy rule as BannerAdUnit, for the same reason.
class InterstitialAdUnit {
 public:
  std::string key;
  std::string androidAdId;
  std::string iosAdId;

  virtual ~InterstitialAdUnit() = default;
  const std::string& AdId() const { return androidAdId; }

 protected:
  InterstitialAdUnit() = default;
  explicit InterstitialAdUnit(std::string key_) : key(std::move(key_)) {}
  InterstitialAdUnit(const InterstitialAdUnit&) = default;
  InterstitialAdUnit& operator=(const InterstitialAdUnit&) = default;
};

// Adds no data, but serves as the template argument that ties the AdMob interstitial manager to
// its loader.
class AdmobInterstitialAdUnit : public InterstitialAdUnit {
 public:
  AdmobInterstitialAdUnit() = default;
  explicit AdmobInterstitialAdUnit(std::string key_) : InterstitialAdUnit(std::move(key_)) {}
};

class FbInterstitialUnit : public InterstitialAdUnit {
 public:
  FbInterstitialUnit() = default;
  explicit FbInterstitialUnit(std::string key_) : InterstitialAdUnit(std::move(key_)) {}
};

// Stands alone with no base class, so it is freely constructed and copied.
class FBNativeAdUnit {
 public:
  std::string key;
  std::string androidPlacementId;
  std::string iosPlacementId;
  bool preload = true;
  float minSecondsToReload = 30.0f;

  FBNativeAdUnit() = default;
  explicit FBNativeAdUnit(std::string key_) : key(std::move(key_)) {}
  const std::string& PlacementId() const { return androidPlacementId; }
};

// Has no key, because AdConfig holds a single rewarded unit and not a list to search.
class FBRewardedUnit {
 public:
  std::string androidAdId;
  std::string iosAdId;

  const std::string& AdId() const { return androidAdId; }
};

class AdConfig {
 public:
  static constexpr int32_t DATA_VERSION = 7;

  // The default differs from DATA_VERSION, so a document that leaves Version out reads
  // successfully but is not supported.
  int32_t Version = 0;
  std::string AdmobIOSRewarded;
  // Leaving this empty keeps the AdMob rewarded manager from subscribing or requesting.
  std::string AdmobAndroidRewarded;
  std::vector<AdmobInterstitialAdUnit> admobInterstitials;
  std::vector<AdmobBannerUnit> AdmobBannerUnits;
  std::string LudoAdIdIOS;
  std::string LudoAdIOSVideoPlacementId = "video";
  std::string LudoAdIOSRewardedPlacementId = "rewardedVideo";
  std::string LudoAdIdAndroid;
  std::string LudoAdAndroidVideoPlacementId = "video";
  std::string LudoAdAndroidRewardedPlacementId = "rewardedVideo";
  std::string VungleAndroidAppId;
  std::string VungleAndroidDefaultPlacementId;
  std::string VungleIOSAppId;
  std::string VungleIOSDefaultPlacementId;
  FBRewardedUnit fbRewarded;
  std::vector<FbInterstitialUnit> fbInterstitials;
  std::vector<FBBannerAdUnit> fbBanners;
  std::vector<FBNativeAdUnit> fbNativeAds;
  std::vector<ProviderID> InterstitialIOS;
  std::vector<ProviderID> RewardIOS;
  std::vector<ProviderID> BannerIOS;
  std::vector<ProviderID> InterstitialAndroid;
  std::vector<ProviderID> RewardAndroid;
  std::vector<ProviderID> BannerAndroid;
  // The defaults from here on apply to a document that omits the member, so changing one changes
  // behaviour for such documents.
  float RequestTimeOut = 180.0f;
  float AdExpiration = 3000.0f;
  bool IsTimeLimited = false;
  float DelayInterstitialFromStartApp = 100.0f;
  float DelayInterstitialFromFristOpen = 100.0f;
  float BetweenInterstitialLimited = 0.0f;
  bool RequiredInternetConnection = false;
  ProfileMode interstitialProfileMode = ProfileMode::Priority;
  ProfileMode bannerProfileMode = ProfileMode::Priority;
  ProfileMode rewardedProfileMode = ProfileMode::Priority;
  bool IsSkipInterstitial = false;
  int32_t SkipInterstitialStep = 0;

  // Needs an exact match: with DATA_VERSION at 7, both 6 and 8 are refused.
  bool IsSupported() const { return Version == DATA_VERSION; }
  const std::string& AdmobRewarded() const { return AdmobAndroidRewarded; }
};

// Reads a configuration document (a JSON object whose members are AdConfig
// fields by name; absent members keep their defaults). Returns null when the
// text is not such a document; never throws.
std::shared_ptr<AdConfig> ReadAdConfigJson(std::string_view text);
// The document form of a configuration (every member written).
std::string WriteAdConfigJson(const AdConfig& config);

// Which provider can serve which ad type.
class ProvidersConfig {
 public:
  // Rows are providers and columns are ad types, in the order noted beside them. For example,
  // supported[1][1] is false, as FbAd has no rewarded video, and supported[3][2] is true, as
  // Vungle has banners. The order has to stay in step with the enum values used as indexes. If the
  // outer size grows without a new row, the added row is all false.
  static constexpr std::array<std::array<bool, 3>, 5> supported = {{
      // Interstitial, Rewarded, Banner
      {true, true, true},    // Admob
      {true, false, true},   // FbAd
      {true, false, false},  // LudoAd
      {true, false, true},   // Vungle
      {true, false, false},  // ChartBoost
  }};

  static bool IsSupport(ProviderID id, AdType type);
};

}  // namespace zor::ad
