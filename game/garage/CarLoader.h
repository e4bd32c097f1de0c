#pragma once
// In a parking level: spawns, where it stands, the car the showroom chose
// ("CarID" indexes `Car`, the same list in the same order as the showroom's).
// Bus and truck levels use the same scheme with "BusID" and "TruckID",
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
