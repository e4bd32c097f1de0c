#pragma once
// The showroom's wheel-rim shop: pages through the rims of the car on
// display, fits each one as a preview, sells the locked ones for coins and
// remembers, per car, the rim last fitted that the player owns. The first
// rim of every car is owned from the start.
//
// The showroom drives it with four calls when it changes the car:
// setVehicleIndex, setRimSet, loadRimChoice, refreshLocks. On its first frame
// tick it binds itself to the car already on display (tag `vehicleTag`,
// index under `idKey`).
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "platform/garage_kit/RimSet.h"

namespace garagekit {

class RimShop : public engine::Behaviour {
 public:
  std::string coinsKey = "Coins";
  std::string idKey = "CarID";
  std::string vehicleTag = "Player";
  engine::Ref<engine::Text> rimName;
  engine::Ref<engine::Text> rimPrice;
  engine::Ref<engine::Text> coinsText;
  engine::Ref<engine::SceneObject> lockSign;
  engine::Ref<engine::SceneObject> buyButton;
  engine::Ref<engine::SceneObject> notEnoughCoins;

  void onFrameTick() override;

  // The showroom's calls.
  void setVehicleIndex(int32_t index) { vehicle_ = index; }
  void setRimSet(RimSet* rims) { rims_ = rims; }
  void loadRimChoice();
  void refreshLocks();

  // Buttons.
  void NextRim();
  void PrevRim();
  void BuyRim();

  bool owned(int32_t rim) const;
  int32_t shownRim() const { return shown_; }

 private:
  void browse(int32_t step);

  engine::Ref<RimSet> rims_;
  int32_t vehicle_ = 0;
  int32_t shown_ = 0;
  bool bound_ = false;
};

}  // namespace garagekit
