#pragma once
// Only an owned vehicle drives a parking level. The showroom keeps the
// vehicle last browsed, bought or not; DRIVE puts an owned one in its place,
// but a level reached another way (the places list, a retry after a visit
// to the showroom) would spawn whatever was browsed last.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "game/garage/VehicleType.h"

// The stored vehicle of the series when it is owned, else the first one
// (always owned).
int32_t ownedVehicleOrFirst(VehicleType type);

// In a level scene, ahead of the vehicle loaders: puts every series' stored
// vehicle back to the first one unless it is owned.
class OwnedVehicleOnly : public engine::Behaviour {
 public:
  void onCreate() override;
};
