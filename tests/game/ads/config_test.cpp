// The configuration records, the settings asset and the remote document reader.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/Content.h"
#include "game/ads/core/AdConfig.h"
#include "game/ads/core/AdsMasterSetting.h"
#include "platform/admob_sdk/Ads.h"
#include "platform/admob_sdk/SimulatedNetwork.h"

namespace zor::ad {
namespace {

// The members that matter for AdMob, as a remote document carries them.
constexpr const char* kExample = R"({
  "Version": 7,
  "AdmobAndroidRewarded": "rewarded-unit",
  "admobInterstitials": [ { "key": "default", "androidAdId": "interstitial-unit" } ],
  "AdmobBannerUnits": [ { "key": "banner", "androidAdId": "banner-unit", "position": 1, "size": 4 } ],
  "InterstitialAndroid": [0],
  "RewardAndroid": [0],
  "BannerAndroid": [0]
})";

// These values also stand in for members a remote document leaves out, because the reader starts
// from a new record. Changing a default therefore changes the meaning of documents already in use.
TEST(AdsConfig, DefaultsOfANewRecord) {
  AdConfig c;
  EXPECT_EQ(c.Version, 0);
  EXPECT_FALSE(c.IsSupported());
  EXPECT_EQ(c.LudoAdIOSVideoPlacementId, "video");
  EXPECT_EQ(c.LudoAdAndroidRewardedPlacementId, "rewardedVideo");
  EXPECT_FLOAT_EQ(c.RequestTimeOut, 180);
  EXPECT_FLOAT_EQ(c.AdExpiration, 3000);
  EXPECT_FLOAT_EQ(c.DelayInterstitialFromStartApp, 100);
  EXPECT_FLOAT_EQ(c.DelayInterstitialFromFristOpen, 100);
  EXPECT_FLOAT_EQ(c.BetweenInterstitialLimited, 0);
  EXPECT_TRUE(c.InterstitialAndroid.empty());
  AdmobBannerUnit b("k");
  EXPECT_EQ(b.key, "k");
  EXPECT_EQ(b.position, BannerPosition::Bottom);
  EXPECT_EQ(b.size, BannerSize::Smart);
  FBNativeAdUnit n;
  EXPECT_TRUE(n.preload);
  EXPECT_FLOAT_EQ(n.minSecondsToReload, 30);
}

// A missing member is not an error: it keeps the value of a new record, so RequestTimeOut comes
// back as 180. Position 1 and size 4 read as Bottom and Smart, which are also the defaults; the
// round trip below uses values that differ from them.
TEST(AdsConfig, ReadsTheExampleDocumentAndKeepsDefaultsForAbsentMembers) {
  auto c = ReadAdConfigJson(kExample);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->IsSupported());
  EXPECT_EQ(c->AdmobRewarded(), "rewarded-unit");
  ASSERT_EQ(c->admobInterstitials.size(), 1u);
  EXPECT_EQ(c->admobInterstitials[0].key, "default");
  // AdId() answers with the Android id here, as the example carries no iOS id and iosAdId stays
  // empty.
  EXPECT_EQ(c->admobInterstitials[0].AdId(), "interstitial-unit");
  EXPECT_EQ(c->admobInterstitials[0].iosAdId, "");
  ASSERT_EQ(c->AdmobBannerUnits.size(), 1u);
  EXPECT_EQ(c->AdmobBannerUnits[0].position, BannerPosition::Bottom);
  EXPECT_EQ(c->AdmobBannerUnits[0].size, BannerSize::Smart);
  EXPECT_EQ(c->InterstitialAndroid, std::vector<ProviderID>{ProviderID::Admob});
  EXPECT_EQ(c->BannerAndroid, std::vector<ProviderID>{ProviderID::Admob});
  // Absent members.
  EXPECT_FLOAT_EQ(c->RequestTimeOut, 180);
  EXPECT_FALSE(c->IsTimeLimited);
  EXPECT_EQ(c->LudoAdAndroidVideoPlacementId, "video");
  EXPECT_EQ(c->interstitialProfileMode, ProfileMode::Priority);
}

// One bad value, even inside a nested unit, rejects the whole document, so a caller gets either a
// complete record or nothing. Numbers must fit their member: 7.5 has a fraction, 4294967296 is
// 2^32 and too big for a 32-bit integer, and 1e300 is beyond the largest float of about 3.4e38. A
// null counts as a wrong type and not as an absent member, and a trailing comma is a syntax error.
TEST(AdsConfig, RejectsWhatIsNotTheDocumentFormat) {
  const char* bad[] = {
      "",
      "not json",
      "[1, 2]",
      "7",
      R"({"Version": "7"})",
      R"({"Version": 7.5})",
      R"({"Version": 4294967296})",
      R"({"IsTimeLimited": 1})",
      R"({"RequestTimeOut": "180"})",
      R"({"RequestTimeOut": 1e300})",
      R"({"InterstitialAndroid": 0})",
      R"({"InterstitialAndroid": [0, "1"]})",
      R"({"admobInterstitials": [ "default" ]})",
      R"({"AdmobBannerUnits": [ { "key": 5 } ]})",
      R"({"fbRewarded": []})",
      R"({"Version": 7,})",
      R"({"Version": null})",
  };
  for (const char* text : bad) EXPECT_FALSE(ReadAdConfigJson(text)) << text;
}

// An integer member takes 7.0 because nothing is lost, and a float member takes the integer 5.
// Enum members are not checked against their names: 9, 17 and -2 are kept as they are, so code
// that uses them must cope with values outside the enum. A member with an unknown name is skipped,
// whatever its value.
TEST(AdsConfig, AcceptsNumbersWhereTheyFitAndUnknownEnumValues) {
  auto c = ReadAdConfigJson(
      R"({"Version": 7.0, "RequestTimeOut": 5, "AdExpiration": 2.5, "interstitialProfileMode": 9,
          "AdmobBannerUnits": [ {"size": 17, "position": -2} ], "BannerAndroid": [9, 0], "Unknown": {"x": 1}})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Version, 7);
  EXPECT_FLOAT_EQ(c->RequestTimeOut, 5);
  EXPECT_FLOAT_EQ(c->AdExpiration, 2.5);
  EXPECT_EQ(static_cast<int>(c->interstitialProfileMode), 9);
  EXPECT_EQ(static_cast<int>(c->AdmobBannerUnits[0].size), 17);
  EXPECT_EQ(static_cast<int>(c->AdmobBannerUnits[0].position), -2);
  // The unknown provider 9 is neither dropped nor moved, so the order of the list survives.
  EXPECT_EQ(c->BannerAndroid,
            (std::vector<ProviderID>{static_cast<ProviderID>(9), ProviderID::Admob}));
}

// The banner and native members are set away from their defaults (TopRight, Leaderboard, preload
// off, 12 seconds instead of 30), so a value lost on the way would come back as something else.
TEST(AdsConfig, WrittenDocumentReadsBackTheSame) {
  AdConfig c;
  c.Version = 7;
  c.AdmobAndroidRewarded = "r";
  AdmobBannerUnit b("top");
  b.androidAdId = "b";
  b.position = BannerPosition::TopRight;
  b.size = BannerSize::Leaderboard;
  c.AdmobBannerUnits.push_back(b);
  FBNativeAdUnit n("native");
  n.preload = false;
  n.minSecondsToReload = 12;
  c.fbNativeAds.push_back(n);
  c.fbRewarded.androidAdId = "fb";
  c.RewardAndroid = {ProviderID::FbAd, ProviderID::Admob};
  c.IsSkipInterstitial = true;
  c.SkipInterstitialStep = 3;
  c.bannerProfileMode = ProfileMode::Random;
  auto back = ReadAdConfigJson(WriteAdConfigJson(c));
  ASSERT_TRUE(back);
  // Comparing the two texts covers every member the writer puts out without an equality operator
  // for the record. A member the writer left out would be missing from both texts and go
  // unnoticed, which is why a few fields are also checked directly.
  EXPECT_EQ(WriteAdConfigJson(*back), WriteAdConfigJson(c));
  EXPECT_EQ(back->AdmobBannerUnits[0].size, BannerSize::Leaderboard);
  EXPECT_FALSE(back->fbNativeAds[0].preload);
  EXPECT_EQ(back->fbRewarded.AdId(), "fb");
}

// The answer depends on the pair of provider and ad type. Of the five providers listed, Admob
// alone supports rewarded ads.
TEST(AdsConfig, ProviderSupportTable) {
  struct Row {
    ProviderID id;
    bool interstitial, rewarded, banner;
  };
  for (Row r :
       {Row{ProviderID::Admob, true, true, true}, Row{ProviderID::FbAd, true, false, true},
        Row{ProviderID::LudoAd, true, false, false}, Row{ProviderID::Vungle, true, false, true},
        Row{ProviderID::ChartBoost, true, false, false}}) {
    EXPECT_EQ(ProvidersConfig::IsSupport(r.id, AdType::Interstitial), r.interstitial);
    EXPECT_EQ(ProvidersConfig::IsSupport(r.id, AdType::Rewarded), r.rewarded);
    EXPECT_EQ(ProvidersConfig::IsSupport(r.id, AdType::Banner), r.banner);
  }
  // The reader lets unknown provider numbers through, so the lookup must answer false for values
  // outside the table, here 5 and -1, and for an ad type of 3.
  EXPECT_FALSE(ProvidersConfig::IsSupport(static_cast<ProviderID>(5), AdType::Interstitial));
  EXPECT_FALSE(ProvidersConfig::IsSupport(static_cast<ProviderID>(-1), AdType::Banner));
  EXPECT_FALSE(ProvidersConfig::IsSupport(ProviderID::Admob, static_cast<AdType>(3)));
}

// IsVungleActived is a pair of overloads: with an argument it writes _isVungleActived, without one
// it reads it. TestMode has no value set here; it turns true once LudoAdDebug is on.
TEST(AdsConfig, SettingsPropertiesStoreTheirFields) {
  AdsMasterSetting s;
  EXPECT_FALSE(s.TestMode());
  s.IsVungleActived(true);
  EXPECT_TRUE(s._isVungleActived);
  EXPECT_TRUE(s.IsVungleActived());
  s.LudoAdDebug = true;
  EXPECT_TRUE(s.TestMode());
}

// The shipped settings: interstitials only through the limits, the network's
// test units, remote configuration off with an address set.
TEST(AdsConfig, ShippedSettingsAreFair) {
  std::string error;
  auto s = LoadAdsMasterSetting("settings/AdsMasterSetting.json", error);
  ASSERT_TRUE(s) << error;
  const AdConfig& c = s->localConfig;
  EXPECT_TRUE(c.IsSupported());
  // The tests' own makeSettings turns the limits off and sets both delays to 0, so the limits that
  // players get are checked only here.
  EXPECT_TRUE(c.IsTimeLimited);
  EXPECT_GT(c.DelayInterstitialFromStartApp, 0);
  EXPECT_GE(c.DelayInterstitialFromFristOpen, c.DelayInterstitialFromStartApp);
  EXPECT_GT(c.BetweenInterstitialLimited, 0);
  EXPECT_FALSE(s->ActiveRemoteConfig);
  EXPECT_FALSE(s->RemoteConfigUrl.empty());
  EXPECT_FALSE(s->AdMobDebug);
  ASSERT_EQ(c.admobInterstitials.size(), 1u);
  // The ids are compared with the constants of the SDK header, so putting other unit ids into the
  // shipped file makes this test fail.
  EXPECT_EQ(c.admobInterstitials[0].androidAdId, platform::admob::kTestInterstitialUnitId);
  ASSERT_EQ(c.AdmobBannerUnits.size(), 1u);
  EXPECT_EQ(c.AdmobBannerUnits[0].androidAdId, platform::admob::kTestBannerUnitId);
  EXPECT_EQ(c.AdmobAndroidRewarded, platform::admob::kTestRewardedUnitId);

  // The second settings file must load with the same reader. Keys are gathered interstitials first
  // and banners second, each in file order, so reordering the units changes the result.
  auto panel = LoadAdsMasterSetting("settings/AdsMasterSetting.test.json", error);
  ASSERT_TRUE(panel) << error;
  std::vector<std::string> keys;
  for (auto& u : panel->localConfig.admobInterstitials) keys.push_back(u.key);
  for (auto& u : panel->localConfig.AdmobBannerUnits) keys.push_back(u.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"default", "ad1", "ad2", "default", "top banner",
                                            "bottom banner"}));

  // The simulated network has its own settings file, found through the content path. Manual mode
  // must be off there: with it on, as in AdsRun, a load waits until someone calls completeLoad or
  // completeLoads.
  std::ifstream in(engine::contentPath(platform::admob::SimulatedNetwork::kSettingsPath));
  std::stringstream text;
  text << in.rdbuf();
  platform::admob::NetworkSettings n;
  ASSERT_TRUE(platform::admob::readNetworkSettings(text.str(), n, error)) << error;
  EXPECT_FALSE(n.manual);
}

// On failure the result is empty and the reason goes into the error string. All three calls share
// that string, and each check looks for a word from its own input.
TEST(AdsConfig, SettingsFileErrorsNameTheProblem) {
  std::string error;
  EXPECT_FALSE(ReadAdsMasterSettingJson(R"({"AdMobDebug": "yes"})", error));
  EXPECT_NE(error.find("AdMobDebug"), std::string::npos);
  // The bad value sits in Version, one level down; the message has to name at least the outer
  // member that holds it.
  EXPECT_FALSE(ReadAdsMasterSettingJson(R"({"localConfig": {"Version": "x"}})", error));
  EXPECT_NE(error.find("localConfig"), std::string::npos);
  EXPECT_FALSE(LoadAdsMasterSetting("settings/none-such.json", error));
  EXPECT_NE(error.find("none-such"), std::string::npos);
}

}  // namespace
}  // namespace zor::ad
