#pragma once
// A vehicle's lamps: headlights that shine at night (and throw `beam`, their
// light on the road, when it has one), tail lights that glow at night and
// flare while the car brakes (or stands waiting in traffic).
// Reads the driven car's controller or the traffic driver on the same
// object; the lamps are the renderers of the body's light parts.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"

class VehicleControl;

namespace platform {

class AIVehicle;

class CarLights final : public engine::Behaviour {
 public:
  engine::Ref<engine::MeshRenderer> headlights;
  engine::Ref<engine::MeshRenderer> taillights;
  engine::Ref<engine::MeshRenderer> beam;  // drawn only at night

  void onCreate() override;
  void onFrameTick() override;

  bool lit() const { return night_; }
  bool braking() const { return braking_; }

 private:
  bool brakingNow();
  void apply();

  engine::Ref<VehicleControl> car_;
  engine::Ref<AIVehicle> traffic_;
  bool night_ = false;
  bool braking_ = false;
  bool applied_ = false;
  float lastSpeed_ = 0.0f;
};

}  // namespace platform
