#pragma once
// The taxi browser of the hub menu: pages through the four taxis, buys
// taxis 2 to 4 with the taxi money and starts the city with the one on show
// (through "CarBuy", which GameSelect reads there).
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

class MainSelect : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Car1;
  engine::Ref<engine::SceneObject> Car2;
  engine::Ref<engine::SceneObject> Car3;
  engine::Ref<engine::SceneObject> Car4;
  engine::Ref<engine::SceneObject> NOCOIN;
  engine::Ref<engine::SceneObject> CarBUY2;
  engine::Ref<engine::SceneObject> CarBUY3;
  engine::Ref<engine::SceneObject> CarBUY4;
  engine::Ref<engine::Text> MoneyText;
  int32_t CarInt = 0;
  int32_t Car2Price = 0;
  int32_t Car3Price = 0;
  int32_t Car4Price = 0;
  int32_t Car2OK = 0;
  int32_t Car3OK = 0;
  int32_t Car4OK = 0;

  void onFirstFrame() override;

  // Arrow, buy, play, test and reset buttons.
  void CarL();
  void CarR();
  void BuyCar2();
  void BuyCar3();
  void BuyCar4();
  void Game1();
  void Game2();
  void Game3();
  void Game4();
  void MONEYTST();
  void DeleData();

 private:
  void showCar();
  void play(int vehicle);
};
