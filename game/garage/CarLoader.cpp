/*
 * On creation, reads the stored index for vehicleType and spawns that entry of Car with this
 * object's position and rotation.
 */
#include "game/garage/CarLoader.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Spawn.h"
#include "engine/prefs/Prefs.h"
#include "game/state/PrefKeys.h"

void CarLoader::onCreate() {
  int32_t id = engine::Prefs::getInt(vehicleIdKey(vehicleType), 0);
  // A stored index outside the list spawns nothing.
  if (id < 0 || static_cast<size_t>(id) >= Car.size()) return;
  engine::spawn(Car[static_cast<size_t>(id)], transform().position(), transform().rotation());
}

ENGINE_REGISTER_TYPE(CarLoader, "CarLoader") {
  type.field("Car", &CarLoader::Car).field("vehicleType", &CarLoader::vehicleType);
}
