/*
 * Turns pointer events on screen elements into presses and releases in TouchInput. The base class
 * tracks whether the control is down and each subclass chooses the axis, button or key to press.
 * The control's own address is the owner, so its release finds its own press.
 */
#include "platform/touch_input/TouchControls.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "platform/touch_input/TouchInput.h"

namespace platform {

void TouchControl::PointerDown() {
  // Repeated pointer-downs queue one press until the control is let go.
  if (pressed_) return;
  pressed_ = true;
  press();
}

void TouchControl::PointerUp() {
  if (!pressed_) return;
  pressed_ = false;
  TouchInput::get().release(this);
}

void TouchControl::onDeactivate() { PointerUp(); }
void TouchControl::onDestroy() {
  // TouchInput is reached through the runtime, which may already be gone when the control is
  // destroyed at shutdown.
  if (pressed_ && engine::Runtime::exists()) TouchInput::get().release(this);
  pressed_ = false;
}

void TouchAxisButton::press() { TouchInput::get().pressAxis(this, axis, value); }
void TouchVirtualButton::press() { TouchInput::get().pressButton(this, button); }
// A name that maps to kNoKey presses nothing, as pressKey ignores it.
void TouchKeyButton::press() { TouchInput::get().pressKey(this, engine::keyCode(key)); }

void TouchControlGroup::Show() { object().setActive(true); }
void TouchControlGroup::Hide() { object().setActive(false); }

ENGINE_REGISTER_TYPE(TouchControlGroup, "TouchControlGroup") {
  type.method("Show", &TouchControlGroup::Show).method("Hide", &TouchControlGroup::Hide);
}

ENGINE_REGISTER_TYPE(TouchAxisButton, "TouchAxisButton") {
  type.field("axis", &TouchAxisButton::axis)
      .field("value", &TouchAxisButton::value)
      .method("PointerDown", &TouchControl::PointerDown)
      .method("PointerUp", &TouchControl::PointerUp);
}
ENGINE_REGISTER_TYPE(TouchVirtualButton, "TouchVirtualButton") {
  type.field("button", &TouchVirtualButton::button)
      .method("PointerDown", &TouchControl::PointerDown)
      .method("PointerUp", &TouchControl::PointerUp);
}
ENGINE_REGISTER_TYPE(TouchKeyButton, "TouchKeyButton") {
  type.field("key", &TouchKeyButton::key)
      .method("PointerDown", &TouchControl::PointerDown)
      .method("PointerUp", &TouchControl::PointerUp);
}

}  // namespace platform
