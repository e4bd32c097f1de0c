/*
 * Looks up the tagged vehicle every frame, but rewrites the label only when the object found
 * differs from the one remembered in shown_.
 */
#include "game/garage/ShownVehicleName.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/garage/VehicleType.h"

void ShownVehicleName::onFrameTick() {
  engine::SceneObject* vehicle = object().scene().findWithTag(kPlayerVehicleTag);
  if (vehicle == shown_.get()) return;
  shown_ = vehicle;
  if (auto* t = label.get()) t->text = vehicle ? vehicle->name() : "";
}

ENGINE_REGISTER_TYPE(ShownVehicleName, "ShownVehicleName") {
  type.field("label", &ShownVehicleName::label);
}
