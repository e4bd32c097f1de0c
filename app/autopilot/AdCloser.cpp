/*
 * Clicks away a full-screen ad by injecting mouse input, one step per call, with pressed_ carrying
 * the button state between calls.
 */
#include "app/autopilot/AdCloser.h"

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "platform/admob_sdk/AdOverlay.h"
#include "platform/admob_sdk/SimulatedNetwork.h"

namespace autopilot {

void AdCloser::writeInput(engine::Input& in) {
  engine::Runtime& rt = engine::Runtime::current();
  const auto* net = rt.findService<platform::admob::SimulatedNetwork>();
  const auto* ui = rt.findService<engine::UiSystem>();
  const bool closable = net && ui && rt.findService<platform::admob::AdOverlay>() &&
                        net->topFullScreen() && net->closeButtonShown();
  if (!closable) {
    // If the ad goes while the button is down, it is released here, or it would stay held.
    if (pressed_) in.injectMouseButton(0, false);
    pressed_ = false;
    return;
  }
  // With h 720 and a rect at y 10 of height 40, the pointer goes to 720 - 30 = 690.
  const int h = ui->screenHeight();
  const engine::Rect x = platform::admob::closeButtonRect(ui->screenWidth(), h);
  // Pointer positions are bottom-left pixels; the button's rect is top-left.
  in.injectMousePosition({x.x + x.width / 2, static_cast<float>(h) - (x.y + x.height / 2)});
  // Alternates press and release until the ad stops being closable.
  pressed_ = !pressed_;
  in.injectMouseButton(0, pressed_);
}

}  // namespace autopilot
