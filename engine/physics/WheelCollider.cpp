#include "engine/physics/WheelCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/reflect/Registry.h"

namespace engine {

bool WheelCollider::isGrounded() const {
  return rec_ && rec_->body && rec_->grounded;
}

float WheelCollider::rpm() const {
  return rec_ ? rec_->omega * 60.0f / (2.0f * kPi) : 0.0f;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  Quat r = t.rotation();
  Vec3 up = r * Vec3::up();
  float length = rec_ && rec_->body && rec_->grounded ? rec_->length : suspensionDistance + radius;
  position = t.transformPoint(center) - up * (length - radius);
  float spin = rec_ ? rec_->spinRadians * kRad2Deg : 0.0f;
  rotation = (r * Quat::angleAxis(steerAngle, Vec3::up()) * Quat::angleAxis(spin, Vec3::right()))
                 .normalized();
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
  if (!isGrounded()) return false;
  hit.point = rec_->point;
  hit.normal = rec_->normal;
  hit.forwardDir = rec_->forwardDir;
  hit.sidewaysDir = rec_->sidewaysDir;
  hit.force = rec_->force;
  hit.forwardSlip = rec_->forwardSlip;
  hit.sidewaysSlip = rec_->sidewaysSlip;
  hit.collider = rec_->ground.get();
  return true;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  if (rec_ && rec_->body) return rec_->body->rb;
  return object().getComponentInParent<Rigidbody>();
}

void WheelCollider::onActivate() {
  PhysicsWorld::get().addWheel(*this);
}

void WheelCollider::onDeactivate() {
  if (rec_) rec_->world->removeWheel(*this);
}

WheelCollider::~WheelCollider() {
  if (rec_) rec_->world->removeWheel(*this);
}

ENGINE_REGISTER_TYPE(WheelCollider, "WheelCollider") {
  type.field("mass", &WheelCollider::mass)
      .field("radius", &WheelCollider::radius)
      .field("suspensionDistance", &WheelCollider::suspensionDistance)
      .field("spring", &WheelCollider::spring)
      .field("damper", &WheelCollider::damper)
      .field("forwardFriction", &WheelCollider::forwardFriction)
      .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
      .field("center", &WheelCollider::center)
      .field("motorTorque", &WheelCollider::motorTorque)
      .field("brakeTorque", &WheelCollider::brakeTorque)
      .field("steerAngle", &WheelCollider::steerAngle);
}

}  // namespace engine
