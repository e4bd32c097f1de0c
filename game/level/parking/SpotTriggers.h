#pragma once
// The parking spot's trigger volumes: four corner volumes that must each
// hold part of the vehicle or its trailer, and the front and back volumes
// that must hold the vehicle's front and rear.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "game/level/parking/ParkingManager.h"

class ParkingTrigger : public engine::Behaviour {
 public:
  int32_t tNum = 1;  // 1 .. 4: which corner flag it drives
  engine::Ref<ParkingManager> tManager;

  void onTriggerStay(engine::Collider& other) override { report(other, true); }
  void onTriggerExit(engine::Collider& other) override { report(other, false); }

 private:
  void report(engine::Collider& other, bool inside);
};

enum class TriggerType : int32_t { Front = 0, Back = 1 };

class TriggerFrontBack : public engine::Behaviour {
 public:
  engine::Ref<ParkingManager> manager;
  TriggerType triggerType = TriggerType::Front;

  void onTriggerEnter(engine::Collider& other) override { report(other, true); }
  void onTriggerExit(engine::Collider& other) override { report(other, false); }

 private:
  void report(engine::Collider& other, bool inside);
};
