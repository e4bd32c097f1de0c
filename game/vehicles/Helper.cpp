/*
 * Turns an object toward a tagged target on each tick, once a short start-up sequence has
 * finished, and disables its mesh when the target is near.
 */
#include "game/vehicles/Helper.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

void Helper::onFirstFrame() {
  startSequence(startUp());
}

engine::Sequence Helper::startUp() {
  if (engine::Runtime::current().scenes().activeSceneName() == "Garage") {
    // Ends the sequence here, so Started stays false on the object being destroyed.
    object().scene().destroy(object());
    co_return;
  }
  co_await engine::waitSeconds(0.02f);
  Started = true;
  Target = object().scene().findWithTag("ParkPlace");
}

void Helper::onFrameTick() {
  if (!Started) return;
  engine::Transform& t = transform();
  t.setEulerAngles({0.0f, t.eulerAngles().y, 0.0f});
  engine::SceneObject* target = Target.get();
  if (!target) return;
  const engine::Vec3 goal = target->transform().position();
  // The limit itself counts as near: with DistanceToHide at 5, a distance of 5 hides the mesh and
  // 5.1 turns the object.
  if (engine::distance(t.position(), goal) <= DistanceToHide) {
    if (auto* r = object().getComponentInChildren<engine::MeshRenderer>()) r->setEnabled(false);
  } else {
    t.lookAt(goal);
  }
}

ENGINE_REGISTER_TYPE(Helper, "Helper") {
  type.field("Target", &Helper::Target)
      .field("DistanceToHide", &Helper::DistanceToHide)
      .field("Started", &Helper::Started);
}
