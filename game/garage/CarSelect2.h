#pragma once
// The showroom of one parking vehicle type: shows one vehicle of the type's
// list at the display spot, pages through the list, buys locked vehicles with
// coins and starts the recorded level (day or night scene) with the one on
// show. Car showrooms also keep the wheel-rim shop in step with the car.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateRef.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/garage/VehicleType.h"
#include "platform/garage_kit/RimShop.h"

class CarSelect2 : public engine::Behaviour {
 public:
  std::vector<engine::TemplateRef> cars;
  engine::Ref<engine::Transform> point;
  std::vector<int32_t> Values;
  engine::Ref<engine::SceneObject> Lock;
  engine::Ref<engine::SceneObject> Shop;
  engine::Ref<engine::SceneObject> Buy;
  int32_t ID = 0;
  engine::Ref<engine::Text> TotalScore;
  engine::Ref<engine::Text> CarValue;
  engine::Ref<engine::SceneObject> Loading;
  std::string LevelNameDay = "MainLevel";
  std::string LevelNameNight = "MainLevel";
  VehicleType vType = VehicleType::Car;
  engine::Ref<garagekit::RimShop> ringSport;
  engine::Ref<engine::SceneObject> tempG;

  void onFirstFrame() override;

  // Arrow, buy and start buttons.
  void NextCar();
  void PrevCar();
  void BuyCar();
  void SelectCar();

  bool owned() const;

 private:
  void browse();
  void spawnShown();
  void showOwnership();
  void showPrice();
};
