#pragma once
// Obstacles of a parking level (cones, barriers, parked cars): each counts
// at most one hit by the vehicle every three seconds; a fourth hit fails
// the level. A parked car also blinks its alarm lights and sounds its alarm.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "game/level/parking/ParkingManager.h"

class CollisionItem : public engine::Behaviour {
 public:
  engine::Ref<ParkingManager> triggerManager;

  void onFirstFrame() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 protected:
  // What a counted hit adds before the count is shown (the car's alarm).
  virtual void onHit() {}
  // A fourth hit also freezes the vehicle and hides its controls.
  virtual bool freezesOnFail() const { return true; }

 private:
  engine::Sequence cooldown();
  bool CanCollid = false;
};

class CollisionItemCar : public CollisionItem {
 public:
  std::vector<engine::Ref<engine::Light>> AlarmLights;
  float AlarmDelay = 0.3f;

 protected:
  void onHit() override;
  bool freezesOnFail() const override { return false; }

 private:
  engine::Sequence alarm();
};
