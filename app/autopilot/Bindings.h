#pragma once
// Presses a panel's button the way a click would: by calling the action
// list bound to a method somewhere under a scene object.
#include <string>

#include "engine/core/SceneObject.h"

namespace autopilot {

// Calls the action list bound to `method` somewhere under `root` (active
// objects only); false when no such binding exists.
bool pressBinding(engine::SceneObject& root, const std::string& method);

}  // namespace autopilot
