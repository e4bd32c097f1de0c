/*
 * Keeps the shop's rim index, the rims on the car and the stored choice in step. The car comes
 * either from the showroom's setters or from the first frame tick; loadRimChoice then picks the
 * starting rim, and browse and BuyRim change it from there. Ownership and coins are read from the
 * preferences at each use, so refreshLocks must run after a change for the labels and buttons to
 * follow.
 */
#include "platform/garage_kit/RimShop.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"

namespace garagekit {

namespace {
constexpr int32_t kOwned = 3;
}

void RimShop::onFrameTick() {
  if (bound_) return;
  bound_ = true;
  // The showroom only calls in when the player changes the car; the first
  // car is spawned before any frame tick, so it is on display now.
  vehicle_ = engine::Prefs::getInt(idKey, 0);
  if (auto* car = object().scene().findWithTag(vehicleTag))
    rims_ = car->getComponentInChildren<RimSet>();
  loadRimChoice();
  refreshLocks();
}

bool RimShop::owned(int32_t rim) const {
  return rim == 0 || engine::Prefs::getInt(rimOwnedKey(vehicle_, rim), 0) == kOwned;
}

// Setting bound_ here keeps a later first tick from replacing the car the showroom has already
// handed over. A stored rim that is out of range or not owned falls back to rim 0, without
// rewriting the stored choice.
void RimShop::loadRimChoice() {
  bound_ = true;
  RimSet* rims = rims_.get();
  if (!rims || rims->count() == 0) return;
  shown_ = engine::Prefs::getInt(rimChoiceKey(vehicle_), 0);
  if (shown_ < 0 || shown_ >= rims->count() || !owned(shown_)) shown_ = 0;
  rims->show(shown_);
}

// With no rim set the name is empty, nothing counts as locked and the price reads "OWNED".
void RimShop::refreshLocks() {
  RimSet* rims = rims_.get();
  bool locked = rims && !owned(shown_);
  if (auto* o = lockSign.get()) o->setActive(locked);
  if (auto* o = buyButton.get()) o->setActive(locked);
  if (auto* t = rimName.get()) t->setText(rims ? rims->name(shown_) : std::string());
  if (auto* t = rimPrice.get())
    t->setText(locked ? std::to_string(rims->price(shown_)) : std::string("OWNED"));
  if (auto* t = coinsText.get()) t->setText(std::to_string(engine::Prefs::getInt(coinsKey, 0)));
}

void RimShop::browse(int32_t step) {
  RimSet* rims = rims_.get();
  if (!rims || rims->count() == 0) return;
  // Adding the count keeps the left side of % from going negative when stepping back: with 4 rims,
  // going back from rim 0 gives (0 - 1 + 4) % 4 = 3.
  shown_ = (shown_ + step + rims->count()) % rims->count();
  rims->show(shown_);
  // A locked rim is only previewed; the stored choice stays on the last owned rim shown.
  if (owned(shown_)) engine::Prefs::setInt(rimChoiceKey(vehicle_), shown_);
  refreshLocks();
}

void RimShop::NextRim() {
  browse(1);
}
void RimShop::PrevRim() {
  browse(-1);
}

// Coins equal to the price are enough. A purchase also stores the rim as the car's choice, since
// browse skipped that while it was locked.
void RimShop::BuyRim() {
  RimSet* rims = rims_.get();
  if (!rims || owned(shown_)) return;
  int32_t coins = engine::Prefs::getInt(coinsKey, 0);
  int32_t price = rims->price(shown_);
  if (coins < price) {
    if (auto* o = notEnoughCoins.get()) o->setActive(true);
    return;
  }
  engine::Prefs::setInt(rimOwnedKey(vehicle_, shown_), kOwned);
  engine::Prefs::setInt(coinsKey, coins - price);
  engine::Prefs::setInt(rimChoiceKey(vehicle_), shown_);
  refreshLocks();
}

}  // namespace garagekit

// The private members are left out: they hold running state that the first tick or the showroom's
// calls fill in.
ENGINE_REGISTER_TYPE(garagekit::RimShop, "garagekit.RimShop") {
  type.field("coinsKey", &garagekit::RimShop::coinsKey)
      .field("idKey", &garagekit::RimShop::idKey)
      .field("vehicleTag", &garagekit::RimShop::vehicleTag)
      .field("rimName", &garagekit::RimShop::rimName)
      .field("rimPrice", &garagekit::RimShop::rimPrice)
      .field("coinsText", &garagekit::RimShop::coinsText)
      .field("lockSign", &garagekit::RimShop::lockSign)
      .field("buyButton", &garagekit::RimShop::buyButton)
      .field("notEnoughCoins", &garagekit::RimShop::notEnoughCoins)
      .method("NextRim", &garagekit::RimShop::NextRim)
      .method("PrevRim", &garagekit::RimShop::PrevRim)
      .method("BuyRim", &garagekit::RimShop::BuyRim);
}
