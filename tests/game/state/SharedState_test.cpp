/*
 * Checks two separate things: reset callbacks kept per owner name, and the spelling and defaults
 * of preference keys. The first test lets its callbacks write two variables, runs one reset and
 * reads the variables to see which callbacks ran. The key tests share nothing with it and compare
 * built keys and constants with literal values.
 */
#include "game/state/SharedState.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/state/PrefKeys.h"

namespace {

// Both start values differ from what the surviving callbacks write, so a callback that did not run
// shows: 7 must become 0 and true must become false.
int gCounter = 7;
bool gFlag = true;

TEST(SharedState, ResetRunsEveryOwnersCallbackAndLaterRegistrationReplaces) {
  addSharedStateReset("test.Counter", [] { gCounter = 0; });
  addSharedStateReset("test.Flag", [] { gFlag = true; });
  // Same owner again: the newer callback wins, the owner is listed once.
  addSharedStateReset("test.Flag", [] { gFlag = false; });
  resetSharedStateForTests();
  EXPECT_EQ(gCounter, 0);
  EXPECT_FALSE(gFlag);
  auto owners = sharedStateOwners();
  EXPECT_EQ(std::count(owners.begin(), owners.end(), "test.Flag"), 1);
  EXPECT_EQ(std::count(owners.begin(), owners.end(), "test.Counter"), 1);
}

TEST(PrefKeys, NumberedKeysHaveNoLeadingZerosAndRingKeysStartWithTheModel) {
  struct Case {
    std::string got;
    const char* want;
  };
  const Case cases[] = {
      {numberedKey(kCarMinutesPrefix, 12), "CarMinutes12"},
      {numberedKey(kTruckSecondsPrefix, 0), "TruckSeconds0"},
      {numberedKey(kBusPrefix, 3), "Bus3"},
      {numberedKey(kCarColorPrefix, 5), "CarColor5"},
      {ringKey(2, 4), "2Ring4"},
      {ringIdKey(7), "7RingID"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(PrefKeys, TaxiKeysKeepTheirStoredNamesAndDefaults) {
  EXPECT_STREQ(kMoneyPre.name, "MoneyPre");
  EXPECT_EQ(kMoneyPre.def, 0);
  EXPECT_STREQ(kPassen.name, "Passen");
  EXPECT_STREQ(kSceneToLoad.def, "");
  EXPECT_STREQ(kSceneToLoadFallback, "MainMenu");
  EXPECT_EQ(kStartingCoins, 1400);
  EXPECT_EQ(kYes, 3);
  EXPECT_EQ(kTaxiYes, 1);
}

}  // namespace
