#pragma once
// Draws the simulated network's banners and full-screen ads over the game in
// a windowed run, and lets the player close them with the mouse, a touch or
// a key (escape or backspace, once the close button is shown). The network
// installs it by itself when the runtime is not headless and this library is
// linked.
#include <string>

#include "engine/core/Runtime.h"
#include "engine/ui/UiTypes.h"
#include "platform/admob_sdk/Ads.h"
#include "engine/core/SystemOrder.h"

namespace platform::admob {

class SimulatedNetwork;

// Where a banner sits on a screen of the given size (pixels, origin top-left).
engine::Rect bannerRect(AdSize size, AdPosition position, int screenWidth, int screenHeight);
// The close button of a full-screen ad.
engine::Rect closeButtonRect(int screenWidth, int screenHeight);

class AdOverlay final : public engine::System {
 public:
  // Before the UI system's end of the immediate pass: drawn over everything else.
  int order() const override { return engine::system_order::kAdOverlay; }
  void endGui() override;
};

}  // namespace platform::admob
