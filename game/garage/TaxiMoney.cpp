/*
 * Changes the taxi money in memory, in the store and on the label together, so the three stay in
 * step.
 */
#include "game/garage/TaxiMoney.h"

#include <string>

#include "engine/prefs/Prefs.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/state/PrefKeys.h"

// Numbers other than 2 and 3 get taxi 4's key, so callers must pass 2 to 4.
const char* taxiOwnedKey(int vehicle) {
  switch (vehicle) {
    case 2:
      return kCarBuyMember2.name;
    case 3:
      return kCarBuyMember3.name;
    default:
      return kCarBuyMember4.name;
  }
}

bool buyTaxi(int vehicle, int32_t price, engine::SceneObject* noMoneyPanel,
             engine::SceneObject* buyButton, engine::Text* moneyText) {
  // An exact amount is enough: 500 buys a taxi priced 500 and leaves 0. Money must have been
  // loaded from the store beforehand.
  if (LevelMananger::Money < price) {
    if (noMoneyPanel) noMoneyPanel->setActive(true);
    return false;
  }
  if (buyButton) buyButton->setActive(false);
  LevelMananger::Money -= price;
  engine::Prefs::setInt(kMoneyPre.name, LevelMananger::Money);
  engine::Prefs::setInt(taxiOwnedKey(vehicle), kTaxiYes);
  if (moneyText) moneyText->setText(std::to_string(LevelMananger::Money));
  return true;
}

void addTestMoney(engine::Text* moneyText) {
  LevelMananger::Money += 1000;
  engine::Prefs::setInt(kMoneyPre.name, LevelMananger::Money);
  if (moneyText) moneyText->setText(std::to_string(LevelMananger::Money));
}
