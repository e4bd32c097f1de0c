#pragma once
// The finish and fail panels' buttons: next level, retry, back to the
// garage, and the way-finding arrow toggle.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/garage/VehicleType.h"
#include "game/level/parking/ParkingManager.h"

class Success : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> LoadingTXT;
  engine::Ref<ParkingManager> manager;
  std::string garageName;
  VehicleType vehicleType = VehicleType::Car;

  void onFirstFrame() override;
  void Continue();
  void Retry();
  void Exit();
  void ActiveHelper();

 private:
  engine::Sequence findManager();
  void showLoading();
};
