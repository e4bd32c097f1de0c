#pragma once
// The simulated ad network's ad objects: banner views, interstitials and the
// one shared rewarded-video object. Their events are raised on the main
// thread, from the network's frame step (or from the drive calls of tests),
// never from inside a call of the game. Destroying an object drops its
// pending events.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/admob_sdk/AdRequest.h"
#include "platform/admob_sdk/Event.h"

namespace platform::admob {

class NetworkCore;

// Unit ids the simulated network serves test ads for.
constexpr const char* kTestBannerUnitId = "sim-test-banner";
constexpr const char* kTestInterstitialUnitId = "sim-test-interstitial";
constexpr const char* kTestRewardedUnitId = "sim-test-rewarded";

enum class AdSize { Banner, MediumRectangle, IABBanner, Leaderboard, SmartBanner };
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class AdKind { Banner, Interstitial, RewardedVideo };

struct AdFailedToLoadEventArgs {
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0.0;
};

// Common part of every ad object: its id with the network.
class AdObject {
 public:
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;
  virtual ~AdObject();

  uint64_t id() const { return id_; }
  AdKind kind() const { return kind_; }
  const std::string& adUnitId() const { return adUnitId_; }
  bool isLoaded() const { return loaded_; }
  // Requests made by this object.
  int requestCount() const { return requests_; }
  const AdRequest& lastRequest() const { return lastRequest_; }

 protected:
  AdObject(AdKind kind, std::string adUnitId);
  // For objects the network builds itself.
  AdObject(AdKind kind, std::string adUnitId, const std::shared_ptr<NetworkCore>& core);
  void requestLoad(const AdRequest& request);
  std::shared_ptr<NetworkCore> core() const { return core_.lock(); }

 private:
  friend class NetworkCore;
  // Called by the network when one of this object's events is due.
  virtual void deliver(int event, const std::string& message) = 0;

  std::weak_ptr<NetworkCore> core_;
  uint64_t id_ = 0;
  AdKind kind_;

 protected:
  std::string adUnitId_;
  bool loaded_ = false;
  int requests_ = 0;
  AdRequest lastRequest_;
};

// The events every kind of ad raises.
struct AdEvents {
  Event<> onAdLoaded;
  Event<const AdFailedToLoadEventArgs&> onAdFailedToLoad;
  Event<> onAdOpening;
  Event<> onAdClosed;
  Event<> onAdLeavingApplication;

  // Raises the event numbered `event` (the network's numbering); false for
  // events these five do not cover.
  bool raiseCommon(int event, const std::string& message);
};

class BannerView final : public AdObject, public AdEvents {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView() override;


  void loadAd(const AdRequest& request);
  void show();
  void hide();
  // Removes the banner from the screen for good; events stop.
  void destroy();

  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool isVisible() const { return visible_ && !destroyed_; }
  // On screen: loaded and visible.
  bool isOnScreen() const { return isVisible() && loaded_; }
  bool isDestroyed() const { return destroyed_; }

 private:
  void deliver(int event, const std::string& message) override;
  AdSize size_;
  AdPosition position_;
  bool visible_ = true;  // a new banner shows itself once loaded, unless hidden
  bool destroyed_ = false;
};

class InterstitialAd final : public AdObject, public AdEvents {
 public:
  explicit InterstitialAd(std::string adUnitId);
  ~InterstitialAd() override;


  void loadAd(const AdRequest& request);
  // Shows the loaded ad full screen; nothing when none is loaded.
  void show();
  void destroy();
  bool isShowing() const { return showing_; }
  bool isDestroyed() const { return destroyed_; }

 private:
  friend class NetworkCore;
  void deliver(int event, const std::string& message) override;
  bool showing_ = false;
  bool destroyed_ = false;
};

// The process's single rewarded-video object; loads one video at a time.
class RewardedVideoAd final : public AdObject, public AdEvents {
 public:
  // The shared object of the current runtime's network.
  static RewardedVideoAd& instance();

  Event<> onAdStarted;
  Event<const Reward&> onAdRewarded;

  void loadAd(const AdRequest& request, const std::string& adUnitId);
  void show();
  bool isShowing() const { return showing_; }

  explicit RewardedVideoAd(const std::shared_ptr<NetworkCore>& core);
  ~RewardedVideoAd() override;

 private:
  friend class NetworkCore;
  void deliver(int event, const std::string& message) override;
  bool showing_ = false;
};

}  // namespace platform::admob
