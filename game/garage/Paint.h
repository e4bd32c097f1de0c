#pragma once
// Paints of the parking vehicles. ColorPicker, in the showroom, paints the
// vehicle on display and remembers the colour per vehicle; ColorLoader, in
// every vehicle template, applies the remembered colour when the vehicle
// first runs (in the showroom and in the level).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "game/garage/VehicleType.h"

class ColorPicker : public engine::Behaviour {
 public:
  // The paints on offer; a vehicle's own list (its ColorLoader's) is used
  // where it has the entry.
  std::vector<engine::Color> Colors;
  VehicleType vehicleType = VehicleType::Car;

  // Colour buttons (id = colour index).
  void SetColor(int32_t id);
};

class ColorLoader : public engine::Behaviour {
 public:
  std::vector<engine::Color> Colors;
  std::shared_ptr<engine::Material> mat;
  std::string CarID;  // this template's index in its type's list, as decimal text
  VehicleType vehicleType = VehicleType::Car;

  void onFirstFrame() override;
  // Sets the body colour to entry `index` (0..7); false, changing nothing,
  // for an index outside that range or outside Colors.
  bool paint(int32_t index);
};

// "CarColor" + index, "BusColor" + index, "TruckColor" + index.
std::string paintKey(VehicleType type, std::string_view index);
