#pragma once
// Base of drawn UI elements (Image, Text). Later siblings draw over earlier
// ones; `raycastTarget` elements catch pointer presses for the nearest
// control among their parents.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Graphic : public Behaviour {
 public:
  Graphic() { uiRoles_ |= kUiGraphic; }
  Color color = Color::white();
  bool raycastTarget = true;

  // The colour a control's state lays over the element (white: none).
  Color stateTint() const { return stateTint_; }
  void setStateTint(Color c) { stateTint_ = c; }
  // Extra alpha factor (a toggle hides its check mark with 0).
  float alphaMultiplier() const { return alpha_; }
  void setAlphaMultiplier(float a) { alpha_ = a; }
  // colour × state tint × alpha multiplier, as drawn.
  Color drawColor() const {
    return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b,
            color.a * stateTint_.a * alpha_};
  }
  // Alpha helpers (the ad package fades elements).
  void setAlpha(float a) { color.a = a; }

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

 private:
  Color stateTint_ = Color::white();
  float alpha_ = 1.0f;
};

}  // namespace engine
