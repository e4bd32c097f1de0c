#pragma once
// Parts of the taxi city's scene beyond the level's own panels: the route
// arrow and minimap, the first-run hint, and the splash
// and notice of a taxi gone into the harbour.
#include "app/citygen/SceneJson.h"
#include "platform/vehicles/RoadGraph.h"

namespace citygen {

// HUD pieces (children of the canvas).
J guidance(const platform::RoadGraph& roads);
J firstRunHint();
J harbourNotice();
// The splash in the world, shown where the taxi went in; holds the
// HarbourSplash behaviour, which also shows `harbourNotice()`.
J harbourSplash(Materials& mats);

}  // namespace citygen
