#pragma once
// On a UI button: a click asks the ad facade for an interstitial, a banner
// (one attempt) or to hide the banner.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
}

namespace zor {

class ActionWhenClick : public engine::Behaviour {
 public:
  enum class Action : int32_t { ShowInterstitial = 0, ShowBanner = 1, HideBanner = 2 };

  Action action = Action::ShowInterstitial;
  // Placement key; empty for the default placement.
  std::string key;

  void onCreate() override;
  void onDestroy() override;
  void OnClick();

 private:
  engine::Ref<engine::Button> button_;
  int listener_ = 0;
};

}  // namespace zor
