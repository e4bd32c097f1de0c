#pragma once
// The showrooms of the three series ("Garage Car", "Garage Bus", "Garage
// Truck"): each places the showroom template with its series' vehicle list
// and prices (the same list the levels' CarLoader spawns from), sized to
// the series.
#include "app/citygen/SceneJson.h"

namespace parkgen {

// Scene name of a series' showroom, as the level panels' garage buttons load it.
std::string showroomScene(int series);

void emitShowrooms(citygen::Files& files);

}  // namespace parkgen
