/*
 * Runs a four-taxi browser on top of a money total shared with other code through the static
 * LevelMananger::Money. The first frame shows taxi 1, loads the saved money into that static and
 * hides the buy buttons of taxis already owned. Purchases go to buyTaxi, which checks and changes
 * the same static, so the load has to come before any purchase. Starting a game records the taxi
 * as a zero-based number and then loads "PreLoadGame".
 */
#include "game/garage/MainSelect.h"

#include <string>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/TaxiMoney.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/state/PrefKeys.h"

void MainSelect::onFirstFrame() {
  CarInt = 0;
  showCar();
  // buyTaxi and addTestMoney write this static back to the store, so it must hold the saved amount
  // before either runs.
  LevelMananger::Money = engine::Prefs::getInt(kMoneyPre.name, kMoneyPre.def);
  if (MoneyText) MoneyText->setText(std::to_string(LevelMananger::Money));
  int32_t* owned[3] = {&Car2OK, &Car3OK, &Car4OK};
  engine::Ref<engine::SceneObject>* buttons[3] = {&CarBUY2, &CarBUY3, &CarBUY4};
  // Index 0 stands for taxi 2, hence i + 2 in the key; taxi 1 has neither a buy button nor a
  // price.
  for (int i = 0; i < 3; ++i) {
    *owned[i] = engine::Prefs::getInt(taxiOwnedKey(i + 2), 0);
    if (*owned[i] == kTaxiYes)
      if (auto* button = buttons[i]->get()) button->setActive(false);
  }
}

// Exactly one index matches CarInt, so showing one taxi also hides the other three; CarInt must
// stay within 0 to 3.
void MainSelect::showCar() {
  engine::Ref<engine::SceneObject>* cars[4] = {&Car1, &Car2, &Car3, &Car4};
  for (int i = 0; i < 4; ++i)
    if (auto* car = cars[i]->get()) car->setActive(i == CarInt);
}

// Stops at the first taxi, whereas CarR wraps from index 3 to 0.
void MainSelect::CarL() {
  if (CarInt > 0) --CarInt;
  showCar();
}

void MainSelect::CarR() {
  CarInt = CarInt >= 3 ? 0 : CarInt + 1;
  showCar();
}

void MainSelect::BuyCar2() {
  buyTaxi(2, Car2Price, NOCOIN.get(), CarBUY2.get(), MoneyText.get());
}
void MainSelect::BuyCar3() {
  buyTaxi(3, Car3Price, NOCOIN.get(), CarBUY3.get(), MoneyText.get());
}
void MainSelect::BuyCar4() {
  buyTaxi(4, Car4Price, NOCOIN.get(), CarBUY4.get(), MoneyText.get());
}

// Taxis count from 1 here but from 0 in the store: Game3 passes 3 and saves 2. The number comes
// from the button pressed, not from CarInt.
void MainSelect::play(int vehicle) {
  engine::Prefs::setInt(kCarBuy.name, vehicle - 1);
  engine::Runtime::current().scenes().load("PreLoadGame");
}

void MainSelect::Game1() {
  play(1);
}
void MainSelect::Game2() {
  play(2);
}
void MainSelect::Game3() {
  play(3);
}
void MainSelect::Game4() {
  play(4);
}

void MainSelect::MONEYTST() {
  addTestMoney(MoneyText.get());
}

void MainSelect::DeleData() {
  engine::Prefs::deleteAll();
  // The money, the ownership and the hidden buy buttons in memory still
  // describe the erased store: reopen the scene so it starts as on a first
  // install instead of letting old money be spent and saved again.
  engine::Runtime::current().scenes().reload();
}

ENGINE_REGISTER_TYPE(MainSelect, "MainSelect") {
  type.field("Car1", &MainSelect::Car1)
      .field("Car2", &MainSelect::Car2)
      .field("Car3", &MainSelect::Car3)
      .field("Car4", &MainSelect::Car4)
      .field("NOCOIN", &MainSelect::NOCOIN)
      .field("CarBUY2", &MainSelect::CarBUY2)
      .field("CarBUY3", &MainSelect::CarBUY3)
      .field("CarBUY4", &MainSelect::CarBUY4)
      .field("MoneyText", &MainSelect::MoneyText)
      .field("CarInt", &MainSelect::CarInt)
      .field("Car2Price", &MainSelect::Car2Price)
      .field("Car3Price", &MainSelect::Car3Price)
      .field("Car4Price", &MainSelect::Car4Price)
      .field("Car2OK", &MainSelect::Car2OK)
      .field("Car3OK", &MainSelect::Car3OK)
      .field("Car4OK", &MainSelect::Car4OK)
      .method("CarL", &MainSelect::CarL)
      .method("CarR", &MainSelect::CarR)
      .method("BuyCar2", &MainSelect::BuyCar2)
      .method("BuyCar3", &MainSelect::BuyCar3)
      .method("BuyCar4", &MainSelect::BuyCar4)
      .method("Game1", &MainSelect::Game1)
      .method("Game2", &MainSelect::Game2)
      .method("Game3", &MainSelect::Game3)
      .method("Game4", &MainSelect::Game4)
      .method("MONEYTST", &MainSelect::MONEYTST)
      .method("DeleData", &MainSelect::DeleData);
}
