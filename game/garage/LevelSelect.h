#pragma once
// The level menu of one series: lock icons for the levels not yet
// unlocked, each level's best remaining time, the night switch, and the
// level buttons that record the chosen level and open the vehicle menu.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/garage/VehicleType.h"

class LevelSelect : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> Locks;
  int32_t temp = 0;
  engine::Ref<engine::SceneObject> LevelSelectMenu;
  engine::Ref<engine::SceneObject> CarSelectMenu;
  engine::Ref<engine::Toggle> nightMode;
  std::vector<engine::Ref<engine::Text>> bestTime;
  VehicleType vehicleType = VehicleType::Car;

  void onFirstFrame() override;
  void LoadLevel(int32_t id);
  void SetNightMode();

 private:
  engine::Sequence saveNightMode();
};

// Inside the level scene: activates the content group of the recorded level.
class LevelLoader : public engine::Behaviour {
 public:
  VehicleType vehicleType = VehicleType::Car;
  std::vector<engine::Ref<engine::SceneObject>> Levels;

  void onCreate() override;
};
