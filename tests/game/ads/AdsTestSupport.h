#pragma once
// A headless runtime with the ad package on a manually driven simulated
// network, and helpers to move its clocks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/ads/admob/AdmobProvider.h"
#include "game/ads/core/AdProvider.h"
#include "game/ads/core/AdsMaster.h"
#include "game/ads/core/RemoteFileSync.h"
#include "game/ads/util/CLog.h"
#include "platform/admob_sdk/SimulatedNetwork.h"

namespace zor::ad {

// Reads the facade's private state.
struct AdsMasterTestAccess {
  static std::optional<float> savedTimeScale() { return AdsMaster::savedTimeScale; }
  static DateTime lastInterstitialTime() { return AdsMaster::LastInterstitialTime; }
  static int32_t skipInterstitialCount() { return AdsMaster::skipInterstitialCount; }
  static int32_t firstOpen() { return AdsMaster::_firstOpen; }
  static std::shared_ptr<AdConfig> remoteConfig() { return AdsMaster::remoteConfig; }
  static std::shared_ptr<BannerAdUnit> activedBannerUnit() { return AdsMaster::activedBannerUnit; }
  static engine::SequenceHandle showBannerSoonTask() { return AdsMaster::showBannerSoonTask; }
  static size_t providerCount() { return AdsMaster::Providers.size(); }
};

namespace test {

namespace sdk = platform::admob;

constexpr const char* kInterstitialId = "sim-interstitial-0";
constexpr const char* kBannerId = "sim-banner-0";
constexpr const char* kRewardedId = "sim-rewarded-0";

// Settings that allow AdMob for every ad type, with no limits.
inline std::shared_ptr<AdsMasterSetting> makeSettings() {
  auto s = std::make_shared<AdsMasterSetting>();
  AdConfig& c = s->localConfig;
  c.Version = 7;
  c.AdmobAndroidRewarded = kRewardedId;
  AdmobInterstitialAdUnit i("default");
  i.androidAdId = kInterstitialId;
  c.admobInterstitials.push_back(i);
  AdmobBannerUnit b("banner");
  b.androidAdId = kBannerId;
  c.AdmobBannerUnits.push_back(b);
  c.InterstitialAndroid = {ProviderID::Admob};
  c.RewardAndroid = {ProviderID::Admob};
  c.BannerAndroid = {ProviderID::Admob};
  c.IsTimeLimited = false;
  c.DelayInterstitialFromStartApp = 0;
  c.DelayInterstitialFromFristOpen = 0;
  return s;
}

inline std::string tempDir(const std::string& name) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("curbside-ads-" + name + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

// One run of the program: a runtime (its clock moves 20 ms a frame, and can
// jump), the preference store in `dataDir` and a manual network.
class AdsRun {
 public:
  explicit AdsRun(std::string dataDir = ":memory:",
                  sdk::NetworkSettings network = manualNetwork()) {
    AdsMaster::ResetStaticState();
    RemoteFileSync::ResetForTests();
    auto clock = std::make_unique<engine::ManualClock>(0.02);
    clock_ = clock.get();
    rt_ = std::make_unique<engine::Runtime>(
        engine::RuntimeOptions{
            .headless = true, .fixedFrameTime = 0.02, .dataDir = std::move(dataDir), .seed = 7},
        std::move(clock));
    net_ = &rt_->installService(std::make_unique<sdk::SimulatedNetwork>(network));
  }
  ~AdsRun() {
    rt_.reset();
    AdsMaster::ResetStaticState();
    RemoteFileSync::ResetForTests();
  }
  AdsRun(const AdsRun&) = delete;
  AdsRun& operator=(const AdsRun&) = delete;

  static sdk::NetworkSettings manualNetwork() {
    sdk::NetworkSettings n;
    n.manual = true;
    n.seed = 1;
    return n;
  }

  engine::Runtime& rt() { return *rt_; }
  sdk::SimulatedNetwork& net() { return *net_; }
  engine::ManualClock& clock() { return *clock_; }
  engine::PreferenceStore& prefs() { return rt_->service<engine::PreferenceStore>(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) rt_->frame();
  }
  // Runs frames until `seconds` more of real time have passed.
  void runFor(double seconds) {
    double end = rt_->realTime() + seconds - 1e-9;
    while (rt_->realTime() < end) rt_->frame();
  }
  // Moves every clock on by `seconds` at once, then runs one frame (scaled
  // time moves only by that frame's capped step).
  void jump(double seconds) {
    clock_->advance(seconds);
    rt_->frame();
  }

  // Initialises the package, lets the loaders send their first requests and
  // fills them all.
  void initReady(std::shared_ptr<AdsMasterSetting> settings) {
    AdsMaster::Initialize(std::move(settings));
    frames(1);
    net_->completeLoads(true);
  }

  size_t requestsOf(sdk::AdKind kind) const {
    size_t n = 0;
    for (const auto& r : net_->requests()) n += r.kind == kind ? 1 : 0;
    return n;
  }

  AdmobProvider* provider() const {
    return dynamic_cast<AdmobProvider*>(AdsMaster::FindActiveAdProvider(ProviderID::Admob));
  }

 private:
  std::unique_ptr<engine::Runtime> rt_;
  engine::ManualClock* clock_ = nullptr;
  sdk::SimulatedNetwork* net_ = nullptr;
};

// Records the results an interstitial request reports.
struct ResultLog {
  std::vector<ShowAdResult> results;
  InterstitialCallBack callback() {
    return [this](ShowAdResult r) { results.push_back(r); };
  }
};

}  // namespace test
}  // namespace zor::ad
