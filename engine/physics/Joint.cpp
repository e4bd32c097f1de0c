#include "engine/physics/Joint.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/reflect/Registry.h"

namespace engine {

void Joint::onActivate() {
  PhysicsWorld::get().addJoint(*this);
}

void Joint::onDeactivate() {
  if (rec_) rec_->world->removeJoint(*this);
}

Joint::~Joint() {
  if (rec_) rec_->world->removeJoint(*this);
}

float HingeJoint::angle() const {
  const physics_detail::JointRec* r = rec_;
  if (!r || !r->constraint) return 0.0f;
  auto* hinge = static_cast<btHingeConstraint*>(r->constraint.get());
  return hinge->getHingeAngle() * kRad2Deg;
}

ENGINE_REGISTER_TYPE(Joint, "Joint") {
  type.field("connectedBody", &Joint::connectedBody)
      .field("anchor", &Joint::anchor)
      .field("enableCollision", &Joint::enableCollision)
      .field("breakForce", &Joint::breakForce);
}
ENGINE_REGISTER_TYPE(FixedJoint, "FixedJoint") {
  type.base<Joint>();
}
ENGINE_REGISTER_TYPE(HingeJoint, "HingeJoint") {
  type.base<Joint>()
      .field("axis", &HingeJoint::axis)
      .field("useLimits", &HingeJoint::useLimits)
      .field("minAngle", &HingeJoint::minAngle)
      .field("maxAngle", &HingeJoint::maxAngle);
}

}  // namespace engine
