/*
 * Names interstitial outcomes for text output and implements the event that passes one outcome to
 * several subscribers, each held under a token until it is removed.
 */
#include "game/ads/core/AdTypes.h"

#include <algorithm>

namespace zor::ad {

const char* ToString(ShowAdResult result) {
  switch (result) {
    case ShowAdResult::Shown:
      return "Shown";
    case ShowAdResult::NoInternet:
      return "NoInternet";
    case ShowAdResult::NoAds:
      return "NoAds";
    case ShowAdResult::SkipByOther:
      return "SkipByOther";
  }
  // Reached for integers cast to the enum that match no named outcome.
  return "Unknown";
}

InterstitialEvent::Token InterstitialEvent::subscribe(InterstitialCallBack callback) {
  // Tokens start at 1, so 0 means nothing was subscribed, and unsubscribing it removes nothing.
  if (!callback) return 0;
  Token token = next_++;
  entries_.push_back({token, std::move(callback)});
  return token;
}

void InterstitialEvent::unsubscribe(Token token) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [token](const Entry& e) { return e.token == token; }),
                 entries_.end());
}

bool InterstitialEvent::hasSubscribers() const {
  return !entries_.empty();
}

void InterstitialEvent::raise(ShowAdResult result) const {
  // Subscribers may subscribe or unsubscribe while being called.
  std::vector<Entry> snapshot = entries_;
  for (const Entry& e : snapshot) e.callback(result);
}

void InterstitialEvent::clear() {
  entries_.clear();
}

}  // namespace zor::ad
