/*
 * Connects the Button on the same object to the ad facade. onCreate registers a click listener,
 * OnClick carries out the one configured action, and onDestroy removes the listener. Without a
 * Button the component stays idle, though OnClick can still be called directly.
 */
#include "game/ads/core/ActionWhenClick.h"

#include "engine/core/Registry.h"
#include "engine/ui/Selectable.h"
#include "game/ads/core/AdsMaster.h"

namespace zor {

void ActionWhenClick::onCreate() {
  engine::Button* button = object().getComponent<engine::Button>();
  if (!button) return;
  button_ = button;
  // The listener captures this component, so its id is kept for onDestroy to remove it.
  listener_ = button->addListener([this] { OnClick(); });
}

void ActionWhenClick::onDestroy() {
  // The reference is empty when onCreate found no button.
  if (engine::Button* button = button_.get()) button->removeListener(listener_);
  button_.reset();
}

void ActionWhenClick::OnClick() {
  switch (action) {
    case Action::ShowInterstitial:
      ad::AdsMaster::ShowInterstitial(nullptr, key);
      break;
    case Action::ShowBanner:
      ad::AdsMaster::ShowBannerIfLoaded(key);
      break;
    case Action::HideBanner:
      // The key plays no part in this action.
      ad::AdsMaster::HideBanner();
      break;
  }
}

// Data refers to these strings, so renaming one breaks data that uses it.
ENGINE_REGISTER_ENUM(ActionWhenClick::Action, "zor.ActionWhenClick.Action") {
  type.value("ShowInterstitial", ActionWhenClick::Action::ShowInterstitial)
      .value("ShowBanner", ActionWhenClick::Action::ShowBanner)
      .value("HideBanner", ActionWhenClick::Action::HideBanner);
}

ENGINE_REGISTER_TYPE(ActionWhenClick, "zor.ActionWhenClick") {
  type.field("action", &ActionWhenClick::action)
      .field("key", &ActionWhenClick::key)
      .method("OnClick", &ActionWhenClick::OnClick);
}

}  // namespace zor
