/*
 * Plays the ad server: it answers load requests after a delay, keeps the stack of full-screen ads
 * and hands queued events to the ad objects. The state sits in one shared core; the ad objects
 * call into it, and the system around it advances it once a frame or when a drive call asks.
 * Outcomes are first written to the objects' flags and queued, and handlers run only in the
 * delivery pass at the end, so they see settled state. Ads are held as raw pointers under an id,
 * and each object takes itself out when it is destroyed.
 */
#include "platform/admob_sdk/SimulatedNetwork.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace platform::admob {

namespace {
// The due time of a load in manual mode. It never passes the due test in step, so such a load
// stays pending even if manual is switched off later, until a drive call answers it.
constexpr double kNever = std::numeric_limits<double>::infinity();
}

bool readNetworkSettings(std::string_view text, NetworkSettings& out, std::string& error) {
  using nlohmann::json;
  // Parses without exceptions; malformed text, the empty string included, comes back as a
  // discarded value.
  json doc = json::parse(text.begin(), text.end(), nullptr, false, /*ignore_comments=*/true);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "expected a JSON object";
    return false;
  }
  // Works on a copy, so a bad value leaves out untouched. Keys that are absent keep the value out
  // came in with, and unknown keys are ignored.
  NetworkSettings s = out;
  auto number = [&](const char* name, float& field, float lo, float hi) {
    auto it = doc.find(name);
    if (it == doc.end()) return true;
    // Both limits are allowed: a fillRate of 0 or 1 passes, 1.5 is refused.
    if (!it->is_number() || it->get<double>() < lo || it->get<double>() > hi) {
      error = std::string(name) + ": expected a number from " + std::to_string(lo) + " to " +
              std::to_string(hi);
      return false;
    }
    field = it->get<float>();
    return true;
  };
  auto flag = [&](const char* name, bool& field) {
    auto it = doc.find(name);
    if (it == doc.end()) return true;
    if (!it->is_boolean()) {
      error = std::string(name) + ": expected true or false";
      return false;
    }
    field = it->get<bool>();
    return true;
  };
  if (!number("fillRate", s.fillRate, 0, 1) || !number("loadLatency", s.loadLatency, 0, 3600) ||
      !number("failureRate", s.failureRate, 0, 1) ||
      !number("closeButtonDelay", s.closeButtonDelay, 0, 3600) ||
      !flag("rewardedWatchedToEnd", s.rewardedWatchedToEnd) || !flag("manual", s.manual))
    return false;
  if (auto it = doc.find("seed"); it != doc.end()) {
    // A value written as 7 is accepted, while -7, 7.0 and "7" are refused.
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<int64_t>() >= 0)) {
      error = "seed: expected a whole number";
      return false;
    }
    s.seed = it->get<uint64_t>();
  }
  out = s;
  return true;
}

// ---------------------------------------------------------------- core

NetworkCore::NetworkCore(NetworkSettings s) : settings(s) {}

double NetworkCore::now() const {
  return engine::Runtime::exists() ? engine::Runtime::current().realTime() : 0.0;
}

uint64_t NetworkCore::add(AdObject& ad) {
  uint64_t id = nextId++;
  ads[id] = &ad;
  return id;
}

// Calling this twice for one ad does no harm: the second call finds nothing to erase. Queued
// events are left in place, and deliver drops them when the id is no longer found.
void NetworkCore::remove(AdObject& ad) {
  ads.erase(ad.id());
  cancelLoad(ad.id());
  onScreen.erase(std::remove_if(onScreen.begin(), onScreen.end(),
                                [&](const FullScreenAd& f) { return f.adId == ad.id(); }),
                 onScreen.end());
}

AdObject* NetworkCore::find(uint64_t id) const {
  auto it = ads.find(id);
  return it == ads.end() ? nullptr : it->second;
}

// Every request is recorded, even one that is replaced before its answer. With a latency of 1,
// requests at 10.0 and 10.5 leave two records but a single answer, due at 11.5.
void NetworkCore::requestLoad(AdObject& ad, const AdRequest& request) {
  requests.push_back({ad.id(), ad.kind(), ad.adUnitId(), request.testDevices(), now()});
  cancelLoad(ad.id());  // a new request replaces the one under way
  pendingLoads.push_back({ad.id(), settings.manual ? kNever : now() + settings.loadLatency});
}

void NetworkCore::cancelLoad(uint64_t adId) {
  pendingLoads.erase(std::remove_if(pendingLoads.begin(), pendingLoads.end(),
                                    [&](const PendingLoad& p) { return p.adId == adId; }),
                     pendingLoads.end());
}

// Settles one load. A given filled value decides the outcome outright; without one the settings
// and the random source decide. The pending entry goes first, so the load cannot be answered
// twice.
void NetworkCore::finishLoad(uint64_t adId, std::optional<bool> filled) {
  cancelLoad(adId);
  AdObject* ad = find(adId);
  if (!ad) return;
  std::string failure;
  if (filled) {
    if (!*filled) failure = "No fill";
  } else {
    // Seeded on the first random outcome and not again, so changing the seed setting after that
    // has no effect. A seed other than 0 repeats the same run of outcomes.
    if (!seeded) {
      random.seed(settings.seed != 0 ? settings.seed
                                     : (engine::Runtime::exists()
                                            ? engine::Runtime::current().random().generator()()
                                            : 1));
      seeded = true;
    }
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    // The fill rate applies only to requests that did not fail: with failureRate 0.2 and fillRate
    // 0.5, about 20% end in an error, 40% in no fill and 40% loaded. Draws lie in 0 to below 1, so
    // a failureRate of 0 never fails and a fillRate of 1 always fills.
    if (draw(random) < settings.failureRate)
      failure = "Network error";
    else if (draw(random) >= settings.fillRate)
      failure = "No fill";
  }
  if (failure.empty()) {
    ad->loaded_ = true;
    queue(adId, kEventLoaded);
  } else {
    ad->loaded_ = false;
    queue(adId, kEventFailedToLoad, failure);
  }
}

void NetworkCore::showFullScreen(AdObject& ad) {
  onScreen.push_back({ad.id(), ad.kind(), ad.adUnitId(), now(), false});
  queue(ad.id(), kEventOpening);
  if (ad.kind() == AdKind::RewardedVideo) queue(ad.id(), kEventStarted);
}

bool NetworkCore::closeFullScreen(std::optional<bool> rewardedEnd) {
  if (onScreen.empty()) return false;
  // Copied, because the pop below destroys the entry.
  FullScreenAd top = onScreen.back();
  onScreen.pop_back();
  AdObject* ad = find(top.adId);
  if (!ad) return true;
  if (auto* video = dynamic_cast<RewardedVideoAd*>(ad)) {
    // Cleared before the closed event is delivered, so a handler of that event can already load
    // the next video.
    video->showing_ = false;
    // A reward granted while the video was on screen is not given again. The reward is queued
    // ahead of the closed event, so handlers see them in that order.
    if (!top.rewardGranted && rewardedEnd.value_or(settings.rewardedWatchedToEnd))
      queue(top.adId, kEventRewarded);
  } else if (auto* interstitial = dynamic_cast<InterstitialAd*>(ad)) {
    interstitial->showing_ = false;
  }
  queue(top.adId, kEventClosed);
  return true;
}

void NetworkCore::queue(uint64_t adId, int event, std::string message) {
  events.push_back({adId, event, std::move(message)});
}

size_t NetworkCore::deliver() {
  // Only what is queued now; events queued by handlers wait for the next pass.
  size_t n = events.size();
  size_t delivered = 0;
  // The event is moved out and popped before its handler runs, since the handler may queue more or
  // start a delivery of its own. A nested delivery can drain the queue, hence the test for empty
  // beside the count.
  for (size_t i = 0; i < n && !events.empty(); ++i) {
    Queued e = std::move(events.front());
    events.pop_front();
    if (AdObject* ad = find(e.adId)) {
      ad->deliver(e.event, e.message);
      ++delivered;
    }
  }
  return delivered;
}

void NetworkCore::step(double t) {
  if (!settings.manual) {
    // The ids are gathered first because finishLoad erases from pendingLoads, which would upset a
    // loop over it.
    std::vector<uint64_t> due;
    for (const PendingLoad& p : pendingLoads)
      if (p.due <= t + 1e-9) due.push_back(p.adId);
    for (uint64_t id : due) finishLoad(id, std::nullopt);

    // A video watched to the end earns its reward when it ends; headless, the
    // ad then closes by itself, windowed the player closes it.
    for (FullScreenAd& f : onScreen) {
      if (f.kind != AdKind::RewardedVideo || f.rewardGranted || !settings.rewardedWatchedToEnd)
        continue;
      // The small tolerance absorbs rounding in the clock: with a delay of 5, a video shown at 10
      // earns its reward at 15. The flag keeps the next frame from queueing it again.
      if (t - f.shownAt + 1e-9 >= settings.closeButtonDelay) {
        f.rewardGranted = true;
        queue(f.adId, kEventRewarded);
      }
    }
    // Closes from the top down and stops at the first ad still too recent, so an older one beneath
    // it waits. This comes after the reward loop, and both events go out in the same step.
    if (headless)
      while (!onScreen.empty() && t - onScreen.back().shownAt + 1e-9 >= settings.closeButtonDelay)
        closeFullScreen(std::nullopt);
  }
  deliver();
}

// ---------------------------------------------------------------- system

namespace {
NetworkSettings settingsFromContent() {
  NetworkSettings s;
  std::string path = engine::contentPath(SimulatedNetwork::kSettingsPath);
  std::error_code ec;
  // The error code form does not throw; a path that cannot be checked counts as absent and gives
  // the defaults.
  if (!std::filesystem::exists(path, ec)) return s;
  std::string text;
  engine::readWholeFile(path, text);  // unreadable reads as empty: a settings error below
  std::string error;
  if (!readNetworkSettings(text, s, error)) {
    engine::Log::warning(std::string(SimulatedNetwork::kSettingsPath) + ": " + error +
                         "; using defaults");
    s = NetworkSettings{};
  }
  return s;
}
}  // namespace

SimulatedNetwork::SimulatedNetwork() : SimulatedNetwork(settingsFromContent()) {}

SimulatedNetwork::SimulatedNetwork(NetworkSettings settings)
    : core_(std::make_shared<NetworkCore>(settings)) {
  core_->headless =
      engine::Runtime::exists() ? engine::Runtime::current().options().headless : true;
  // Needs the finished shared core, to which the video keeps a weak handle. It registers here as
  // the first ad, so it has id 1 and counts among the live objects.
  core_->rewarded = std::make_unique<RewardedVideoAd>(core_);
}

SimulatedNetwork::~SimulatedNetwork() {
  // Ad objects still held by the game outlive us; they see the network gone.
  auto rewarded = std::move(core_->rewarded);
  // Destroyed while the core is still alive, so its base destructor can take it out of the map.
  rewarded.reset();
  core_->ads.clear();
}

SimulatedNetwork& SimulatedNetwork::current() {
  return engine::Runtime::current().service<SimulatedNetwork>();
}

namespace {
SimulatedNetwork::OverlayInstaller& overlayInstaller() {
  // A local static exists from its first use, so another source file can register during static
  // initialisation in whatever order that runs.
  static SimulatedNetwork::OverlayInstaller installer = nullptr;
  return installer;
}
}  // namespace

void SimulatedNetwork::setOverlayInstaller(OverlayInstaller installer) {
  overlayInstaller() = installer;
}

void SimulatedNetwork::beginFrame() {
  // Looked up once, on the first frame; an installer set after that is not used by this network.
  if (!overlayChecked_) {
    overlayChecked_ = true;
    if (!core_->headless && overlayInstaller()) overlayInstaller()(engine::Runtime::current());
  }
  core_->step(core_->now());
}

size_t SimulatedNetwork::completeLoads(bool filled) {
  // Copied, because finishLoad erases entries. All loads are settled before any handler runs, and
  // requests made by handlers stay pending and are not counted.
  std::vector<uint64_t> ids;
  for (const auto& p : core_->pendingLoads) ids.push_back(p.adId);
  for (uint64_t id : ids) core_->finishLoad(id, filled);
  core_->deliver();
  return ids.size();
}

bool SimulatedNetwork::completeLoad(uint64_t adId, bool filled) {
  bool pending = std::any_of(core_->pendingLoads.begin(), core_->pendingLoads.end(),
                             [&](const NetworkCore::PendingLoad& p) { return p.adId == adId; });
  // Without this check an ad that never asked for a load could be marked as loaded.
  if (!pending) return false;
  core_->finishLoad(adId, filled);
  core_->deliver();
  return true;
}

bool SimulatedNetwork::closeFullScreen(std::optional<bool> rewarded) {
  bool closed = core_->closeFullScreen(rewarded);
  core_->deliver();
  return closed;
}

// The pointer leads into the onScreen vector, so it holds only until an ad is shown, closed or
// removed.
const FullScreenAd* SimulatedNetwork::topFullScreen() const {
  return core_->onScreen.empty() ? nullptr : &core_->onScreen.back();
}

// With a delay of 5, an ad shown at 12 can be closed from 17 on. Only the player's way out is held
// back; closeFullScreen itself does not ask.
bool SimulatedNetwork::closeButtonShown() const {
  const FullScreenAd* top = topFullScreen();
  return top && core_->now() - top->shownAt + 1e-9 >= core_->settings.closeButtonDelay;
}

// Includes hidden and unloaded banners, in order of id and so of creation.
std::vector<const BannerView*> SimulatedNetwork::banners() const {
  std::vector<const BannerView*> out;
  for (auto& [id, ad] : core_->ads)
    if (auto* b = dynamic_cast<const BannerView*>(ad)) out.push_back(b);
  return out;
}

std::vector<const InterstitialAd*> SimulatedNetwork::interstitials() const {
  std::vector<const InterstitialAd*> out;
  for (auto& [id, ad] : core_->ads)
    if (auto* i = dynamic_cast<const InterstitialAd*>(ad)) out.push_back(i);
  return out;
}

void SimulatedNetwork::clickFullScreen() {
  if (const FullScreenAd* top = topFullScreen()) {
    core_->queue(top->adId, kEventLeavingApplication);
    core_->deliver();
  }
}

void SimulatedNetwork::closeBanner(uint64_t adId) {
  // An unknown id, another kind of ad or a banner off screen is ignored. Hiding keeps the loaded
  // ad, so a later show brings the same banner back.
  if (auto* b = dynamic_cast<BannerView*>(core_->find(adId)); b && b->isOnScreen()) {
    b->hide();
    core_->queue(adId, kEventClosed);
    core_->deliver();
  }
}

void SimulatedNetwork::clickBanner(uint64_t adId) {
  if (auto* b = dynamic_cast<BannerView*>(core_->find(adId)); b && b->isOnScreen()) {
    core_->queue(adId, kEventLeavingApplication);
    core_->deliver();
  }
}

}  // namespace platform::admob
