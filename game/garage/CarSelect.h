#pragma once
// The in-world taxi depot: four taxis stand at parking spots; the one the
// player drives (tagged "CarSelect") rolls up beside a parked copy, whose
// Cover behaviour opens that taxi's offer panel with its buy and choose
// buttons. Choosing parks the others and swaps the driven taxi.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

class CarSelect : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> MoneyText;
  int32_t Car2Price = 0;
  int32_t Car3Price = 0;
  int32_t Car4Price = 0;
  engine::Ref<engine::SceneObject> Car1;
  engine::Ref<engine::SceneObject> Car1Cover;
  engine::Ref<engine::SceneObject> Car2;
  engine::Ref<engine::SceneObject> Car2Cover;
  engine::Ref<engine::SceneObject> Car3;
  engine::Ref<engine::SceneObject> Car3Cover;
  engine::Ref<engine::SceneObject> Car4;
  engine::Ref<engine::SceneObject> Car4Cover;
  engine::Ref<engine::SceneObject> NOCOIN;
  engine::Ref<engine::SceneObject> SelectUI1;
  engine::Ref<engine::SceneObject> SelectUI2;
  engine::Ref<engine::SceneObject> SelectUI3;
  engine::Ref<engine::SceneObject> SelectUI4;
  engine::Ref<engine::Transform> Car1Pos;
  engine::Ref<engine::Transform> Car2Pos;
  engine::Ref<engine::Transform> Car3Pos;
  engine::Ref<engine::Transform> Car4Pos;

  // Copies of "CarSelectChoose" and "CarBuyMember2" ... "CarBuyMember4".
  static inline int32_t CarSelectChoose = 0;
  static inline int32_t CarBuy2 = 0;
  static inline int32_t CarBuy3 = 0;
  static inline int32_t CarBuy4 = 0;

  void onFirstFrame() override;
  void onFrameTick() override;

  // Buttons of the offer panels and the test button.
  void ChooseCar1();
  void ChooseCar2();
  void ChooseCar3();
  void ChooseCar4();
  void BuyCar2();
  void BuyCar3();
  void BuyCar4();
  void MONEYTST();

 private:
  // Vehicle n (0..3) active and its parked copy hidden; the others parked.
  void showDriven(int n);
  void choose(int n);

  bool startg = false;
};
