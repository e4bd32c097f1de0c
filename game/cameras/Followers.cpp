/*
 * Three independent behaviours that read a target's position each tick and do nothing without one;
 * SF also moves itself, on the physics tick, while the other two just turn.
 */
#include "game/cameras/Followers.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"

using engine::Vec3;

void SF::onPhysicsTick() {
  engine::Transform* t = target.get();
  if (!t) return;
  float wantedHeight = t->position().y + height;
  // With damping 2 and a 0.02 s tick, 4% of the height gap closes.
  float newHeight = engine::mathf::lerp(transform().position().y, wantedHeight,
                                        heightDamping * engine::Time::deltaTime());
  // The offset runs along the world z axis, so the target's own turning does not swing the camera.
  Vec3 p = t->position() - Vec3{0, 0, 1} * distance;
  p.y = newHeight;
  transform().setPosition(p);
  transform().lookAt(t->position());
}

void View::onFrameTick() {
  if (auto* t = Target.get()) transform().lookAt(t->position(), Vec3::up());
}

void Look::onFrameTick() {
  if (auto* t = target.get()) transform().lookAt(t->position());
}

ENGINE_REGISTER_TYPE(SF, "SF") {
  type.field("target", &SF::target)
      .field("distance", &SF::distance)
      .field("height", &SF::height)
      .field("heightDamping", &SF::heightDamping)
      .field("rotationDamping", &SF::rotationDamping);
}

ENGINE_REGISTER_TYPE(View, "View") {
  type.field("Target", &View::Target);
}

ENGINE_REGISTER_TYPE(Look, "Look") {
  type.field("target", &Look::target);
}
