#pragma once
// The drive/reverse gear buttons of the driving screen. `GearD` is the
// shared gear choice (false: drive, true: reverse) that the car controller
// and the follow camera read.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class GearChange : public engine::Behaviour {
 public:
  static inline bool GearD = false;
  engine::Ref<engine::SceneObject> GearDD;  // shown while the drive gear is engaged
  engine::Ref<engine::SceneObject> GearRR;  // shown while the reverse gear is engaged

  void onFirstFrame() override;
  // Bound to the gear buttons.
  void GearDClick();  // engages reverse
  void GearRClick();  // engages drive
};
