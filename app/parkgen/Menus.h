#pragma once
// The parking level menus as a template for the main menu
// (templates/menus/parking_levels.json): the main-menu utility, a level
// menu per series (locks, best times, night switch), the vehicle menus,
// and a list of places reached through the loading screen with a fade.
#include <vector>

#include "app/citygen/SceneJson.h"
#include "app/parkgen/Scenes.h"

namespace parkgen {

inline constexpr const char* kMenuTemplate = "templates/menus/parking_levels.json";

void emitMenus(const std::vector<SeriesLevels>& all, citygen::Files& files);

}  // namespace parkgen
