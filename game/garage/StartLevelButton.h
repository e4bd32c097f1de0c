#pragma once
// The vehicle menu of a parking series that has no showroom in between:
// it says which level DRIVE starts and with which vehicle, and starts it,
// in the day or the night level scene by "NightMode".
//
// The stored vehicle is driven only when it is owned (OwnedVehicle.h);
// otherwise the series' first vehicle is, and DRIVE stores it as the chosen
// one, as the showroom's start button does.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/garage/VehicleType.h"

class StartLevelButton : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Loading;
  std::string LevelNameDay = "MainLevel";
  std::string LevelNameNight = "MainLevelNight";
  VehicleType vType = VehicleType::Car;
  std::vector<std::string> vehicleNames;  // in the series' vehicle order
  engine::Ref<engine::Text> VehicleName;
  std::vector<std::string> levelTitles;  // in level order
  engine::Ref<engine::Text> LevelTitle;

  void onActivate() override;
  void Play();

  // The vehicle DRIVE starts with.
  int32_t vehicleToDrive() const;
};
