/*
 * Moves its object by two input axes, read from the EasyInput instance when there is one and from
 * the engine input otherwise.
 */
#include "game/vehicles/SimpleCube.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "platform/vehicles/ArcadeCar.h"

void SimpleCube::onFrameTick() {
  float h, v;
  if (auto* easy = platform::EasyInput::instance()) {
    h = easy->getAxis("Horizontal");
    v = easy->getAxis("Vertical");
  } else {
    auto& in = engine::Input::get();
    h = in.getAxis("Horizontal");
    v = in.getAxis("Vertical");
  }
  const float dt = engine::Time::deltaTime();
  // Frame time makes moveSpeed a rate per second: 5 at full axis over 0.02 s moves 0.1.
  transform().translate({moveSpeed * h * dt, 0, moveSpeed * v * dt}, engine::Space::Self);
}

ENGINE_REGISTER_TYPE(SimpleCube, "SimpleCube") {
  type.field("moveSpeed", &SimpleCube::moveSpeed).field("jumpLimit", &SimpleCube::jumpLimit);
}
