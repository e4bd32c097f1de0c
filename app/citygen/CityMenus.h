#pragma once
// The taxi city's menus and control choices: the three on-screen driving
// layouts with their switch, the drop-down menu, and the options loader.
#include "app/citygen/SceneJson.h"

namespace citygen {

// The driving controls (object "driverGui"): layout 0 pedals right and
// steering left, layout 1 the mirror image, layout 2 a steering wheel and
// foot pedals; each layout's hand brake is its pair. The gear and the view
// key are shared by all three.
J drivingControls();
// The drop-down menu (Escape or its button): main menu, restart,
// leaderboard, control layout.
J topMenu();
// The free-roam district's drop-down: resume, main menu.
J districtMenu();
// Applies the ambient-sound and sea options to the given objects (a scene
// without a sea passes an empty id).
J settingsLoader(const std::string& ambientId, const std::string& seaId);

}  // namespace citygen
