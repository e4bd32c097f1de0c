/*
 * Each of the three behaviours computes its offset or angle from the total running time instead of
 * adding up steps, so uneven frames cause no drift.
 */
#include "game/cameras/Scrollers.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"

void Parallax::onFrameTick() {
  // start is the offset at time 0: with start 0.2 and speed 0.5, four seconds give 2.2.
  offset.x = start + engine::Time::time() * speed;
  if (auto* image = object().getComponent<engine::Image>())
    image->material().setMainTextureOffset(offset);
}

void NO::onPhysicsTick() {
  float u = -(engine::Time::time() * scrollSpeed);
  if (auto* r = object().getComponent<engine::MeshRenderer>()) {
    engine::Material& m = r->material();
    m.setMainTextureOffset({0, u});
    // The same offset as the main texture keeps the bumps aligned with the picture.
    m.setTextureOffset("_BumpMap", {0, u});
  }
}

void SimpleRotation::onFrameTick() {
  // Replaces the whole local rotation, so a tilt set elsewhere is lost.
  transform().setLocalRotation(engine::Quat::angleAxis(speed * engine::Time::time(), {0, 0, 1}));
}

ENGINE_REGISTER_TYPE(Parallax, "Parallax") {
  type.field("speed", &Parallax::speed)
      .field("start", &Parallax::start)
      .field("offset", &Parallax::offset);
}

ENGINE_REGISTER_TYPE(NO, "NO") {
  type.field("scrollSpeed", &NO::scrollSpeed);
}

ENGINE_REGISTER_TYPE(SimpleRotation, "SimpleRotation") {
  type.field("speed", &SimpleRotation::speed);
}
