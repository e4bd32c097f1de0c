#pragma once
// What stands between the roads and the buildings: kerbs, road markings at
// the junctions (stop lines, zebra crossings), shop fronts with awnings and
// lit windows, parapets and roofs with their plant, a few landmarks, and
// street furniture (lamps, trees, benches, bins, bus stops) with colliders
// where a car can hit it.
//
// The geometry is merged into one model per 60 m square of town (and one of
// the things that glow at night), so the renderer draws and culls it in a
// few dozen pieces.
#include "app/citygen/City.h"
#include "app/citygen/SceneJson.h"

namespace citygen {

// Adds the dressing to `scene` (objects, and edits to the buildings and
// parks it already holds) and writes its models into `files`.
void dressStreets(const City& city, J& scene, Materials& mats, Files& files);

}  // namespace citygen
