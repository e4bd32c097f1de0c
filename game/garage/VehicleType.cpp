#include "game/garage/VehicleType.h"

#include "engine/reflect/Registry.h"

ENGINE_REGISTER_ENUM(VehicleType, "VehicleType") {
  type.value("Car", VehicleType::Car).value("Bus", VehicleType::Bus).value("Truck", VehicleType::Truck);
}
