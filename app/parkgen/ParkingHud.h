#pragma once
// The level scene's HUD: hits, time limit and hold countdown, the driving
// controls, the pause panel and each series' finish and fail panels.
#include <string>

#include "app/citygen/SceneJson.h"
#include "app/parkgen/Vehicles.h"

namespace parkgen {

// The ids of a series' finish and fail panels and their lines, which the
// level's manager points at.
struct SeriesUi {
  std::string finish, fail, stars[3], score, best, current, loading;
};
SeriesUi seriesUi(Series s);

citygen::J hud();

}  // namespace parkgen
