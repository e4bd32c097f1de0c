#pragma once
// The simulated ad network behind the SDK objects. Its behaviour comes from a
// settings file (content/settings/SimulatedAdNetwork.json): how often a
// request is filled, how long a load takes, how often it fails, how long a
// full-screen ad stays before its close button, and whether rewarded videos
// are watched to the end.
//
// It is an engine System: each frame (beginFrame, main thread) it finishes
// the loads that are due and raises the events of its ad objects. Headless,
// a full-screen ad closes by itself once its close button would appear;
// windowed, the player closes it (see AdOverlay). In manual mode nothing
// happens by itself and tests drive every step:
//
//   auto& net = rt.installService(std::make_unique<SimulatedNetwork>(NetworkSettings{.manual =
//   true})); net.completeLoads(true);   // every pending request is filled net.closeFullScreen();
//   // the ad on top is closed
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"
#include "platform/admob_sdk/Ads.h"
#include "engine/core/SystemOrder.h"

namespace platform::admob {

struct NetworkSettings {
  float fillRate = 1.0f;          // share of requests that get an ad, 0 .. 1
  float loadLatency = 1.0f;       // seconds from request to answer
  float failureRate = 0.0f;       // share of requests that fail with a network error
  float closeButtonDelay = 5.0f;  // seconds a full-screen ad stays before it can be closed
  bool rewardedWatchedToEnd = true;
  bool manual = false;  // no step happens by itself
  uint64_t seed = 0;    // 0: the runtime's random source seeds it
};

// Reads a settings document; false with `error` set when it is malformed.
bool readNetworkSettings(std::string_view text, NetworkSettings& out, std::string& error);

// One request as the network saw it.
struct RequestRecord {
  uint64_t adId = 0;
  AdKind kind = AdKind::Banner;
  std::string adUnitId;
  std::vector<std::string> testDevices;
  double time = 0.0;  // real seconds
};

struct FullScreenAd {
  uint64_t adId = 0;
  AdKind kind = AdKind::Interstitial;
  std::string adUnitId;
  double shownAt = 0.0;
  bool rewardGranted = false;
};

enum EventId : int {
  kEventLoaded,
  kEventFailedToLoad,
  kEventOpening,
  kEventStarted,
  kEventRewarded,
  kEventClosed,
  kEventLeavingApplication,
};

// State shared with the ad objects, which keep only a weak handle to it so
// that objects and the network may end in either order.
class NetworkCore {
 public:
  explicit NetworkCore(NetworkSettings settings);
  NetworkSettings settings;
  bool headless = true;

  uint64_t add(AdObject& ad);
  void remove(AdObject& ad);
  AdObject* find(uint64_t id) const;

  void requestLoad(AdObject& ad, const AdRequest& request);
  void cancelLoad(uint64_t adId);
  void showFullScreen(AdObject& ad);
  bool closeFullScreen(std::optional<bool> rewarded);
  void queue(uint64_t adId, int event, std::string message = {});
  size_t deliver();
  void step(double now);
  double now() const;

  struct PendingLoad {
    uint64_t adId;
    double due;
  };
  std::vector<PendingLoad> pendingLoads;
  std::vector<FullScreenAd> onScreen;
  std::vector<RequestRecord> requests;
  struct Queued {
    uint64_t adId;
    int event;
    std::string message;
  };
  std::deque<Queued> events;
  std::map<uint64_t, AdObject*> ads;
  std::unique_ptr<RewardedVideoAd> rewarded;
  std::mt19937_64 random;
  bool seeded = false;
  uint64_t nextId = 1;

  void finishLoad(uint64_t adId, std::optional<bool> filled);
};

class SimulatedNetwork final : public engine::System {
 public:
  static constexpr const char* kSettingsPath = "settings/SimulatedAdNetwork.json";

  // Settings from the content folder's file, or the defaults.
  SimulatedNetwork();
  explicit SimulatedNetwork(NetworkSettings settings);
  ~SimulatedNetwork() override;

  // The network of the current runtime (created on first use).
  static SimulatedNetwork& current();

  int order() const override { return engine::system_order::kAdNetwork; }
  void beginFrame() override;

  NetworkSettings& settings() { return core_->settings; }
  const std::shared_ptr<NetworkCore>& core() const { return core_; }
  RewardedVideoAd& rewardedVideo() { return *core_->rewarded; }

  // ---- driving it step by step ----
  size_t pendingLoadCount() const { return core_->pendingLoads.size(); }
  // Answers every pending request now: filled, or failed (no fill).
  size_t completeLoads(bool filled);
  // Answers the pending request of one ad object.
  bool completeLoad(uint64_t adId, bool filled);
  // Closes the full-screen ad on top, as its close button does. For a
  // rewarded video, `rewarded` says whether it was watched to the end
  // (default: the settings).
  bool closeFullScreen(std::optional<bool> rewarded = std::nullopt);
  // Raises every queued event now.
  size_t deliverEvents() { return core_->deliver(); }

  // ---- what is going on ----
  const std::vector<RequestRecord>& requests() const { return core_->requests; }
  const std::vector<FullScreenAd>& onScreen() const { return core_->onScreen; }
  // The full-screen ad on top, or none.
  const FullScreenAd* topFullScreen() const;
  // Whether the ad on top may be closed by the player now.
  bool closeButtonShown() const;
  std::vector<const BannerView*> banners() const;
  std::vector<const InterstitialAd*> interstitials() const;
  size_t liveObjectCount() const { return core_->ads.size(); }

  // The player tapped the ad itself (not its close button): the app is left.
  void clickFullScreen();
  void clickBanner(uint64_t adId);
  // The player closed a banner: it is hidden and reports closed.
  void closeBanner(uint64_t adId);

  // The drawing part lives in its own library; it registers how to install it.
  using OverlayInstaller = void (*)(engine::Runtime&);
  static void setOverlayInstaller(OverlayInstaller installer);

 private:
  std::shared_ptr<NetworkCore> core_;
  bool overlayChecked_ = false;
};

}  // namespace platform::admob
