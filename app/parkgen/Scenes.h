#pragma once
// Writes the parking level scenes ("MainLevel" and its night variant), the
// loading screen and the routes the parking bot follows.
#include <vector>

#include "app/citygen/SceneJson.h"
#include "app/parkgen/Levels.h"

namespace parkgen {

inline constexpr const char* kDayScene = "MainLevel";
inline constexpr const char* kNightScene = "MainLevelNight";
inline constexpr const char* kRoutesFile = "parking/routes.json";

struct SeriesLevels {
  Series series;
  std::vector<Level> levels;
};

void emitScenes(const std::vector<SeriesLevels>& all, citygen::Files& files,
                citygen::Materials& mats);

}  // namespace parkgen
