/*
 * Gives callers one set of calls for a rigid body whether or not it is in the physics world.
 * Queries of motion and pose first ask for the live Bullet body, which applies pending
 * registrations; without one they fall back to the stored pending velocities or to the Transform.
 * Forces need a live, non-kinematic body and are otherwise dropped, not queued. Changes to the
 * kinematic flag or the centre of mass are stored first and then reported to the world, which owns
 * the record behind rec_.
 */
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace {
// The body in the world, after pending registrations are applied; null
// while the rigid body is inactive.
btRigidBody* liveBody(const Rigidbody& rb, BodyRec* rec) {
  if (!rec) return nullptr;
  // The flush comes before inWorld is read, because applying pending work can change whether the
  // body is in the world.
  rec->world->flush();
  (void)rb;
  return rec->inWorld ? rec->body.get() : nullptr;
}
}  // namespace

void Rigidbody::setKinematic(bool kinematic) {
  if (isKinematic == kinematic) return;
  isKinematic = kinematic;
  // The new flag is already stored by now, since the world is handed only the Rigidbody and not
  // the value.
  if (rec_) rec_->world->bodyChanged(*this);
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = liveBody(*this, rec_)) return toVec(b->getLinearVelocity());
  return pendingVelocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
  if (btRigidBody* b = liveBody(*this, rec_)) {
    if (isKinematic) return;
    b->setLinearVelocity(toBt(v));
    // Bullet leaves a sleeping body asleep when its velocity is set, so real motion has to wake
    // it; a zero velocity does not disturb a sleeper.
    if (v.lengthSquared() > 0.0f) b->activate(true);
  } else {
    // Kept so that velocity() has an answer until there is a live body.
    pendingVelocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = liveBody(*this, rec_)) return toVec(b->getAngularVelocity());
  return pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 v) {
  if (btRigidBody* b = liveBody(*this, rec_)) {
    if (isKinematic) return;
    b->setAngularVelocity(toBt(v));
    if (v.lengthSquared() > 0.0f) b->activate(true);
  } else {
    pendingAngularVelocity_ = v;
  }
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  btRigidBody* b = liveBody(*this, rec_);
  if (!b || isKinematic) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(toBt(force));
      break;
    case ForceMode::Acceleration:
      // Scaled by mass so that mass cancels out: 3 m/s² on 1000 kg becomes 3000 N.
      b->applyCentralForce(toBt(force * mass));
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(toBt(force));
      break;
    case ForceMode::VelocityChange:
      // Added straight to the velocity, so mass plays no part and the change is immediate.
      b->setLinearVelocity(b->getLinearVelocity() + toBt(force));
      break;
  }
}

void Rigidbody::addRelativeForce(Vec3 localForce, ForceMode mode) {
  addForce(rotation() * localForce, mode);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  btRigidBody* b = liveBody(*this, rec_);
  if (!b || isKinematic) return;
  b->activate(true);
  // Bullet takes the point as an offset from the centre of mass, in world axes.
  btVector3 rel = toBt(worldPoint) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(toBt(force), rel);
      break;
    case ForceMode::Acceleration:
      b->applyForce(toBt(force * mass), rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(toBt(force), rel);
      break;
    case ForceMode::VelocityChange:
      // Times mass, so the centre of mass gains this velocity whatever the body weighs; the spin
      // it gains still depends on the inertia.
      b->applyImpulse(toBt(force * mass), rel);
      break;
  }
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  btRigidBody* b = liveBody(*this, rec_);
  if (!b || isKinematic) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(toBt(torque));
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(toBt(torque));
      break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Mass ignored: turn the wanted angular change into a torque.
      btMatrix3x3 inertia = b->getInvInertiaTensorWorld();
      // A body that cannot be turned about some axis has a singular inverse inertia, and there is
      // no torque to solve for.
      if (inertia.determinant() == 0.0f) break;
      // Bullet multiplies by the inverse inertia when applying this: with 0.5 about an axis, a
      // wanted change of 3 becomes 6 here and 3 again once applied.
      btVector3 t = inertia.inverse() * toBt(torque);
      if (mode == ForceMode::Acceleration)
        b->applyTorque(t);
      else
        b->applyTorqueImpulse(t);
      break;
    }
  }
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
  btRigidBody* b = liveBody(*this, rec_);
  // Outside the world the pending linear velocity answers for every point; pending spin is not
  // added.
  if (!b) return pendingVelocity_;
  return toVec(b->getVelocityInLocalPoint(toBt(worldPoint) - b->getCenterOfMassPosition()));
}

void Rigidbody::setCenterOfMass(Vec3 local) {
  customCenter_ = local;
  hasCustomCenter_ = true;
  if (rec_) rec_->world->bodyChanged(*this);
}

void Rigidbody::resetCenterOfMass() {
  // The custom value stays stored but is ignored while the flag is off.
  hasCustomCenter_ = false;
  if (rec_) rec_->world->bodyChanged(*this);
}

Vec3 Rigidbody::centerOfMass() const {
  if (hasCustomCenter_) return customCenter_;
  if (liveBody(*this, rec_)) {
    Vec3 s = transform().lossyScale();
    // The record's com lies along the object's axes with scale already applied, so dividing by
    // scale gives local coordinates: 1 at scale 2 is 0.5. A zero scale leaves the value undivided.
    auto safe = [](float a, float b) { return b != 0.0f ? a / b : a; };
    return {safe(rec_->com.x, s.x), safe(rec_->com.y, s.y), safe(rec_->com.z, s.z)};
  }
  return {};
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = liveBody(*this, rec_)) return toVec(b->getCenterOfMassPosition());
  return transform().transformPoint(centerOfMass());
}

void Rigidbody::setFreezeRotation(bool freeze) {
  freezeRotation = freeze;
}

void Rigidbody::wakeUp() {
  if (btRigidBody* b = liveBody(*this, rec_)) b->activate(true);
}

void Rigidbody::sleep() {
  btRigidBody* b = liveBody(*this, rec_);
  if (!b || isKinematic) return;
  // Motion is cleared first, so a later wake does not resume it.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::isSleeping() const {
  btRigidBody* b = liveBody(*this, rec_);
  return b && !isKinematic && !b->isActive();
}

Vec3 Rigidbody::position() const {
  // Bullet's pose sits at the centre of mass. Stepping back by com in the body's axes gives the
  // object's origin: an unrotated body at height 3 with com 0.5 up reports 2.5.
  if (btRigidBody* b = liveBody(*this, rec_))
    return toVec(
        (b->getWorldTransform() * btTransform(btQuaternion::getIdentity(), toBt(-rec_->com)))
            .getOrigin());
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (btRigidBody* b = liveBody(*this, rec_)) return toQuat(b->getWorldTransform().getRotation());
  return transform().rotation();
}

void Rigidbody::movePosition(Vec3 p) {
  // Moves the Transform, not the Bullet body; the world's sync before a step carries transforms
  // over.
  transform().setPosition(p);
}
void Rigidbody::moveRotation(Quat q) {
  transform().setRotation(q);
}

void Rigidbody::onActivate() {
  PhysicsWorld::get().addBody(*this);
}

void Rigidbody::onDeactivate() {
  if (rec_) rec_->world->removeBody(*this);
}

Rigidbody::~Rigidbody() {
  // Covers a component destroyed while it still has a record.
  if (rec_) rec_->world->removeBody(*this);
}

ENGINE_REGISTER_TYPE(Rigidbody, "Rigidbody") {
  type.field("mass", &Rigidbody::mass)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("useGravity", &Rigidbody::useGravity)
      .field("interpolate", &Rigidbody::interpolate)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("freezeRotation", &Rigidbody::freezeRotation)
      .method("WakeUp", &Rigidbody::wakeUp)
      .method("Sleep", &Rigidbody::sleep);
}

}  // namespace engine
