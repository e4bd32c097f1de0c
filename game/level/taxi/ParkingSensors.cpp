#include "game/level/taxi/ParkingSensors.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

void CornerSensor::report(engine::Collider& other, bool inside) {
  // The touching collider's own tag: a car body part tagged "Player" counts
  // even when its root is tagged otherwise.
  if (other.tag() != "Player") return;
  object().sendMessageUpwards(message_, engine::Value(inside));
}

ENGINE_REGISTER_TYPE(RD, "RD") {
  (void)type;
}
ENGINE_REGISTER_TYPE(RU, "RU") {
  (void)type;
}
ENGINE_REGISTER_TYPE(LD, "LD") {
  (void)type;
}
ENGINE_REGISTER_TYPE(LU, "LU") {
  (void)type;
}
ENGINE_REGISTER_TYPE(GRD, "GRD") {
  (void)type;
}
ENGINE_REGISTER_TYPE(GRU, "GRU") {
  (void)type;
}
ENGINE_REGISTER_TYPE(GLD, "GLD") {
  (void)type;
}
ENGINE_REGISTER_TYPE(GLU, "GLU") {
  (void)type;
}
