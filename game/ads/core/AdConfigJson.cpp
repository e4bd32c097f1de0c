// Reading and writing AdConfig documents. All JSON handling of the package
// lives here and in AdsMasterSetting.cpp (the parser is heavy to compile).
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/ads/core/AdConfig.h"
#include "game/ads/core/AdConfigJsonDetail.h"

namespace zor::ad {

namespace {

using nlohmann::json;

// Each reader leaves `out` alone when the member is absent and fails when it
// is present with another type.
bool readValue(const json& v, bool& out) {
  // Only JSON true and false pass here; a number such as 1 or a quoted word makes the read fail.
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

// Accepts a whole number however the parser stored it: unsigned, signed or floating point. Values
// outside -2147483648 to 2147483647 are refused instead of wrapped, and `out` is written only on
// success.
bool readValue(const json& v, int32_t& out) {
  // The unsigned case has to come first, because is_number_integer is also true for unsigned
  // values. Read as int64_t, 18446744073709551615 would turn into -1 and pass the signed range
  // check.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
      return false;
    out = static_cast<int32_t>(i);
    return true;
  }
  if (v.is_number_float()) {
    // 7.0 is the integer 7; 7.5 is not an integer.
    double d = v.get<double>();
    // The negated form also refuses NaN, for which both comparisons are false. The range must hold
    // before the cast below, since casting a double that does not fit int32_t is undefined.
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()))
      return false;
    if (std::trunc(d) != d) return false;
    out = static_cast<int32_t>(d);
    return true;
  }
  return false;
}

// Takes integers as well as fractions, so 30 and 30.0 both give 30.0f. A value such as 1e39 fits a
// double but not a float and is refused before the cast.
bool readValue(const json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

bool readValue(const json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get_ref<const std::string&>();
  return true;
}

// Enums are stored as integers, so this goes through the int32_t reader and follows its rules: 2
// and 2.0 are accepted, 2.5 and a quoted name are not.
template <class E>
requires std::is_enum_v<E>
bool readValue(const json& v, E& out) {
  int32_t i = 0;
  if (!readValue(v, i)) return false;
  out = static_cast<E>(i);  // unknown values are kept; their users fall back
  return true;
}

// Declared ahead for the templates below. They find these overloads by ordinary lookup at the
// point of definition, as argument-dependent lookup does not reach into an unnamed namespace.
bool readValue(const json& v, BannerAdUnit& u);
bool readValue(const json& v, InterstitialAdUnit& u);
bool readValue(const json& v, FBNativeAdUnit& u);
bool readValue(const json& v, FBRewardedUnit& u);
bool readValue(const json& v, AdmobBannerUnit& u);

// Builds the list aside and moves it in at the end, so one bad element leaves `out` as it was. A
// list that is present replaces the old one completely: [] empties it, and nothing is merged.
template <class T>
bool readValue(const json& v, std::vector<T>& out) {
  if (!v.is_array()) return false;
  std::vector<T> items;
  items.reserve(v.size());
  for (const json& element : v) {
    // A fresh item per element, so members missing from one element keep the type's defaults and
    // never carry over from the element before.
    T item{};
    if (!readValue(element, item)) return false;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

// Returns false only for a member that is present but unreadable. A JSON null counts as present
// and fails, since no reader accepts it. Names are matched with case.
template <class T>
bool member(const json& object, const char* name, T& out) {
  auto it = object.find(name);
  if (it == object.end()) return true;
  return readValue(*it, out);
}

// Also serves list elements derived from BannerAdUnit that have no reader of their own, since the
// reference binds to their base part.
bool readValue(const json& v, BannerAdUnit& u) {
  return v.is_object() && member(v, "key", u.key) && member(v, "androidAdId", u.androidAdId) &&
         member(v, "iosAdId", u.iosAdId) && member(v, "position", u.position);
}

// The base reader runs first and also checks that the value is an object; `size` is the only
// member added here.
bool readValue(const json& v, AdmobBannerUnit& u) {
  return readValue(v, static_cast<BannerAdUnit&>(u)) && member(v, "size", u.size);
}

bool readValue(const json& v, InterstitialAdUnit& u) {
  return v.is_object() && member(v, "key", u.key) && member(v, "androidAdId", u.androidAdId) &&
         member(v, "iosAdId", u.iosAdId);
}

bool readValue(const json& v, FBNativeAdUnit& u) {
  return v.is_object() && member(v, "key", u.key) &&
         member(v, "androidPlacementId", u.androidPlacementId) &&
         member(v, "iosPlacementId", u.iosPlacementId) && member(v, "preload", u.preload) &&
         member(v, "minSecondsToReload", u.minSecondsToReload);
}

bool readValue(const json& v, FBRewardedUnit& u) {
  return v.is_object() && member(v, "androidAdId", u.androidAdId) &&
         member(v, "iosAdId", u.iosAdId);
}

// Reads members in this order and stops at the first one that fails, so `c` may then hold a mix of
// new and old values. Members with unknown names are ignored. A new field needs an entry both here
// and in AdConfigToJsonValue, under the same spelling, to survive a write and read.
bool readConfig(const json& v, AdConfig& c) {
  return v.is_object() && member(v, "Version", c.Version) &&
         member(v, "AdmobIOSRewarded", c.AdmobIOSRewarded) &&
         member(v, "AdmobAndroidRewarded", c.AdmobAndroidRewarded) &&
         member(v, "admobInterstitials", c.admobInterstitials) &&
         member(v, "AdmobBannerUnits", c.AdmobBannerUnits) &&
         member(v, "LudoAdIdIOS", c.LudoAdIdIOS) &&
         member(v, "LudoAdIOSVideoPlacementId", c.LudoAdIOSVideoPlacementId) &&
         member(v, "LudoAdIOSRewardedPlacementId", c.LudoAdIOSRewardedPlacementId) &&
         member(v, "LudoAdIdAndroid", c.LudoAdIdAndroid) &&
         member(v, "LudoAdAndroidVideoPlacementId", c.LudoAdAndroidVideoPlacementId) &&
         member(v, "LudoAdAndroidRewardedPlacementId", c.LudoAdAndroidRewardedPlacementId) &&
         member(v, "VungleAndroidAppId", c.VungleAndroidAppId) &&
         member(v, "VungleAndroidDefaultPlacementId", c.VungleAndroidDefaultPlacementId) &&
         member(v, "VungleIOSAppId", c.VungleIOSAppId) &&
         member(v, "VungleIOSDefaultPlacementId", c.VungleIOSDefaultPlacementId) &&
         member(v, "fbRewarded", c.fbRewarded) && member(v, "fbInterstitials", c.fbInterstitials) &&
         member(v, "fbBanners", c.fbBanners) && member(v, "fbNativeAds", c.fbNativeAds) &&
         member(v, "InterstitialIOS", c.InterstitialIOS) && member(v, "RewardIOS", c.RewardIOS) &&
         member(v, "BannerIOS", c.BannerIOS) &&
         member(v, "InterstitialAndroid", c.InterstitialAndroid) &&
         member(v, "RewardAndroid", c.RewardAndroid) &&
         member(v, "BannerAndroid", c.BannerAndroid) &&
         member(v, "RequestTimeOut", c.RequestTimeOut) &&
         member(v, "AdExpiration", c.AdExpiration) && member(v, "IsTimeLimited", c.IsTimeLimited) &&
         member(v, "DelayInterstitialFromStartApp", c.DelayInterstitialFromStartApp) &&
         member(v, "DelayInterstitialFromFristOpen", c.DelayInterstitialFromFristOpen) &&
         member(v, "BetweenInterstitialLimited", c.BetweenInterstitialLimited) &&
         member(v, "RequiredInternetConnection", c.RequiredInternetConnection) &&
         member(v, "interstitialProfileMode", c.interstitialProfileMode) &&
         member(v, "bannerProfileMode", c.bannerProfileMode) &&
         member(v, "rewardedProfileMode", c.rewardedProfileMode) &&
         member(v, "IsSkipInterstitial", c.IsSkipInterstitial) &&
         member(v, "SkipInterstitialStep", c.SkipInterstitialStep);
}

// Writes the integer the enum reader takes back, so ProfileMode::Random becomes 2. The two generic
// versions exclude each other by their constraints, which keeps calls with an enum unambiguous.
template <class E>
requires std::is_enum_v<E> json toJson(E e) {
  return static_cast<int32_t>(e);
}
template <class T>
requires(!std::is_enum_v<T>) json toJson(const T& v) {
  return v;
}
json toJson(const BannerAdUnit& u) {
  return {{"key", u.key},
          {"androidAdId", u.androidAdId},
          {"iosAdId", u.iosAdId},
          {"position", static_cast<int32_t>(u.position)}};
}
json toJson(const AdmobBannerUnit& u) {
  json j = toJson(static_cast<const BannerAdUnit&>(u));
  j["size"] = static_cast<int32_t>(u.size);
  return j;
}
// Derived units need their own overload: for them the generic template would be an exact match and
// win over the conversion to the base class.
json toJson(const FBBannerAdUnit& u) {
  return toJson(static_cast<const BannerAdUnit&>(u));
}
json toJson(const InterstitialAdUnit& u) {
  return {{"key", u.key}, {"androidAdId", u.androidAdId}, {"iosAdId", u.iosAdId}};
}
json toJson(const AdmobInterstitialAdUnit& u) {
  return toJson(static_cast<const InterstitialAdUnit&>(u));
}
json toJson(const FbInterstitialUnit& u) {
  return toJson(static_cast<const InterstitialAdUnit&>(u));
}
json toJson(const FBNativeAdUnit& u) {
  return {{"key", u.key},
          {"androidPlacementId", u.androidPlacementId},
          {"iosPlacementId", u.iosPlacementId},
          {"preload", u.preload},
          {"minSecondsToReload", u.minSecondsToReload}};
}
json toJson(const FBRewardedUnit& u) {
  return {{"androidAdId", u.androidAdId}, {"iosAdId", u.iosAdId}};
}
template <class T>
json toJson(const std::vector<T>& list) {
  // Starting from an explicit array makes an empty list come out as []. A default json value would
  // be written as null, which the vector reader refuses.
  json a = json::array();
  for (const T& item : list) a.push_back(toJson(item));
  return a;
}

}  // namespace

// After a false result `config` may be partly overwritten, so a caller that needs all or nothing
// should read into a spare object, as ReadAdConfigJson does.
bool detail::ReadAdConfigValue(const nlohmann::json& value, AdConfig& config) {
  return readConfig(value, config);
}

// Null stands both for text that is not JSON and for a document with a wrongly typed member. The
// text {} is valid and gives a configuration of defaults.
std::shared_ptr<AdConfig> ReadAdConfigJson(std::string_view text) {
  json document = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // With exceptions turned off, the parser reports a syntax error as a discarded value, so this
  // has to be checked before reading.
  if (document.is_discarded()) return nullptr;
  auto config = std::make_shared<AdConfig>();
  if (!readConfig(document, *config)) return nullptr;
  return config;
}

nlohmann::json detail::AdConfigToJsonValue(const AdConfig& c) {
  json j = json::object();
// The member name doubles as the JSON key through #name, so renaming a field changes the stored
// format and must be matched in readConfig.
#define ZOR_FIELD(name) j[#name] = toJson(c.name)
  ZOR_FIELD(Version);
  ZOR_FIELD(AdmobIOSRewarded);
  ZOR_FIELD(AdmobAndroidRewarded);
  ZOR_FIELD(admobInterstitials);
  ZOR_FIELD(AdmobBannerUnits);
  ZOR_FIELD(LudoAdIdIOS);
  ZOR_FIELD(LudoAdIOSVideoPlacementId);
  ZOR_FIELD(LudoAdIOSRewardedPlacementId);
  ZOR_FIELD(LudoAdIdAndroid);
  ZOR_FIELD(LudoAdAndroidVideoPlacementId);
  ZOR_FIELD(LudoAdAndroidRewardedPlacementId);
  ZOR_FIELD(VungleAndroidAppId);
  ZOR_FIELD(VungleAndroidDefaultPlacementId);
  ZOR_FIELD(VungleIOSAppId);
  ZOR_FIELD(VungleIOSDefaultPlacementId);
  ZOR_FIELD(fbRewarded);
  ZOR_FIELD(fbInterstitials);
  ZOR_FIELD(fbBanners);
  ZOR_FIELD(fbNativeAds);
  ZOR_FIELD(InterstitialIOS);
  ZOR_FIELD(RewardIOS);
  ZOR_FIELD(BannerIOS);
  ZOR_FIELD(InterstitialAndroid);
  ZOR_FIELD(RewardAndroid);
  ZOR_FIELD(BannerAndroid);
  ZOR_FIELD(RequestTimeOut);
  ZOR_FIELD(AdExpiration);
  ZOR_FIELD(IsTimeLimited);
  ZOR_FIELD(DelayInterstitialFromStartApp);
  ZOR_FIELD(DelayInterstitialFromFristOpen);
  ZOR_FIELD(BetweenInterstitialLimited);
  ZOR_FIELD(RequiredInternetConnection);
  ZOR_FIELD(interstitialProfileMode);
  ZOR_FIELD(bannerProfileMode);
  ZOR_FIELD(rewardedProfileMode);
  ZOR_FIELD(IsSkipInterstitial);
  ZOR_FIELD(SkipInterstitialStep);
#undef ZOR_FIELD
  return j;
}

// Gives compact text without line breaks. The strings must be valid UTF-8, because dump throws on
// others.
std::string WriteAdConfigJson(const AdConfig& config) {
  return detail::AdConfigToJsonValue(config).dump();
}

// Looks up a table with a row per provider and a column per ad type, so LudoAd with Rewarded reads
// supported[2][1]. Configurations keep unknown enum values, so both indices are checked and
// anything outside the table counts as unsupported.
bool ProvidersConfig::IsSupport(ProviderID id, AdType type) {
  auto i = static_cast<int32_t>(id);
  auto t = static_cast<int32_t>(type);
  if (i < 0 || i >= static_cast<int32_t>(supported.size()) || t < 0 || t >= 3) return false;
  return supported[static_cast<size_t>(i)][static_cast<size_t>(t)];
}

}  // namespace zor::ad
