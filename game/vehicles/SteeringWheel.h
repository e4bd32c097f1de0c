#pragma once
// The on-screen steering wheel: dragged round by a pointer, clamped at
// `maximumSteeringAngle`, springing back at `wheelReleasedSpeed` when let
// go. While turned it holds the touch-input "Horizontal" axis at its
// clamped value, so it steers like the arrow buttons do.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

class SteeringWheel : public engine::Behaviour {
 public:
  engine::Ref<engine::Graphic> UI_Element;

 private:
  engine::Ref<engine::RectTransform> rectT;
  engine::Vec2 centerPoint;

 public:
  float maximumSteeringAngle = 200.0f;
  float wheelReleasedSpeed = 200.0f;

 private:
  float wheelAngle = 0.0f;
  float wheelPrevAngle = 0.0f;
  bool wheelBeingHeld = false;

 public:
  void onFirstFrame() override;
  void onFrameTick() override;
  void onDeactivate() override;

  float GetAngle() const { return wheelAngle; }
  float GetClampedValue() const { return wheelAngle / maximumSteeringAngle; }
  bool held() const { return wheelBeingHeld; }

  void PressEvent(const engine::PointerEventData& event);
  void DragEvent(const engine::PointerEventData& event);
  void ReleaseEvent(const engine::PointerEventData& event);

 private:
  float angleFromUp(engine::Vec2 pointer) const;
  void reportAxis();

  bool axisHeld_ = false;
  float reported_ = 0.0f;
};
