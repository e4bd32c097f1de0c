/*
 * Turns the vehicle's collisions with obstacles into hits on the level's ParkingManager. A counted
 * hit raises the manager's total, lets the obstacle add its own reaction through onHit() and
 * starts that obstacle's cooldown. The fourth hit opens the fail panel and destroys the manager,
 * which ends the level's scoring and clock.
 */
#include "game/level/parking/Obstacles.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

void CollisionItem::onFirstFrame() {
  if (engine::SceneObject* o = object().scene().findWithTag("Manager"))
    triggerManager = o->getComponent<ParkingManager>();
}

void CollisionItem::onCollisionEnter(const engine::Collision& collision) {
  // CanCollid is true while the cooldown runs; hits are ignored until it is false again.
  if (!collision.object || !collision.object->compareTag("Player") || CanCollid) return;
  ParkingManager* m = triggerManager.get();
  if (!m) return;
  m->CollisionCount += 1;
  if (auto* alarm = m->AlarmSound.get()) alarm->play();
  onHit();
  CanCollid = true;
  startSequence(cooldown());
  if (auto* t = m->CollistionCountText.get()) t->setText(std::to_string(m->CollisionCount));
  if (m->CollisionCount <= 3) return;
  // Comes before the manager is destroyed, because ParkingFailReason reads the hit count from it
  // as the panel opens.
  if (auto* failed = m->FailedMenu.get()) failed->setActive(true);
  if (freezesOnFail()) {
    if (auto* controls = m->Controller.get()) controls->setActive(false);
    m->freezePlayer();
  }
  // No finish check still under way may score a failed level.
  m->stopAllSequences();
  object().scene().destroy(*m);
}

engine::Sequence CollisionItem::cooldown() {
  co_await engine::waitSeconds(3.0f);
  CanCollid = false;
}

void CollisionItemCar::onHit() {
  startSequence(alarm());
  if (auto* siren = object().getComponent<engine::AudioSource>()) siren->play();
}

engine::Sequence CollisionItemCar::alarm() {
  const engine::WaitSeconds blink{AlarmDelay};
  for (;;) {
    // Each light flips its own state, so lights that start out opposite blink in turn.
    for (auto& light : AlarmLights)
      if (auto* l = light.get()) l->setEnabled(!l->enabled());
    co_await blink;
  }
}

ENGINE_REGISTER_TYPE(CollisionItem, "CollisionItem") {
  type.field("triggerManager", &CollisionItem::triggerManager);
}
ENGINE_REGISTER_TYPE(CollisionItemCar, "CollisionItemCar") {
  type.field("AlarmLights", &CollisionItemCar::AlarmLights)
      .field("AlarmDelay", &CollisionItemCar::AlarmDelay);
}
