/*
 * Checks each series' stored vehicle against its ownership key and replaces an unowned one with
 * vehicle 0.
 */
#include "game/garage/OwnedVehicle.h"

#include "engine/core/Registry.h"
#include "engine/prefs/Prefs.h"
#include "game/state/PrefKeys.h"

// With "CarID" at 4, the result is 4 only if "Car4" holds kYes; otherwise it is 0.
int32_t ownedVehicleOrFirst(VehicleType type) {
  const int32_t id = engine::Prefs::getInt(vehicleIdKey(type), 0);
  return engine::Prefs::getInt(vehicleOwnedKey(type, id), 0) == kYes ? id : 0;
}

void OwnedVehicleOnly::onCreate() {
  for (VehicleType type : {VehicleType::Car, VehicleType::Bus, VehicleType::Truck}) {
    const int32_t owned = ownedVehicleOrFirst(type);
    if (engine::Prefs::getInt(vehicleIdKey(type), 0) != owned)
      engine::Prefs::setInt(vehicleIdKey(type), owned);
  }
}

ENGINE_REGISTER_TYPE(OwnedVehicleOnly, "OwnedVehicleOnly") {}
