/*
 * Keeps one of four taxis active and shows parked covers for the other three. The stored choice is
 * loaded on the first frame and applied once on the first tick; after that, the choose buttons go
 * through choose, which parks the other taxis, stores the new choice and swaps the active objects.
 * Purchases are passed on to buyTaxi with the price and the texts or panels it may need.
 */
#include "game/garage/CarSelect.h"

#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/TaxiMoney.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/state/PrefKeys.h"
#include "game/state/SharedState.h"

namespace {
// The copies are static and outlive any one CarSelect, so they are put back to 0 through the
// shared reset. The constant exists only so that its initialiser registers the function at program
// start.
const bool kResetRegistered = addSharedStateReset("CarSelect", [] {
  CarSelect::CarSelectChoose = 0;
  CarSelect::CarBuy2 = 0;
  CarSelect::CarBuy3 = 0;
  CarSelect::CarBuy4 = 0;
});
}  // namespace

void CarSelect::onFirstFrame() {
  CarSelectChoose = engine::Prefs::getInt(kCarSelectChoose.name, kCarSelectChoose.def);
  CarBuy2 = engine::Prefs::getInt(kCarBuyMember2.name, kCarBuyMember2.def);
  CarBuy3 = engine::Prefs::getInt(kCarBuyMember3.name, kCarBuyMember3.def);
  CarBuy4 = engine::Prefs::getInt(kCarBuyMember4.name, kCarBuyMember4.def);
  // The depot does not load the money (the menu or the city did); it shows
  // it so the player knows what the parked taxis are up against.
  if (MoneyText) MoneyText->setText(std::to_string(LevelMananger::Money));
}

void CarSelect::onFrameTick() {
  // Applied once only; later changes come from choose.
  if (startg) return;
  startg = true;
  // A stored value outside 0 to 3 leaves the taxis and covers as the scene set them.
  if (CarSelectChoose >= 0 && CarSelectChoose <= 3) showDriven(CarSelectChoose);
}

void CarSelect::showDriven(int n) {
  // The two arrays must stay in the same order, as one index addresses a taxi and its cover. With
  // n = 2, Car3 and the covers of 1, 2 and 4 are active.
  engine::Ref<engine::SceneObject>* cars[4] = {&Car1, &Car2, &Car3, &Car4};
  engine::Ref<engine::SceneObject>* covers[4] = {&Car1Cover, &Car2Cover, &Car3Cover, &Car4Cover};
  for (int i = 0; i < 4; ++i) {
    if (auto* car = cars[i]->get()) car->setActive(i == n);
    if (auto* cover = covers[i]->get()) cover->setActive(i != n);
  }
}

void CarSelect::choose(int n) {
  engine::Ref<engine::SceneObject>* cars[4] = {&Car1, &Car2, &Car3, &Car4};
  engine::Ref<engine::Transform>* spots[4] = {&Car1Pos, &Car2Pos, &Car3Pos, &Car4Pos};
  engine::Ref<engine::SceneObject>* panels[4] = {&SelectUI1, &SelectUI2, &SelectUI3, &SelectUI4};
  for (int i = 0; i < 4; ++i) {
    // The chosen taxi is not moved, so it becomes active where it already stands. The others go
    // back to their spots before showDriven switches them off, and one lacking its object or spot
    // is left in place.
    if (i == n) continue;
    auto* car = cars[i]->get();
    auto* spot = spots[i]->get();
    if (car && spot)
      car->transform().setPositionAndRotation(spot->position(), engine::Quat::euler({0, -90, 0}));
  }
  engine::Prefs::setInt(kCarSelectChoose.name, n);
  showDriven(n);
  // Closed directly, because Cover1 has no exit handler that would take its panel down.
  if (auto* panel = panels[n]->get()) panel->setActive(false);
}

void CarSelect::ChooseCar1() {
  choose(0);
}
void CarSelect::ChooseCar2() {
  choose(1);
}
void CarSelect::ChooseCar3() {
  choose(2);
}
void CarSelect::ChooseCar4() {
  choose(3);
}

// Buying counts taxis from 1 while choosing counts from 0: Car2 is number 2 here but choose(1)
// above.
void CarSelect::BuyCar2() {
  buyTaxi(2, Car2Price, NOCOIN.get(), nullptr, MoneyText.get());
}
void CarSelect::BuyCar3() {
  buyTaxi(3, Car3Price, NOCOIN.get(), nullptr, MoneyText.get());
}
void CarSelect::BuyCar4() {
  buyTaxi(4, Car4Price, NOCOIN.get(), nullptr, MoneyText.get());
}

void CarSelect::MONEYTST() {
  addTestMoney(MoneyText.get());
}

ENGINE_REGISTER_TYPE(CarSelect, "CarSelect") {
  type.field("MoneyText", &CarSelect::MoneyText)
      .field("Car2Price", &CarSelect::Car2Price)
      .field("Car3Price", &CarSelect::Car3Price)
      .field("Car4Price", &CarSelect::Car4Price)
      .field("Car1", &CarSelect::Car1)
      .field("Car1Cover", &CarSelect::Car1Cover)
      .field("Car2", &CarSelect::Car2)
      .field("Car2Cover", &CarSelect::Car2Cover)
      .field("Car3", &CarSelect::Car3)
      .field("Car3Cover", &CarSelect::Car3Cover)
      .field("Car4", &CarSelect::Car4)
      .field("Car4Cover", &CarSelect::Car4Cover)
      .field("NOCOIN", &CarSelect::NOCOIN)
      .field("SelectUI1", &CarSelect::SelectUI1)
      .field("SelectUI2", &CarSelect::SelectUI2)
      .field("SelectUI3", &CarSelect::SelectUI3)
      .field("SelectUI4", &CarSelect::SelectUI4)
      .field("Car1Pos", &CarSelect::Car1Pos)
      .field("Car2Pos", &CarSelect::Car2Pos)
      .field("Car3Pos", &CarSelect::Car3Pos)
      .field("Car4Pos", &CarSelect::Car4Pos)
      .method("ChooseCar1", &CarSelect::ChooseCar1)
      .method("ChooseCar2", &CarSelect::ChooseCar2)
      .method("ChooseCar3", &CarSelect::ChooseCar3)
      .method("ChooseCar4", &CarSelect::ChooseCar4)
      .method("BuyCar2", &CarSelect::BuyCar2)
      .method("BuyCar3", &CarSelect::BuyCar3)
      .method("BuyCar4", &CarSelect::BuyCar4)
      .method("MONEYTST", &CarSelect::MONEYTST);
}
