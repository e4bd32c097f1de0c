/*
 * Converts the pointer's offset from the stick's centre into two axis presses, renewed every frame
 * while held. Pointer-down only sets a flag; the frame tick does the work and letGo() undoes it.
 * Two member addresses act as owners, since TouchInput keeps one press per owner.
 */
#include "platform/touch_input/TouchStick.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "platform/touch_input/TouchInput.h"

namespace platform {

using engine::Vec2;

void TouchStick::PointerDown() {
  held_ = true;
}

void TouchStick::PointerUp() {
  letGo();
}

void TouchStick::onDeactivate() {
  letGo();
}

void TouchStick::letGo() {
  // Pointer-up and deactivation may both arrive; the second does nothing.
  if (!held_) return;
  held_ = false;
  value_ = {};
  if (engine::Runtime::exists()) {
    TouchInput::get().release(&horizontalOwner_);
    TouchInput::get().release(&verticalOwner_);
  }
  if (auto* k = knob.get()) k->anchoredPosition = {};
}

void TouchStick::onFrameTick() {
  if (!held_) return;
  auto* rt = object().getComponent<engine::RectTransform>();
  if (!rt) return;
  // The pointer: the touch nearest the stick, else the mouse.
  auto& in = engine::Input::get();
  Vec2 centre = rt->screenCenter();
  Vec2 pointer = in.mousePosition();
  // With no touches the mouse position stands.
  float nearest = 1e9f;
  for (const engine::Touch& t : in.touches())
    if (float d = (t.position - centre).length(); d < nearest) {
      nearest = d;
      pointer = t.position;
    }
  engine::Rect r = rt->screenRect();
  // The floor of 1 avoids dividing by zero for a collapsed rectangle.
  float radius = std::max(1.0f, std::min(r.width, r.height) * 0.5f);
  Vec2 offset = (pointer - centre) / radius;
  float length = offset.length();
  // Past the rim only the direction counts: (1.5, 2) has length 2.5 and becomes (0.6, 0.8).
  if (length > 1.0f) offset = offset / length;
  // Zero is still pressed below, so a resting thumb keeps the axes held.
  value_ = length < deadZone ? Vec2{} : offset;
  auto& touch = TouchInput::get();
  touch.pressAxis(&horizontalOwner_, horizontalAxis, value_.x);
  touch.pressAxis(&verticalOwner_, verticalAxis, value_.y);
  // Uses the offset, not the value, so the knob moves inside the dead zone too.
  if (auto* k = knob.get()) {
    engine::Rect local = rt->rect();
    k->anchoredPosition = {offset.x * local.width * 0.5f, offset.y * local.height * 0.5f};
  }
}

ENGINE_REGISTER_TYPE(TouchStick, "TouchStick") {
  type.field("horizontalAxis", &TouchStick::horizontalAxis)
      .field("verticalAxis", &TouchStick::verticalAxis)
      .field("knob", &TouchStick::knob)
      .field("deadZone", &TouchStick::deadZone)
      .method("PointerDown", &TouchStick::PointerDown)
      .method("PointerUp", &TouchStick::PointerUp);
}

}  // namespace platform
