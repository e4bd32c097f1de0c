#pragma once
// The series of a parking level, level menu and showroom, and the
// preference keys that belong to each series.
#include <cstdint>
#include <string>

#include "game/state/PrefKeys.h"

enum class VehicleType : int32_t { Car = 0, Bus = 1, Truck = 2 };

// The keys of one series: "CarLevelID", "CarLevelNum", "CarMinutes"+i, ...
struct SeriesKeys {
  IntKey levelID;
  IntKey levelNum;
  IntKey vehicleID;
  const char* minutesPrefix;
  const char* secondsPrefix;
  const char* ownedPrefix;

  std::string minutes(int32_t level) const { return numberedKey(minutesPrefix, level); }
  std::string seconds(int32_t level) const { return numberedKey(secondsPrefix, level); }
};

inline const SeriesKeys& seriesKeys(VehicleType type) {
  static const SeriesKeys kKeys[] = {
      {kCarLevelID, kCarLevelNum, kCarID, kCarMinutesPrefix, kCarSecondsPrefix, kCarPrefix},
      {kBusLevelID, kBusLevelNum, kBusID, kBusMinutesPrefix, kBusSecondsPrefix, kBusPrefix},
      {kTruckLevelID, kTruckLevelNum, kTruckID, kTruckMinutesPrefix, kTruckSecondsPrefix, kTruckPrefix},
  };
  const auto i = static_cast<int32_t>(type);
  return kKeys[i >= 0 && i < 3 ? i : 0];
}
