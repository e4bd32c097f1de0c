/*
 * Opens a parked taxi's offer panel while the player's taxi touches its trigger. The buyable
 * covers share one handler and differ only in the taxi number, which selects the ownership key,
 * and in the CarSelect copy they update.
 */
#include "game/garage/Covers.h"

#include "engine/core/Registry.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/CarSelect.h"
#include "game/garage/TaxiMoney.h"
#include "game/state/PrefKeys.h"

namespace {
// The touching collider's own tag, as the city's sensors read it.
bool isPlayerTaxi(const engine::Collider& other) {
  return other.tag() == "CarSelect";
}
}  // namespace

void Cover1::onTriggerStay(engine::Collider& other) {
  if (!isPlayerTaxi(other)) return;
  if (auto* panel = SelectUI.get()) panel->setActive(true);
}

void BuyableCover::onTriggerStay(engine::Collider& other) {
  if (!isPlayerTaxi(other)) return;
  if (auto* panel = SelectUI.get()) panel->setActive(true);
  *ownedCopy_ = engine::Prefs::getInt(taxiOwnedKey(vehicle_), 0);
  auto* buy = BuyUI.get();
  auto* choose = CHOOSEUI.get();
  // Any value other than 0 or kTaxiYes leaves both buttons as they are.
  if (*ownedCopy_ == 0) {
    if (buy) buy->setActive(true);
    if (choose) choose->setActive(false);
  } else if (*ownedCopy_ == kTaxiYes) {
    if (buy) buy->setActive(false);
    if (choose) choose->setActive(true);
  }
}

void BuyableCover::onTriggerExit(engine::Collider& other) {
  if (!isPlayerTaxi(other)) return;
  if (auto* panel = SelectUI.get()) panel->setActive(false);
}

// The pointer stays valid for the whole run because it refers to a static member, not to a
// CarSelect object.
Cover2::Cover2() : BuyableCover(2, &CarSelect::CarBuy2) {}
Cover3::Cover3() : BuyableCover(3, &CarSelect::CarBuy3) {}
Cover4::Cover4() : BuyableCover(4, &CarSelect::CarBuy4) {}

ENGINE_REGISTER_TYPE(Cover1, "Cover1") {
  type.field("SelectUI", &Cover1::SelectUI);
}
ENGINE_REGISTER_TYPE(BuyableCover, "BuyableCover") {
  type.field("CHOOSEUI", &BuyableCover::CHOOSEUI)
      .field("BuyUI", &BuyableCover::BuyUI)
      .field("SelectUI", &BuyableCover::SelectUI);
}
ENGINE_REGISTER_TYPE(Cover2, "Cover2") {
  type.base<BuyableCover>();
}
ENGINE_REGISTER_TYPE(Cover3, "Cover3") {
  type.base<BuyableCover>();
}
ENGINE_REGISTER_TYPE(Cover4, "Cover4") {
  type.base<BuyableCover>();
}
