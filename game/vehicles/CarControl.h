#pragma once
// Input bridges for the arcade car: `CarControl` hands a throttle and a
// steering value to the arcade car on its object; `PlayerControl` feeds it
// from the engine's own "Vertical" and "Horizontal" axes every frame.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace platform {
class ArcadeCar;
}

class CarControl : public engine::Behaviour {
 public:
  engine::Ref<platform::ArcadeCar> car;

  void onCreate() override;
  void ControlCar(float acel, float turn);
};

class PlayerControl : public CarControl {
 public:
  void onFrameTick() override;
};
