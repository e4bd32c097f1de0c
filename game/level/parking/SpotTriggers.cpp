/*
 * Turns trigger events into the six flags that ParkingManager::parked() combines. Corner volumes
 * each write one numbered flag, and front and back volumes write theirs only for the matching tag.
 */
#include "game/level/parking/SpotTriggers.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

// Runs on every stay event, so if one collider leaves while another is still inside, the next stay
// sets the flag again.
void ParkingTrigger::report(engine::Collider& other, bool inside) {
  ParkingManager* m = tManager.get();
  if (!m || !(other.compareTag("Player") || other.compareTag("Trailer"))) return;
  bool* flags[] = {&m->t0, &m->t1, &m->t2, &m->t3};
  // Numbers count from 1: tNum 1 drives t0 and 4 drives t3. Others are ignored.
  if (tNum >= 1 && tNum <= 4) *flags[tNum - 1] = inside;
}

void TriggerFrontBack::report(engine::Collider& other, bool inside) {
  ParkingManager* m = manager.get();
  if (!m) return;
  if (triggerType == TriggerType::Front && other.compareTag("Front")) m->tFront = inside;
  if (triggerType == TriggerType::Back && other.compareTag("Back")) m->tBack = inside;
}

ENGINE_REGISTER_TYPE(ParkingTrigger, "ParkingTrigger") {
  type.field("tNum", &ParkingTrigger::tNum).field("tManager", &ParkingTrigger::tManager);
}
ENGINE_REGISTER_ENUM(TriggerType, "TriggerType") {
  type.value("Front", TriggerType::Front).value("Back", TriggerType::Back);
}
ENGINE_REGISTER_TYPE(TriggerFrontBack, "TriggerFrontBack") {
  type.field("manager", &TriggerFrontBack::manager)
      .field("triggerType", &TriggerFrontBack::triggerType);
}
