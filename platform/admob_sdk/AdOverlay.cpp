/*
 * Draws the simulated network's ads in the immediate GUI pass and turns the player's clicks and
 * keys into calls on that network. Each pass reads the banners and the top full-screen ad afresh
 * and keeps nothing between passes, so the picture follows the network's lists and clock. Banners
 * are handled first, then the full-screen ad, all on the overlay layer. A static initialiser
 * registers the overlay with the network, which installs it on its first windowed frame.
 */
#include "platform/admob_sdk/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiSystem.h"
#include "platform/admob_sdk/SimulatedNetwork.h"

namespace platform::admob {

namespace {
// Sizes are in pixels. A smart banner spans the screen and takes its height from the screen's: 400
// gives 32, 720 gives 50 and 721 gives 90.
engine::Vec2 sizeOf(AdSize size, int screenWidth, int screenHeight) {
  switch (size) {
    case AdSize::Banner:
      return {320, 50};
    case AdSize::MediumRectangle:
      return {300, 250};
    case AdSize::IABBanner:
      return {468, 60};
    case AdSize::Leaderboard:
      return {728, 90};
    case AdSize::SmartBanner:
      return {static_cast<float>(screenWidth), screenHeight <= 400   ? 32.0f
                                               : screenHeight <= 720 ? 50.0f
                                                                     : 90.0f};
  }
  return {320, 50};
}

const char* kindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      return "Test banner";
    case AdKind::Interstitial:
      return "Test interstitial";
    case AdKind::RewardedVideo:
      return "Test rewarded video";
  }
  return "Test ad";
}

// Installed by the network in windowed runs.
const bool kRegistered = [] {
  // Only stores a function, since no runtime need exist during static initialisation. The lookup
  // keeps a runtime that already has an overlay from getting a second one.
  SimulatedNetwork::setOverlayInstaller([](engine::Runtime& rt) {
    if (!rt.findService<AdOverlay>()) rt.installService(std::make_unique<AdOverlay>());
  });
  return true;
}();
}  // namespace

engine::Rect bannerRect(AdSize size, AdPosition position, int w, int h) {
  engine::Vec2 s = sizeOf(size, w, h);
  // Narrowing keeps left and right at 0 or above: a 728 wide leaderboard on a 600 wide screen
  // becomes 600 wide at x 0. The height is not limited.
  s.x = std::min(s.x, static_cast<float>(w));
  float left = 0, centreX = (static_cast<float>(w) - s.x) * 0.5f,
        right = static_cast<float>(w) - s.x;
  float top = 0, centreY = (static_cast<float>(h) - s.y) * 0.5f,
        bottom = static_cast<float>(h) - s.y;
  switch (position) {
    case AdPosition::Top:
      return {centreX, top, s.x, s.y};
    case AdPosition::Bottom:
      return {centreX, bottom, s.x, s.y};
    case AdPosition::TopLeft:
      return {left, top, s.x, s.y};
    case AdPosition::TopRight:
      return {right, top, s.x, s.y};
    case AdPosition::BottomLeft:
      return {left, bottom, s.x, s.y};
    case AdPosition::BottomRight:
      return {right, bottom, s.x, s.y};
    case AdPosition::Center:
      return {centreX, centreY, s.x, s.y};
  }
  return {centreX, centreY, s.x, s.y};
}

// Leaves 16 pixels free at the right and top: on an 800 wide screen it spans x 724 to 784.
engine::Rect closeButtonRect(int w, int /*h*/) {
  return {static_cast<float>(w) - 76.0f, 16.0f, 60.0f, 60.0f};
}

void AdOverlay::endGui() {
  auto* net = engine::Runtime::current().findService<SimulatedNetwork>();
  auto* ui = engine::Runtime::current().findService<engine::UiSystem>();
  if (!net || !ui || !ui->inGuiPass()) return;
  const int w = ui->screenWidth(), h = ui->screenHeight();
  // Ads take their clicks before any panel of the game, drawn before them or not.
  engine::gui::setLayer(engine::gui::kOverlayLayer);

  // Banners first; a full-screen ad covers them.
  for (const BannerView* b : net->banners()) {
    if (!b->isOnScreen()) continue;
    engine::Rect r = bannerRect(b->size(), b->position(), w, h);
    engine::gui::claim(r);
    engine::gui::box(r, {0.98f, 0.85f, 0.25f, 0.95f});
    engine::gui::label({r.x + 8, r.y, r.width - 40, r.height},
                       std::string(kindName(AdKind::Banner)) + "  " + b->adUnitId(), 14,
                       {0.1f, 0.1f, 0.1f, 1}, engine::TextAnchor::MiddleLeft);
    // This square lies inside the banner, so the button is tried first and the banner takes the
    // click only if the button did not.
    engine::Rect close{r.x + r.width - 28, r.y + 4, 24, 24};
    if (engine::gui::button(close, "x", 14))
      net->closeBanner(b->id());
    else if (ui->consumeGuiClick(r))
      net->clickBanner(b->id());
  }

  const FullScreenAd* top = net->topFullScreen();
  if (!top) return;
  engine::Rect screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
  engine::gui::claim(screen);
  engine::gui::box(screen, {0.08f, 0.1f, 0.16f, 1.0f});
  engine::gui::label({0, h * 0.35f, static_cast<float>(w), 60}, kindName(top->kind), 40,
                     engine::Color::white(), engine::TextAnchor::MiddleCenter);
  engine::gui::label({0, h * 0.35f + 64, static_cast<float>(w), 30}, top->adUnitId, 18,
                     {0.7f, 0.75f, 0.85f, 1}, engine::TextAnchor::MiddleCenter);
  // Seconds until the close button appears, rounded up for display: with a delay of 5 and 1.2
  // seconds gone, 3.8 shows as 4.
  double left =
      net->settings().closeButtonDelay - (engine::Runtime::current().realTime() - top->shownAt);
  engine::Rect close = closeButtonRect(w, h);
  if (net->closeButtonShown()) {
    auto& in = engine::Input::get();
    bool key = in.getKeyDown("escape") || in.getKeyDown("backspace");
    if (engine::gui::button(close, "X", 28) || key) {
      net->closeFullScreen();
      // The entry top points to has just left the network's list, so it must not be read below.
      return;
    }
  } else {
    engine::gui::label(close, std::to_string(static_cast<int>(std::ceil(std::max(0.0, left)))), 24,
                       engine::Color::white(), engine::TextAnchor::MiddleCenter);
  }
  const char* hint =
      top->kind == AdKind::RewardedVideo
          ? (top->rewardGranted ? "Reward earned" : "Watch to the end for the reward")
          : "Tap the ad to visit the advertiser";
  engine::gui::label({0, h * 0.65f, static_cast<float>(w), 30}, hint, 18, {0.85f, 0.85f, 0.9f, 1},
                     engine::TextAnchor::MiddleCenter);
  // The rest of the ad is one big link.
  engine::Rect body{0, close.y + close.height + 8, static_cast<float>(w),
                    static_cast<float>(h) - close.height - 24};
  // The body starts at y 84 and is h - 84 high, so it reaches the bottom edge and leaves out the
  // strip with the close button.
  if (ui->consumeGuiClick(body)) net->clickFullScreen();
}

}  // namespace platform::admob
