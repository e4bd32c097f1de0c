/*
 * Shifts a short position history each tick, compares neighbouring entries, and shows or hides the
 * get-in prompt to match.
 */
#include "game/vehicles/CheckMove.h"

#include "engine/core/Registry.h"
#include "platform/vehicles/VehiclePackage.h"

// The history starts at the origin, so an object resting at x = 10 gives (0, 0, 10), (0, 10, 10),
// then (10, 10, 10) and counts as still from the third tick.
void CheckMove::onCreate() {
  previousLocations.fill(engine::Vec3{});
}

void CheckMove::onFrameTick() {
  for (int k = 0; k + 1 < noMovementFrames; ++k) previousLocations[k] = previousLocations[k + 1];
  if (auto* t = objectTransfom.get()) previousLocations[noMovementFrames - 1] = t->position();
  auto* cm = platform::ControlManager::instance();
  for (int k = 0; k + 1 < noMovementFrames; ++k) {
    if (engine::distance(previousLocations[k], previousLocations[k + 1]) >= noMovementThreshold) {
      isMoving = true;
      if (cm) cm->showGetInPrompt(false);
      return;
    }
    isMoving = false;
    if (cm) cm->showGetInPrompt(true);
  }
}

ENGINE_REGISTER_TYPE(CheckMove, "CheckMove") {
  type.field("objectTransfom", &CheckMove::objectTransfom)
      .field("noMovementThreshold", &CheckMove::noMovementThreshold)
      .field("isMoving", &CheckMove::isMoving);
}
