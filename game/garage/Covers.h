#pragma once
// The trigger volumes on the depot's parked taxis. While the player's taxi
// (tagged "CarSelect") stays in one, its offer panel is up; taxis 2 to 4
// also switch the panel between buy and choose from the stored ownership.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

// Taxi 1 is always owned: its panel only offers choose, and stays up until
// ChooseCar1 hides it.
class Cover1 : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> SelectUI;

  void onTriggerStay(engine::Collider& other) override;
};

class BuyableCover : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> CHOOSEUI;
  engine::Ref<engine::SceneObject> BuyUI;
  engine::Ref<engine::SceneObject> SelectUI;

  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 protected:
  BuyableCover(int vehicle, int32_t* ownedCopy) : vehicle_(vehicle), ownedCopy_(ownedCopy) {}

 private:
  int vehicle_;
  int32_t* ownedCopy_;  // CarSelect's static copy of the ownership key
};

class Cover2 : public BuyableCover {
 public:
  Cover2();
};
class Cover3 : public BuyableCover {
 public:
  Cover3();
};
class Cover4 : public BuyableCover {
 public:
  Cover4();
};
