#pragma once
// What the taxi browser and the in-world garage share: the purchase rule for
// taxis 2 to 4 and the test top-up, both on the taxi money
// (LevelMananger::Money, saved as "MoneyPre").
#include <cstdint>

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

// The ownership key of taxi 2, 3 or 4 ("CarBuyMember2" ...).
const char* taxiOwnedKey(int vehicle);

// Too little money: shows `noMoneyPanel` and changes nothing (false).
// Otherwise hides `buyButton` when given, pays, stores the money and the
// ownership, and shows the money in `moneyText` (true).
bool buyTaxi(int vehicle, int32_t price, engine::SceneObject* noMoneyPanel,
             engine::SceneObject* buyButton, engine::Text* moneyText);

// Adds 1000, stores it and shows it.
void addTestMoney(engine::Text* moneyText);
