/*
 * Looks up the arcade car on the same object and writes steering and throttle into its control
 * input.
 */
#include "game/vehicles/CarControl.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "platform/vehicles/ArcadeCar.h"

void CarControl::onCreate() {
  car = object().getComponent<platform::ArcadeCar>();
}

// The car takes steering first, so ControlCar(1, -0.5) stores {-0.5, 1}; without a car nothing
// happens.
void CarControl::ControlCar(float acel, float turn) {
  if (auto* c = car.get()) c->controlInput = {turn, acel};
}

void PlayerControl::onFrameTick() {
  auto& in = engine::Input::get();
  ControlCar(in.getAxis("Vertical"), in.getAxis("Horizontal"));
}

ENGINE_REGISTER_TYPE(CarControl, "CarControl") {
  type.field("car", &CarControl::car);
}

ENGINE_REGISTER_TYPE(PlayerControl, "PlayerControl") {
  type.base<CarControl>();
}
