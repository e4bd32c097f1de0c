#pragma once
// The free-roam district: the taxi city's streets, traffic and pedestrians
// with the player on foot, parked cars and bikes to take, a door prop, a
// toy car, a lighthouse with a view of the player and a park of trees.
#include "app/citygen/City.h"
#include "app/citygen/Emit.h"

namespace citygen {

// Adds the scene, its templates, animators and materials to `files`, which
// must already hold the city's own content (its streets are reused).
void emitFreeRoam(const City& city, Files& files);

}  // namespace citygen
