#pragma once
// A series' objects in the level scene: its follow camera and level loader,
// and each level's manager, painted spot with its volumes, obstacles and
// the start where the chosen vehicle is spawned.
#include <vector>

#include "app/citygen/SceneJson.h"
#include "app/parkgen/Levels.h"
#include "app/parkgen/Lot.h"

namespace parkgen {

citygen::J seriesGroup(Series s, const std::vector<Level>& levels, const Look& look);

}  // namespace parkgen
