/*
 * Turns joint components into Bullet constraints between two bodies, or between a body and the
 * world. addJoint() creates a record that the world owns and the joint points to through rec_.
 * buildJoint() makes the constraint from the bodies' current poses, and dropConstraint() takes it
 * away and marks the record for another build. removeJoint() ends both the constraint and the
 * record.
 */
#include "engine/physics/Joint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"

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
  // No constraint exists before the joint is built or after it is dropped. The cast below holds
  // because buildJoint() makes a hinge constraint for each HingeJoint.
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

// ---- in the world ----

using namespace physics_detail;

void PhysicsWorld::Impl::dropConstraint(JointRec& j) {
  // Bullet's world keeps a plain pointer, so the constraint must leave it before being destroyed.
  if (j.constraint) world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.needsBuild = true;
}

void PhysicsWorld::Impl::buildJoint(JointRec& j) {
  dropConstraint(j);
  j.needsBuild = false;
  Joint& joint = *j.joint;
  if (joint.broken_) return;
  j.a = findBody(joint);
  Rigidbody* other = joint.connectedBody.get();
  j.b = other ? other->rec_ : nullptr;
  if (!j.a || !j.a->inWorld || (other && (!j.b || !j.b->inWorld))) {
    if (!j.warned && !j.a) {
      j.warned = true;
      Log::warning("Joint on '" + joint.object().name() + "' needs a Rigidbody");
    }
    j.needsBuild = !j.a || (other != nullptr);
    return;
  }
  if (j.a == j.b) return;
  Transform& t = joint.transform();
  Vec3 pivot = t.transformPoint(joint.anchor);
  btRigidBody& ra = *j.a->body;
  btRigidBody& rbB = j.b ? *j.b->body : btTypedConstraint::getFixedBody();
  btTransform worldB = j.b ? j.b->body->getWorldTransform() : btTransform::getIdentity();
  // Pivot and axis are worked out in world space, then expressed in each body's own frame, so the
  // joint holds the present pose. An unrotated body at x = 2 with a pivot at x = 5 gets 3; the
  // fixed world body gets 5.
  btTransform inA = ra.getWorldTransform().inverse();
  btTransform inB = worldB.inverse();
  if (auto* hinge = dynamic_cast<HingeJoint*>(&joint)) {
    Vec3 axis = t.transformDirection(hinge->axis).normalized();
    if (axis.lengthSquared() < 0.5f) axis = Vec3::up();
    btVector3 pA = inA * toBt(pivot), pB = inB * toBt(pivot);
    btVector3 aA = inA.getBasis() * toBt(axis), aB = inB.getBasis() * toBt(axis);
    auto c = std::make_unique<btHingeConstraint>(ra, rbB, pA, pB, aA, aB);
    if (hinge->useLimits) c->setLimit(hinge->minAngle * kDeg2Rad, hinge->maxAngle * kDeg2Rad);
    j.constraint = std::move(c);
  } else {
    btTransform frame = makeTf(pivot, t.rotation());
    j.constraint = std::make_unique<btFixedConstraint>(ra, rbB, inA * frame, inB * frame);
  }
  // Bullet compares an impulse, so newtons are multiplied by the step length: 1000 N over a 0.02 s
  // step would be 20 N·s. The infinite default leaves Bullet's own threshold in place.
  if (std::isfinite(joint.breakForce))
    j.constraint->setBreakingImpulseThreshold(joint.breakForce * Time::kFixedDeltaTime);
  // The second argument turns off collisions between the joined bodies, hence the negation.
  world.addConstraint(j.constraint.get(), !joint.enableCollision);
  j.serialA = j.a->serial;
  j.serialB = j.b ? j.b->serial : 0;
}

void PhysicsWorld::addJoint(Joint& j) {
  Impl& w = *impl_;
  if (j.rec_) return;
  auto rec = std::make_unique<JointRec>();
  rec->joint = &j;
  rec->world = this;
  rec->live = true;
  j.rec_ = rec.get();
  w.joints.push_back(std::move(rec));
}

void PhysicsWorld::removeJoint(Joint& j) {
  Impl& w = *impl_;
  JointRec* r = j.rec_;
  if (!r) return;
  w.dropConstraint(*r);
  // Cleared before the erase below frees the record it points to.
  j.rec_ = nullptr;
  w.joints.erase(
      std::remove_if(w.joints.begin(), w.joints.end(), [r](auto& u) { return u.get() == r; }),
      w.joints.end());
}

}  // namespace engine
