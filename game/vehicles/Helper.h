#pragma once
// The way-finding arrow (tag "Helper"): stays level and points at the
// parking place (tag "ParkPlace"); close enough to it, it hides for good.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class Helper : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Target;
  float DistanceToHide = 0.0f;
  bool Started = false;

  void onFirstFrame() override;
  void onFrameTick() override;

 private:
  engine::Sequence startUp();
};
