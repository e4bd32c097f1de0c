/*
 * Picks an ad network for each interstitial, banner or rewarded video request and carries the
 * outcome back to the caller. Initialize creates the one scene component and starts the providers;
 * without it, requests show nothing. A request walks the profile list of its ad type, takes the
 * first provider that can serve it and then reorders the list by the profile mode. Callbacks wait
 * in static fields until OnDimissAd or OnCompletedReward is called. The state is static and
 * outlives a scene, so a new static field also belongs in ResetStaticState.
 */
#include "game/ads/core/AdsMaster.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/core/AdProvider.h"
#include "game/ads/util/CLog.h"
#include "game/ads/util/NetworkUtil.h"

namespace zor::ad {

InterstitialEvent AdsMaster::allInterstitialsEvent;
engine::Ref<AdsMaster> AdsMaster::instance;
std::vector<engine::Ref<AdProvider>> AdsMaster::Providers;
DateTime AdsMaster::AppLaunchTime;
// Holds a value only while the game is paused for an ad; empty means there is nothing to restore.
std::optional<float> AdsMaster::savedTimeScale;
// -1 means not read yet, 1 the first open, 0 a later one.
int32_t AdsMaster::_firstOpen = -1;
engine::Ref<AdProvider> AdsMaster::admobProvider;
std::shared_ptr<AdsMasterSetting> AdsMaster::settings;
std::shared_ptr<AdConfig> AdsMaster::remoteConfig;
InterstitialCallBack AdsMaster::cachedInterstitialCallback;
DateTime AdsMaster::LastInterstitialTime;
bool AdsMaster::_EnableInterstitial = false;
// Counts down with each limited interstitial shown; when skipping is on, a request that finds 0 is
// skipped.
int32_t AdsMaster::skipInterstitialCount = 0;
std::shared_ptr<BannerAdUnit> AdsMaster::activedBannerUnit;
// Handle of the polling sequence, or 0 when none is recorded.
engine::SequenceHandle AdsMaster::showBannerSoonTask = 0;
std::optional<engine::WaitRealSeconds> AdsMaster::waitOneSecondRealtime;
RewardedCallBack AdsMaster::cachedRewardedCallback;
// Raised to cancel polling: a running ShowBannerSoonTask compares it with the value it started
// with.
uint64_t AdsMaster::bannerPollGeneration_ = 0;

namespace {
// The configuration read before any settings exist (nothing allowed).
AdConfig& emptyConfig() {
  static AdConfig config;
  return config;
}
}  // namespace

void AdsMaster::ResetStaticState() {
  allInterstitialsEvent.clear();
  instance.reset();
  Providers.clear();
  AppLaunchTime = {};
  savedTimeScale.reset();
  _firstOpen = -1;
  admobProvider.reset();
  settings.reset();
  remoteConfig.reset();
  cachedInterstitialCallback = nullptr;
  LastInterstitialTime = {};
  _EnableInterstitial = false;
  skipInterstitialCount = 0;
  activedBannerUnit.reset();
  showBannerSoonTask = 0;
  waitOneSecondRealtime.reset();
  cachedRewardedCallback = nullptr;
  // Raised and not set back to 0, so a sequence started earlier cannot find its old number again
  // and carry on.
  ++bannerPollGeneration_;
}

void AdsMaster::onDestroy() {
  // The runtime that held the package is going away: what pointed into its
  // scene is void, and the package counts as not initialised again.
  if (instance.get() == this || !instance) {
    Providers.clear();
    admobProvider.reset();
    activedBannerUnit.reset();
    showBannerSoonTask = 0;
    ++bannerPollGeneration_;
  }
}

bool AdsMaster::IsInitialized() {
  return static_cast<bool>(instance);
}
AdsMaster* AdsMaster::Instance() {
  return instance.get();
}

// The remote configuration replaces the local one as a whole; fields are not merged. The result is
// a live reference, and rotating a profile changes it.
AdConfig& AdsMaster::config() {
  if (remoteConfig) return *remoteConfig;
  if (settings) return settings->localConfig;
  return emptyConfig();
}

// ---------------------------------------------------------------- set-up

void AdsMaster::Initialize(std::shared_ptr<AdsMasterSetting> newSettings) {
  // A repeated call is ignored while the component lives, and the new settings are dropped.
  if (instance || !newSettings) return;
  if (!engine::Runtime::exists()) return;
  engine::SceneObject& object = engine::Runtime::current().scene().createObject("AdsMaster");
  AdsMaster& master = object.addComponent<AdsMaster>();
  // Set before InitAdNetworks, which returns early without an instance. The settings must be in
  // place by then too, because providers read the allowed profiles through config() as they start.
  instance = &master;
  object.markSurviveSceneChange();
  settings = std::move(newSettings);
  InitRemoteConfig();
  InitAdNetworks();
}

void AdsMaster::InitAdNetworks() {
  // The start-up delays in EnableInterstitial are measured from this moment.
  AppLaunchTime = DateTime::Now();
  AdsMaster* self = instance.get();
  if (!self) return;
  // The provider lives in its own library; it is found by its registered name.
  engine::Component* added = self->object().addComponentByName("zor.ad.AdmobProvider");
  // Gives null both when no component came back and when it is not an AdProvider, so one check
  // covers both cases.
  auto* provider = dynamic_cast<AdProvider*>(added);
  if (provider) {
    admobProvider = provider;
    Providers.emplace_back(provider);
  } else {
    CLog::Err("AdsMaster", "the AdMob provider is not part of this program");
  }
  // A provider's set-up may add components; walk a copy.
  auto providers = Providers;
  for (auto& p : providers)
    if (AdProvider* live = p.get()) live->Initialize(self);
}

// ---------------------------------------------------------------- profiles

std::vector<ProviderID>* AdsMaster::GetProfileByType(AdType type) {
  AdConfig& c = config();
  switch (type) {
    case AdType::Interstitial:
      return &c.InterstitialAndroid;
    case AdType::Rewarded:
      return &c.RewardAndroid;
    case AdType::Banner:
      return &c.BannerAndroid;
  }
  return nullptr;
}

namespace {
// A provider is allowed for an ad type exactly when that type's profile lists it; an empty profile
// allows none.
bool profileContains(AdType type, ProviderID id) {
  const std::vector<ProviderID>* list = AdsMaster::GetProfileByType(type);
  if (!list) return false;
  for (ProviderID p : *list)
    if (p == id) return true;
  return false;
}
}  // namespace

bool AdsMaster::IsAllowedInterstitial(ProviderID id) {
  return profileContains(AdType::Interstitial, id);
}
bool AdsMaster::IsAllowedReward(ProviderID id) {
  return profileContains(AdType::Rewarded, id);
}
bool AdsMaster::IsAllowedBanner(ProviderID id) {
  return profileContains(AdType::Banner, id);
}

// Skips references whose provider is gone. A profile may name networks that were never added, so
// callers must expect null.
AdProvider* AdsMaster::FindActiveAdProvider(ProviderID id) {
  if (!instance) return nullptr;
  for (auto& p : Providers)
    if (AdProvider* live = p.get(); live && live->ID() == id) return live;
  return nullptr;
}

void AdsMaster::MoveItemToEndOfList(size_t index, std::vector<ProviderID>& list) {
  if (index >= list.size()) return;
  ProviderID item = list[index];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  list.push_back(item);
}

// Fisher-Yates shuffle: each position swaps with a random one from itself to the end. It relies on
// range leaving out its upper bound, otherwise j could equal the list size.
void AdsMaster::ShuffleProviders(std::vector<ProviderID>& list) {
  if (list.size() < 2) return;
  engine::Random& random = engine::Runtime::current().random();
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    auto j = static_cast<size_t>(random.range(static_cast<int>(i), static_cast<int>(list.size())));
    std::swap(list[i], list[j]);
  }
}

// Call this with the index found in the current order, before anything else changes the list. In
// Sequence mode, using index 1 of Admob, FbAd, LudoAd leaves Admob, LudoAd, FbAd.
void AdsMaster::Rotate(AdType type, size_t usedIndex) {
  std::vector<ProviderID>* list = GetProfileByType(type);
  if (!list) return;
  const AdConfig& c = config();
  ProfileMode mode = type == AdType::Interstitial ? c.interstitialProfileMode
                     : type == AdType::Banner     ? c.bannerProfileMode
                                                  : c.rewardedProfileMode;
  switch (mode) {
    case ProfileMode::Sequence:
      MoveItemToEndOfList(usedIndex, *list);
      break;
    case ProfileMode::Random:
      ShuffleProviders(*list);
      break;
    default:
      break;  // Priority, and values the package does not know
  }
}

// ---------------------------------------------------------------- limits

bool AdsMaster::FirstOpen() {
  if (_firstOpen == -1) {
    auto& prefs = engine::Runtime::current().service<engine::PreferenceStore>();
    std::string key = std::string(KeyRemoteConfigAd) + "FirstOpen";
    _firstOpen = prefs.getInt(key, 1);
    if (_firstOpen == 1) {
      prefs.setInt(key, 0);
      prefs.save();
    }
  }
  return _firstOpen == 1;
}

// Once the delays have passed the answer stays true, even if a later configuration has longer
// ones. With 60 s after first open and 30 s after start, a first session is blocked until 60 s and
// later sessions until 30 s. A delay of 0 is off.
bool AdsMaster::EnableInterstitial() {
  if (_EnableInterstitial) return true;
  double s = TimeUtil::SecondsFrom(AppLaunchTime);
  const AdConfig& c = config();
  // FirstOpen stands first so that the stored flag is updated even when its delay is 0.
  bool firstOpenBlocks = FirstOpen() && c.DelayInterstitialFromFristOpen != 0.0f &&
                         s < c.DelayInterstitialFromFristOpen;
  bool startBlocks = c.DelayInterstitialFromStartApp != 0.0f && s < c.DelayInterstitialFromStartApp;
  if (!firstOpenBlocks && !startBlocks) _EnableInterstitial = true;
  return _EnableInterstitial;
}

// ---------------------------------------------------------------- interstitials

namespace {
std::string secondsText(float seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(seconds));
  return buf;
}
}  // namespace

// The request's own callback runs before the shared subscribers.
void AdsMaster::NotifyResult(const InterstitialCallBack& callback, ShowAdResult result) {
  if (callback) callback(result);
  if (allInterstitialsEvent.hasSubscribers()) allInterstitialsEvent.raise(result);
}

bool AdsMaster::ShowInterstitial(InterstitialCallBack callback, const std::string& key) {
  return RequestInterstitial(callback, key, true);
}

bool AdsMaster::ShowInterstitialForced(InterstitialCallBack callback, const std::string& key) {
  return RequestInterstitial(callback, key, false);
}

// With `limited` false, the connection, time and skip rules are passed over, and the show neither
// restarts the time limit nor counts towards skipping. True means a provider was asked to show;
// the callback then waits for OnDimissAd. On false it has already been called with the reason,
// except without an instance, where it is not called.
bool AdsMaster::RequestInterstitial(const InterstitialCallBack& callback, const std::string& key,
                                    bool limited) {
  if (!instance) return false;
  const AdConfig& c = config();
  // One line per request, shown or skipped and why (seen with the ad log on).
  auto skipped = [&](ShowAdResult result, const std::string& why) {
    CLog::Log("AdsMaster", "interstitial '" + key + "' skipped: " + why);
    NotifyResult(callback, result);
    return false;
  };
  if (limited) {
    if (c.RequiredInternetConnection && !NetworkUtil::HasNetworkConnection())
      return skipped(ShowAdResult::NoInternet, "no internet connection");
    if (c.IsTimeLimited && !EnableInterstitial())
      return skipped(ShowAdResult::SkipByOther, "not yet enabled after the first open");
    // With a limit of 30 s and the last ad at 100 s, a request at 120 s is skipped and one at 130
    // s passes.
    if (c.IsTimeLimited &&
        TimeUtil::SecondsFrom(LastInterstitialTime) < c.BetweenInterstitialLimited)
      return skipped(ShowAdResult::SkipByOther,
                     "less than " + secondsText(c.BetweenInterstitialLimited) +
                         " s since the last one");
    if (c.IsSkipInterstitial) {
      if (skipInterstitialCount == -1) skipInterstitialCount = c.SkipInterstitialStep;
      // Checked after the other limits, so a request they refuse does not use up the skip.
      // Starting at 0 with a step of 2, requests that find an ad go skipped, shown, shown,
      // skipped.
      if (skipInterstitialCount == 0) {
        skipInterstitialCount = c.SkipInterstitialStep;
        return skipped(ShowAdResult::SkipByOther, "this request is one of the skipped ones");
      }
    }
  }
  std::vector<ProviderID>* profile = GetProfileByType(AdType::Interstitial);
  for (size_t i = 0; profile && i < profile->size(); ++i) {
    AdProvider* p = FindActiveAdProvider((*profile)[i]);
    if (!p || !p->IsSupport(AdType::Interstitial) || !p->IsLoadedInterstitial(key)) continue;
    if (limited) {
      LastInterstitialTime = DateTime::Now();
      --skipInterstitialCount;
    }
    cachedInterstitialCallback = callback;
    // A reference is kept because the steps before the show run other code; the provider is looked
    // up again through it.
    engine::Ref<AdProvider> keep = p;
    Rotate(AdType::Interstitial, i);
    if (settings && settings->ActiveZeroTimeScale) DisableTimeScale();
    CLog::Log("AdsMaster", "interstitial '" + key + "' shown" + (limited ? "" : " (forced)"));
    if (AdProvider* live = keep.get()) live->ShowInterstitial(key);
    return true;
  }
  return skipped(ShowAdResult::NoAds, "no ad loaded");
}

bool AdsMaster::IsLoadedInterstitial(const std::string& key) {
  if (!instance) return false;
  std::vector<ProviderID>* profile = GetProfileByType(AdType::Interstitial);
  for (size_t i = 0; profile && i < profile->size(); ++i) {
    AdProvider* p = FindActiveAdProvider((*profile)[i]);
    if (p && p->IsSupport(AdType::Interstitial) && p->IsLoadedInterstitial(key)) return true;
  }
  return false;
}

void AdsMaster::DisableTimeScale() {
  float now = engine::Time::timeScale();
  // A second full-screen ad opening over the first must not save the pause
  // as the scale to return to; the game would stay paused after both close.
  if (!savedTimeScale || now != 0.0f) savedTimeScale = now;
  engine::Time::setTimeScale(0.0f);
}

void AdsMaster::RevertTimeScale() {
  if (!savedTimeScale) return;
  engine::Time::setTimeScale(*savedTimeScale);
  // Cleared so that a second dismissal does not overwrite a scale the game has set since.
  savedTimeScale.reset();
}

void AdsMaster::OnDimissAd(AdType type) {
  if (type == AdType::Interstitial && cachedInterstitialCallback) {
    // The field is emptied before the call, so a callback that requests another interstitial can
    // store its own without losing it.
    InterstitialCallBack callback = std::exchange(cachedInterstitialCallback, nullptr);
    callback(ShowAdResult::Shown);
  }
  RevertTimeScale();
}

void AdsMaster::OnDisplayAd(AdProvider* /*provider*/, AdType /*type*/) {}

// ---------------------------------------------------------------- banners

bool AdsMaster::IsActivedBannerUnit(const std::string& key) {
  // An empty key asks whether any banner is up.
  if (key.empty()) return static_cast<bool>(activedBannerUnit);
  return activedBannerUnit && activedBannerUnit->key == key;
}

void AdsMaster::StopShowBannerTask() {
  // Raised even without a recorded handle, since a sequence in its first step has not been stored
  // yet.
  ++bannerPollGeneration_;
  if (showBannerSoonTask == 0) return;
  if (AdsMaster* self = instance.get()) self->stopSequence(showBannerSoonTask);
  showBannerSoonTask = 0;
}

void AdsMaster::ShowBanner(const std::string& key) {
  AdsMaster* self = instance.get();
  if (!self) return;
  StopShowBannerTask();
  engine::SequenceHandle handle = self->startSequence(ShowBannerSoonTask(key));
  // The first attempt runs at once; a banner shown by it needs no polling.
  if (engine::Runtime::current().scheduler().isRunning(handle)) showBannerSoonTask = handle;
}

// The key is taken by value because the sequence goes on after ShowBanner has returned, when a
// reference could dangle.
engine::Sequence AdsMaster::ShowBannerSoonTask(std::string key) {
  const uint64_t generation = bannerPollGeneration_;
  while (true) {
    bool shown = ShowBannerIfLoaded(key);
    // Hiding another banner on the way stopped this polling.
    if (generation != bannerPollGeneration_) co_return;
    if (shown) {
      showBannerSoonTask = 0;
      co_return;
    }
    if (!waitOneSecondRealtime) waitOneSecondRealtime = engine::WaitRealSeconds{1.0f};
    co_await *waitOneSecondRealtime;
  }
}

// True means that this call put a banner up. Another active banner is hidden first, which also
// stops any polling through HideBanner.
bool AdsMaster::ShowBannerIfLoaded(const std::string& key) {
  if (!instance || IsActivedBannerUnit(key)) return false;
  if (activedBannerUnit) HideBanner();
  std::vector<ProviderID>* profile = GetProfileByType(AdType::Banner);
  for (size_t i = 0; profile && i < profile->size(); ++i) {
    AdProvider* p = FindActiveAdProvider((*profile)[i]);
    if (!p || !p->IsSupport(AdType::Banner)) continue;
    activedBannerUnit = p->ShowBanner(key);
    if (activedBannerUnit) {
      Rotate(AdType::Banner, i);
      return true;
    }
  }
  return false;
}

// Stops polling even when no banner is up, so a pending one does not appear later. Providers are
// asked in profile order until one accepts the unit; it stays recorded if none does.
void AdsMaster::HideBanner() {
  if (!instance) return;
  StopShowBannerTask();
  if (!activedBannerUnit) return;
  std::vector<ProviderID>* profile = GetProfileByType(AdType::Banner);
  for (size_t i = 0; profile && i < profile->size(); ++i) {
    AdProvider* p = FindActiveAdProvider((*profile)[i]);
    if (p && p->HideBanner(activedBannerUnit)) {
      activedBannerUnit.reset();
      return;
    }
  }
}

// ---------------------------------------------------------------- rewarded video

AdProvider* AdsMaster::FindReadyProviderForReward(size_t* index) {
  std::vector<ProviderID>* profile = GetProfileByType(AdType::Rewarded);
  for (size_t i = 0; profile && i < profile->size(); ++i) {
    AdProvider* p = FindActiveAdProvider((*profile)[i]);
    if (p && p->IsSupport(AdType::Rewarded) && p->IsRewardReady()) {
      if (index) *index = i;
      return p;
    }
  }
  return nullptr;
}

void AdsMaster::ShowReward(RewardedCallBack callback) {
  if (!instance) return;
  size_t index = 0;
  if (AdProvider* p = FindReadyProviderForReward(&index)) {
    engine::Ref<AdProvider> keep = p;
    if (settings && settings->ActiveZeroTimeScale) DisableTimeScale();
    p->ShowReward();
    cachedRewardedCallback = std::move(callback);
    if (keep) Rotate(AdType::Rewarded, index);
    return;
  }
  // With no video ready the caller hears false at once; without an instance the callback is not
  // called.
  if (callback) callback(false);
}

bool AdsMaster::HasReward() {
  if (!instance) return false;
  return FindReadyProviderForReward() != nullptr;
}

// A callback is used once: after the first report the field is empty, and further reports do
// nothing until it is set again.
void AdsMaster::OnCompletedReward(ProviderID /*providerId*/, bool success) {
  if (!cachedRewardedCallback) return;
  RewardedCallBack callback = std::exchange(cachedRewardedCallback, nullptr);
  callback(success);
}

// ---------------------------------------------------------------- debug label

void AdsMaster::onGui() {
  if (!settings || !(settings->AdMobDebug || settings->LudoAdDebug)) return;
  auto* ui = engine::Runtime::current().findService<engine::UiSystem>();
  // Labels may be drawn only during the GUI pass, and the UI service may be absent, so both are
  // checked.
  if (ui && ui->inGuiPass()) engine::gui::label(engine::Rect{10, 10, 100, 20}, "Debug", 15);
}

ENGINE_REGISTER_TYPE(AdsMaster, "zor.ad.AdsMaster") {
  (void)type;
}

}  // namespace zor::ad
