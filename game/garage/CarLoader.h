#pragma once
// Spawns, at creation, the vehicle chosen in the showroom at the loader's
// own position and rotation: entry "CarID" of `Car`. The bus and truck
// series use the same list-by-index scheme with "BusID" and "TruckID",
// chosen by `vehicleType` (Car unless the scene says otherwise).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/TemplateRef.h"
#include "game/garage/VehicleType.h"

class CarLoader : public engine::Behaviour {
 public:
  std::vector<engine::TemplateRef> Car;
  VehicleType vehicleType = VehicleType::Car;

  void onCreate() override;
};
