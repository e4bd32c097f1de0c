/*
 * Bundles the preference keys of one series, so code can handle Car, Bus and Truck alike by
 * looking the set up from the type.
 */
#pragma once
// The progress keys of one parking series: "CarLevelID", "CarLevelNum",
// "CarID", "CarMinutes"+i, "CarSeconds"+i, and likewise for Bus and Truck.
#include <cstdint>
#include <string>

#include "game/garage/VehicleType.h"
#include "game/state/PrefKeys.h"

struct SeriesKeys {
  IntKey levelID;
  IntKey levelNum;
  IntKey vehicleID;
  const char* minutesPrefix;
  const char* secondsPrefix;

  std::string minutes(int32_t level) const { return numberedKey(minutesPrefix, level); }
  std::string seconds(int32_t level) const { return numberedKey(secondsPrefix, level); }
};

inline const SeriesKeys& seriesKeys(VehicleType type) {
  // Rows follow the enum's values, Car 0, Bus 1, Truck 2, and must keep that order. The table is
  // static, so the returned reference stays valid.
  static const SeriesKeys kKeys[] = {
      {kCarLevelID, kCarLevelNum, kCarID, kCarMinutesPrefix, kCarSecondsPrefix},
      {kBusLevelID, kBusLevelNum, kBusID, kBusMinutesPrefix, kBusSecondsPrefix},
      {kTruckLevelID, kTruckLevelNum, kTruckID, kTruckMinutesPrefix, kTruckSecondsPrefix},
  };
  const auto i = static_cast<int32_t>(type);
  // A value outside 0 to 2 gets the Car keys.
  return kKeys[i >= 0 && i < 3 ? i : 0];
}
