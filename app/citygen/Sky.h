#pragma once
// Over and round the town: clouds drifting high above it, the harbour's
// water surface, and foam where the water meets the quay.
#include "app/citygen/City.h"
#include "app/citygen/SceneJson.h"

namespace citygen {

// The water surface: a unit square (scaled by its object) split into a
// grid, so the water's per-vertex sky reflection follows the view.
constexpr const char* kWaterSurfaceModel = "models/city/water.obj";

void addSkyAndShore(J& scene, Materials& mats, Files& files);

}  // namespace citygen
