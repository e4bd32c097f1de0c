/*
 * Builds preference keys from the series' type word, so changing a word would cut existing saves
 * off from their keys.
 */
#include "game/garage/VehicleType.h"

#include "engine/core/Registry.h"

const char* vehicleTypeWord(VehicleType type) {
  switch (type) {
    case VehicleType::Bus:
      return "Bus";
    case VehicleType::Truck:
      return "Truck";
    case VehicleType::Car:
      break;
  }
  // Reached for Car and for a number that matches no enumerator.
  return "Car";
}

std::string vehicleIdKey(VehicleType type) {
  return std::string(vehicleTypeWord(type)) + "ID";
}

std::string vehicleOwnedKey(VehicleType type, int32_t index) {
  return vehicleTypeWord(type) + std::to_string(index);
}

ENGINE_REGISTER_ENUM(VehicleType, "VehicleType") {
  type.value("Car", VehicleType::Car)
      .value("Bus", VehicleType::Bus)
      .value("Truck", VehicleType::Truck);
}
