#pragma once
// In a showroom: names the vehicle on display (the root of the spawned
// template, tagged "Player"), the same name the parking vehicle menu gives
// it. Browsing replaces the display at the end of a frame, so the label
// follows whichever vehicle is on show.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

class ShownVehicleName : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> label;

  void onFrameTick() override;

 private:
  engine::Ref<engine::SceneObject> shown_;
};
