// Reading a remote configuration document of about 20 KB.
#include <benchmark/benchmark.h>

#include <string>

#include "game/ads/core/AdConfig.h"

namespace {

// Adds one interstitial and one banner at a time until the written JSON reaches targetBytes, so
// the result is at least that long and exceeds it by less than one such pair. The whole config is
// written again for each size test, which is fine only because this runs before the timing starts.
std::string document(size_t targetBytes) {
  zor::ad::AdConfig c;
  c.Version = 7;
  c.AdmobAndroidRewarded = "sim-test-rewarded";
  c.InterstitialAndroid = {zor::ad::ProviderID::Admob, zor::ad::ProviderID::Vungle};
  c.RewardAndroid = {zor::ad::ProviderID::Admob};
  c.BannerAndroid = {zor::ad::ProviderID::Admob, zor::ad::ProviderID::FbAd};
  c.IsTimeLimited = true;
  for (int i = 0; zor::ad::WriteAdConfigJson(c).size() < targetBytes; ++i) {
    std::string n = std::to_string(i);
    zor::ad::AdmobInterstitialAdUnit u("interstitial-" + n);
    u.androidAdId = "sim-test-interstitial-" + n;
    c.admobInterstitials.push_back(u);
    zor::ad::AdmobBannerUnit b("banner-" + n);
    b.androidAdId = "sim-test-banner-" + n;
    // Cycles through the values 0 to 6, so unit 9 gets 2.
    b.position = static_cast<zor::ad::BannerPosition>(i % 7);
    c.AdmobBannerUnits.push_back(b);
  }
  return zor::ad::WriteAdConfigJson(c);
}

void BM_ReadRemoteConfig20KB(benchmark::State& state) {
  const std::string text = document(20 * 1024);
  for (auto _ : state) {
    auto config = zor::ad::ReadAdConfigJson(text);
    benchmark::DoNotOptimize(config);
    // The check is part of each timed pass, so a document that fails to read is reported as an
    // error instead of as a fast time.
    if (!config || !config->IsSupported()) state.SkipWithError("document not read");
  }
  // Uses the real length of the text, not the 20480 asked for.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadRemoteConfig20KB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
