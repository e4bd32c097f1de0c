#pragma once
// The on-screen stick: held down, the pointer's offset from the stick's
// centre (as a fraction of its radius, at most 1) drives two named axes,
// and the knob follows the pointer. Placed on a UI element whose
// pointer-down and pointer-up events call `PointerDown` and `PointerUp`.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}

namespace platform {

class TouchStick final : public engine::Behaviour {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  engine::Ref<engine::RectTransform> knob;
  float deadZone = 0.12f;  // of the radius: a resting thumb does not walk

  void PointerDown();
  void PointerUp();
  void onFrameTick() override;
  void onDeactivate() override;

  engine::Vec2 value() const { return value_; }

 private:
  void letGo();

  bool held_ = false;
  engine::Vec2 value_{};
  // One press per axis, each with its own owner.
  char horizontalOwner_ = 0;
  char verticalOwner_ = 0;
};

}  // namespace platform
