/*
 * Runs a showroom around ID, the index shared by the vehicle list, the price list and the stored
 * ownership keys. Opening it loads ID and puts that vehicle on display; the arrows change ID and
 * go through browse, which replaces the vehicle and refreshes the rim shop, locks and price. Coins
 * and ownership are read from the preferences when needed, so those hold the real state and the
 * labels only mirror it.
 */
#include "game/garage/CarSelect2.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/data/Spawn.h"
#include "engine/prefs/Prefs.h"
#include "game/state/PrefKeys.h"
#include "game/vehicles/CarInput.h"
#include "game/vehicles/Helper.h"

namespace {
int32_t coins() {
  return engine::Prefs::getInt(kCoins.name, kCoins.def);
}
}  // namespace

void CarSelect2::onFirstFrame() {
  // Whichever showroom opens first grants vehicle 0 of all three types, not just its own. The flag
  // is written after the grants, so it is never set ahead of them.
  if (engine::Prefs::getInt(kFirstRun.name, kFirstRun.def) != kYes) {
    engine::Prefs::setInt(vehicleOwnedKey(VehicleType::Car, 0), kYes);
    engine::Prefs::setInt(vehicleOwnedKey(VehicleType::Bus, 0), kYes);
    engine::Prefs::setInt(vehicleOwnedKey(VehicleType::Truck, 0), kYes);
    engine::Prefs::setInt(kFirstRun.name, kYes);
  }
  ID = engine::Prefs::getInt(vehicleIdKey(vType), 0);
  spawnShown();
  if (auto* t = TotalScore.get()) t->setText(std::to_string(coins()));
  showPrice();
  showOwnership();
}

bool CarSelect2::owned() const {
  return engine::Prefs::getInt(vehicleOwnedKey(vType, ID), 0) == kYes;
}

void CarSelect2::spawnShown() {
  // An index outside the list spawns nothing and leaves tempG as it was.
  if (ID < 0 || static_cast<size_t>(ID) >= cars.size()) return;
  engine::Transform* at = point.get();
  engine::Vec3 p = at ? at->position() : transform().position();
  engine::Quat q = at ? at->rotation() : transform().rotation();
  tempG = engine::spawn(cars[static_cast<size_t>(ID)], p, q);
  // On display, not for driving: the keys a player presses here must not
  // roll it off the turntable, and there is no parking place for its
  // way-finding arrow to point at (it would float over the roof).
  if (auto* shown = tempG.get()) {
    for (auto* input : shown->getComponentsInChildren<CarInput>(true)) input->setEnabled(false);
    for (auto* arrow : shown->getComponentsInChildren<Helper>(true)) arrow->object().setActive(false);
  }
}

void CarSelect2::showOwnership() {
  bool locked = !owned();
  if (auto* o = Lock.get()) o->setActive(locked);
  if (auto* o = Buy.get()) o->setActive(locked);
}

void CarSelect2::showPrice() {
  // Without a price for this index the label keeps its previous text.
  if (ID < 0 || static_cast<size_t>(ID) >= Values.size()) return;
  if (auto* t = CarValue.get()) t->setText(std::to_string(Values[static_cast<size_t>(ID)]));
}

void CarSelect2::NextCar() {
  // The size is made signed before the subtraction, so an empty list gives -1 and ID stays put
  // instead of being compared with a huge unsigned number. With three cars ID stops at 2 and does
  // not wrap round.
  if (ID < static_cast<int32_t>(cars.size()) - 1) ++ID;
  browse();
}

void CarSelect2::PrevCar() {
  if (ID > 0) --ID;
  browse();
}

// ID is stored at every step, bought or not; SelectCar is where ownership is checked. The old
// vehicle must go before spawnShown, since the new one would otherwise share the display spot and
// the tag search could find either.
void CarSelect2::browse() {
  engine::Prefs::setInt(vehicleIdKey(vType), ID);
  auto& scene = object().scene();
  if (auto* tagged = scene.findWithTag(kPlayerVehicleTag)) {
    // The whole vehicle: a truck's tagged tractor stands in a rig with its
    // trailer. Out of view and out of tag searches at once, so the new one
    // is the only vehicle a colour button can find.
    engine::SceneObject& shown = tagged->transform().root()->object();
    shown.setActive(false);
    scene.destroy(shown);
  }
  spawnShown();
  if (auto* shop = ringSport.get()) {
    auto* car = tempG.get();
    // The last two calls take no arguments, so the index and rim set are handed over first. The
    // rim set is null when the car has none.
    shop->setVehicleIndex(ID);
    shop->setRimSet(car ? car->getComponentInChildren<garagekit::RimSet>(true) : nullptr);
    shop->loadRimChoice();
    shop->refreshLocks();
  }
  showOwnership();
  showPrice();
}

void CarSelect2::BuyCar() {
  // A vehicle without an entry in Values costs 0.
  int32_t price =
      ID >= 0 && static_cast<size_t>(ID) < Values.size() ? Values[static_cast<size_t>(ID)] : 0;
  int32_t have = coins();
  // An exact amount is enough: 500 coins buy a vehicle priced 500 and leave 0. When short, only
  // the Shop panel opens and nothing is stored.
  if (have < price) {
    if (auto* o = Shop.get()) o->setActive(true);
    return;
  }
  engine::Prefs::setInt(vehicleOwnedKey(vType, ID), kYes);
  engine::Prefs::setInt(kCoins.name, have - price);
  if (auto* o = Lock.get()) o->setActive(false);
  if (auto* o = Buy.get()) o->setActive(false);
  if (auto* t = TotalScore.get()) t->setText(std::to_string(have - price));
}

void CarSelect2::SelectCar() {
  // A locked vehicle can be looked at but not started, so the button does nothing for it.
  if (!owned()) return;
  engine::Prefs::setInt(vehicleIdKey(vType), ID);
  if (auto* o = Loading.get()) o->setActive(true);
  bool night = engine::Prefs::getInt(kNightMode.name, kNightMode.def) == kYes;
  engine::Runtime::current().scenes().load(night ? LevelNameNight : LevelNameDay);
}

ENGINE_REGISTER_TYPE(CarSelect2, "CarSelect2") {
  type.field("cars", &CarSelect2::cars)
      .field("point", &CarSelect2::point)
      .field("Values", &CarSelect2::Values)
      .field("Lock", &CarSelect2::Lock)
      .field("Shop", &CarSelect2::Shop)
      .field("Buy", &CarSelect2::Buy)
      .field("ID", &CarSelect2::ID)
      .field("TotalScore", &CarSelect2::TotalScore)
      .field("CarValue", &CarSelect2::CarValue)
      .field("Loading", &CarSelect2::Loading)
      .field("LevelNameDay", &CarSelect2::LevelNameDay)
      .field("LevelNameNight", &CarSelect2::LevelNameNight)
      .field("vType", &CarSelect2::vType)
      .field("ringSport", &CarSelect2::ringSport)
      .field("tempG", &CarSelect2::tempG)
      .method("NextCar", &CarSelect2::NextCar)
      .method("PrevCar", &CarSelect2::PrevCar)
      .method("BuyCar", &CarSelect2::BuyCar)
      .method("SelectCar", &CarSelect2::SelectCar);
}
