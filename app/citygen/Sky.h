#pragma once
// Over and round the town: clouds drifting high above it, and foam where
// the harbour water meets the quay.
#include "app/citygen/City.h"
#include "app/citygen/SceneJson.h"

namespace citygen {

void addSkyAndShore(J& scene, Materials& mats, Files& files);

}  // namespace citygen
