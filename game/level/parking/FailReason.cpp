/*
 * Sets the fail panel's text as the panel is activated, choosing it by the hit count of the
 * scene's ParkingManager.
 */
#include "game/level/parking/FailReason.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "game/level/parking/ParkingManager.h"

void ParkingFailReason::onActivate() {
  auto* manager = engine::Runtime::current().scene().findComponent<ParkingManager>(true);
  if (!manager || !reasonText) return;
  // With 3 hits the time text shows, with 4 the hits text.
  reasonText->setText(manager->CollisionCount > 3 ? kHitsText : kTimeText);
}

ENGINE_REGISTER_TYPE(ParkingFailReason, "ParkingFailReason") {
  type.field("reasonText", &ParkingFailReason::reasonText);
}
