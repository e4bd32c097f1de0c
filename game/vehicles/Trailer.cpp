/*
 * Copies wheel collider poses onto the models paired with them by index, and sets each wheel's
 * torque from its ground contact, after a first frame that prepares the rigidbody.
 */
#include "game/vehicles/Trailer.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/WheelCollider.h"

void Trailer::onFirstFrame() {
  // The body is reached through the first wheel, so an empty list or first slot leaves its centre
  // of mass unchanged.
  if (!Wheel_Colliders.empty())
    if (auto* wheel = Wheel_Colliders.front().get())
      if (auto* body = wheel->attachedRigidbody()) body->setCenterOfMass(centerOfMass);
  rigid = object().getComponent<engine::Rigidbody>();
  if (auto* body = rigid.get()) body->interpolate = true;
}

void Trailer::onFrameTick() {
  for (size_t i = 0; i < Wheel_Colliders.size(); ++i) {
    engine::WheelCollider* wheel = Wheel_Colliders[i].get();
    if (!wheel) continue;
    // A wheel with no model still gets its torque below.
    if (i < Wheel_Transforms.size())
      if (auto* model = Wheel_Transforms[i].get()) {
        engine::Vec3 p;
        engine::Quat q;
        wheel->getWorldPose(p, q);
        model->setPositionAndRotation(p, q);
      }
    wheel->motorTorque = wheel->isGrounded() ? 0.3f : 0.0f;
  }
}

ENGINE_REGISTER_TYPE(Trailer, "Trailer") {
  type.field("Wheel_Colliders", &Trailer::Wheel_Colliders)
      .field("Wheel_Transforms", &Trailer::Wheel_Transforms)
      .field("rigid", &Trailer::rigid)
      .field("centerOfMass", &Trailer::centerOfMass);
}
