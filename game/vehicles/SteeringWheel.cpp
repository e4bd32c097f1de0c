/*
 * Turns pointer drags around a UI element into a signed wheel angle and publishes it as a touch
 * axis. The pointer handlers change the angle as events arrive; the frame tick then unwinds it if
 * nothing holds the wheel, rotates the graphic and reports the axis. The first frame has to come
 * before any drag, since it adds the listeners and fixes the centre that angles are measured from.
 */
#include "game/vehicles/SteeringWheel.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/EventTrigger.h"
#include "platform/touch_input/TouchInput.h"

void SteeringWheel::onFirstFrame() {
  engine::Graphic* graphic = UI_Element.get();
  if (!graphic) return;
  rectT = graphic->object().getComponent<engine::RectTransform>();
  auto* trigger = graphic->object().getComponent<engine::EventTrigger>();
  if (!trigger) trigger = &graphic->object().addComponent<engine::EventTrigger>();
  trigger->addListener(engine::EventTriggerType::PointerDown,
                       [this](const engine::PointerEventData& e) { PressEvent(e); });
  trigger->addListener(engine::EventTriggerType::Drag,
                       [this](const engine::PointerEventData& e) { DragEvent(e); });
  trigger->addListener(engine::EventTriggerType::PointerUp,
                       [this](const engine::PointerEventData& e) { ReleaseEvent(e); });
  if (auto* r = rectT.get()) {
    engine::Vec2 c[4];
    r->getWorldCorners(c);
    // Opposite corners average to the middle. It is taken once, so the centre does not follow an
    // element that moves later.
    centerPoint = (c[0] + c[2]) * 0.5f;
  }
}

// Gives an unsigned angle of 0 to 180 degrees, so a pointer straight left and one straight right
// both give 90; DragEvent works out the sign. The clamp keeps rounding from taking acos out of its
// domain.
float SteeringWheel::angleFromUp(engine::Vec2 pointer) const {
  const engine::Vec2 d = pointer - centerPoint;
  const float len = d.length();
  if (len < 1e-6f) return 0.0f;
  return std::acos(engine::mathf::clamp(d.y / len, -1.0f, 1.0f)) * engine::kRad2Deg;
}

void SteeringWheel::PressEvent(const engine::PointerEventData& event) {
  wheelBeingHeld = true;
  wheelPrevAngle = angleFromUp(event.position);
}

void SteeringWheel::DragEvent(const engine::PointerEventData& event) {
  const float a = angleFromUp(event.position);
  // Close to the centre a tiny move swings the angle widely, so there only the previous angle is
  // updated.
  if ((event.position - centerPoint).length() > 20.0f) {
    const float d = a - wheelPrevAngle;
    // Going 80 to 90 on the right and 90 to 80 on the left are the same turning direction, and
    // both add 10.
    if (event.position.x > centerPoint.x)
      wheelAngle += d;
    else
      wheelAngle -= d;
  }
  wheelAngle = engine::mathf::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
  wheelPrevAngle = a;
}

void SteeringWheel::ReleaseEvent(const engine::PointerEventData& event) {
  // Counts the final pointer position before the wheel starts to unwind.
  DragEvent(event);
  wheelBeingHeld = false;
}

void SteeringWheel::onFrameTick() {
  if (!wheelBeingHeld && !engine::mathf::approximately(wheelAngle, 0.0f)) {
    const float s = wheelReleasedSpeed * engine::Time::deltaTime();
    // Stops at zero instead of overshooting: at 200 per second and 0.02 s the step is 4, so 10
    // becomes 6 and 3 becomes 0.
    if (s > std::fabs(wheelAngle))
      wheelAngle = 0.0f;
    else
      wheelAngle -= std::copysign(s, wheelAngle);
  }
  if (auto* graphic = UI_Element.get())
    graphic->transform().setLocalRotation(engine::Quat::angleAxis(wheelAngle, {0, 0, -1}));
  reportAxis();
}

void SteeringWheel::reportAxis() {
  auto& touch = platform::TouchInput::get();
  const bool turned = !engine::mathf::approximately(wheelAngle, 0.0f);
  if (turned) {
    // Presses again only when the value has changed, or after a release.
    if (!axisHeld_ || reported_ != GetClampedValue())
      touch.pressAxis(this, "Horizontal", GetClampedValue());
    reported_ = GetClampedValue();
    axisHeld_ = true;
  } else if (axisHeld_) {
    touch.release(this);
    axisHeld_ = false;
  }
}

void SteeringWheel::onDeactivate() {
  // Lets go of the axis here because it would otherwise stay pressed until a later tick found the
  // wheel centred.
  if (axisHeld_) platform::TouchInput::get().release(this);
  axisHeld_ = false;
}

ENGINE_REGISTER_TYPE(SteeringWheel, "SteeringWheel") {
  type.field("UI_Element", &SteeringWheel::UI_Element)
      .field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle)
      .field("wheelReleasedSpeed", &SteeringWheel::wheelReleasedSpeed);
}
