#pragma once
// On-screen controls of the touch-input package. Each is placed on a UI
// element whose pointer-down and pointer-up events call `PointerDown` and
// `PointerUp` (so the mouse works them too); while held, the control feeds
// its axis, button or key into TouchInput. Deactivating a control releases it.
#include <string>

#include "engine/core/Behaviour.h"

namespace platform {

class TouchControl : public engine::Behaviour {
 public:
  void PointerDown();
  void PointerUp();
  bool pressed() const { return pressed_; }

  void onDeactivate() override;
  void onDestroy() override;

 protected:
  virtual void press() = 0;

 private:
  bool pressed_ = false;
};

// Pedals and steering buttons: holds `axis` at `value` ("Vertical" 1 for
// the accelerator, -1 for the brake; "Horizontal" -1 / 1 for steering).
class TouchAxisButton final : public TouchControl {
 public:
  std::string axis = "Vertical";
  float value = 1.0f;

 protected:
  void press() override;
};

// A named button ("Jump" for the hand brake).
class TouchVirtualButton final : public TouchControl {
 public:
  std::string button = "Jump";

 protected:
  void press() override;
};

// A keyboard key by name ("c" for the view key).
class TouchKeyButton final : public TouchControl {
 public:
  std::string key = "c";

 protected:
  void press() override;
};

// A group of on-screen controls that bindings can show again (the level
// hides the driving controls while a panel is up).
class TouchControlGroup final : public engine::Behaviour {
 public:
  void Show();
  void Hide();
};

}  // namespace platform
