#pragma once
// The series of a parking level, level menu and showroom, and the keys that
// name it ("CarID", "Bus3", "TruckColor2": the type word, then the rest).
#include <cstdint>
#include <string>

enum class VehicleType : int32_t { Car = 0, Bus = 1, Truck = 2 };

// "Car", "Bus" or "Truck".
const char* vehicleTypeWord(VehicleType type);
// "CarID", "BusID", "TruckID": the model of that type last shown and chosen.
std::string vehicleIdKey(VehicleType type);
// "Car" + index ...: 3 when that model is owned.
std::string vehicleOwnedKey(VehicleType type, int32_t index);

// Vehicle templates are tagged so; a showroom displays one at a time.
inline constexpr const char* kPlayerVehicleTag = "Player";
