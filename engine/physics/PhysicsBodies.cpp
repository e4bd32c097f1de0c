// Colliders and rigid bodies joining and leaving the world: static
// colliders and body triggers as their own objects, a body's solids as
// its (compound) shape, rebuilt when they change.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

// Moves colliders and rigid bodies in and out of the Bullet world. Registering a collider only
// fills a reusable record and marks it pending; attach then gives it one of three roles: a static
// object, a trigger object that follows a body, or a solid inside the body's shape. Solids own no
// Bullet object, so adding or removing one marks the body, and buildBody turns the solids that
// remain into shape, mass and pose. A record has to go through detach before it is attached again.
// Rebuilding a body drops its joints' constraints and flags those joints to be built anew.
void PhysicsWorld::Impl::detach(ColliderRec& r) {
  if (r.object) {
    world.removeCollisionObject(r.object.get());
    r.object.reset();
    auto& list = r.body ? r.body->triggers : statics;
    if (r.listIndex >= 0 && static_cast<size_t>(r.listIndex) < list.size() &&
        list[static_cast<size_t>(r.listIndex)] == &r) {
      // Swapping with the last entry avoids shifting the list: taking index 0 out of three moves
      // the entry at 2 to 0 and corrects its listIndex. When r is itself the last, the -1 below
      // overrides what is written here.
      list[static_cast<size_t>(r.listIndex)] = list.back();
      list[static_cast<size_t>(r.listIndex)]->listIndex = r.listIndex;
      list.pop_back();
    }
    r.listIndex = -1;
    r.shape.reset();
    r.mesh.reset();
  }
  if (r.inCompound && r.body) {
    // Blanked, not erased, so that compound child i still matches solids[i] until buildBody
    // compacts the list.
    for (auto& s : r.body->solids)
      if (s == &r) s = nullptr;
    markBody(*r.body);
    // The compound still points at the shape until the body is rebuilt.
    if (r.shape) deadShapes.push_back(std::move(r.shape));
    if (r.mesh) deadMeshes.push_back(std::move(r.mesh));
  }
  r.shape.reset();
  r.mesh.reset();
  r.inCompound = false;
  r.body = nullptr;
  r.inert = false;
}

void PhysicsWorld::Impl::attach(ColliderRec& r) {
  Collider& c = *r.collider;
  BodyRec* body = findBody(c);
  Transform& t = c.transform();
  r.trigger = c.isTrigger_;
  r.layer = c.object().layer();
  r.sig = signatureOf(c, t.lossyScale(), shapeTypeOf(c));
  r.body = body;
  if (body && r.sig.type == kShapeMesh) {
    Log::warning("MeshCollider on '" + c.object().name() +
                 "' is under a Rigidbody: triangle meshes are static only, it is ignored");
    r.inert = true;
    return;
  }
  if (!buildShape(r, c)) {
    r.inert = true;
    return;
  }
  if (body) {
    relativePose(body->rb->transform(), t, r.pos, r.rot);
    if (!r.trigger) {
      r.inCompound = true;
      body->solids.push_back(&r);
      markBody(*body);
      return;
    }
    if (!roomFor(c.object())) {
      r.inert = true;
      return;
    }
    r.object = std::make_unique<btCollisionObject>();
    r.object->setCollisionShape(r.shape.get());
    // A kinematic object without contact response still produces manifolds, which the trigger
    // events are read from, but pushes nothing.
    r.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    r.object->setUserIndex(kKindBodyTrigger);
    r.object->setUserPointer(&r);
    r.object->forceActivationState(DISABLE_DEACTIVATION);
    // For a body not yet in the world, buildBody places the triggers once it has added the body.
    if (body->inWorld) placeBodyTrigger(r);
    world.addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
    r.listIndex = static_cast<int>(body->triggers.size());
    body->triggers.push_back(&r);
    return;
  }
  if (!roomFor(c.object())) {
    r.inert = true;
    return;
  }
  r.pos = t.position();
  r.rot = t.rotation();
  r.stamp = 0;
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(r.shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  r.object->setUserIndex(kKindStatic);
  r.object->setUserPointer(&r);
  // The offset is multiplied in last, so it turns with the collider: an offset of (0, 1, 0) under
  // a quarter turn about z lands at (-1, 0, 0) from the collider's position.
  r.object->setWorldTransform(makeTf(r.pos, r.rot) *
                              btTransform(btQuaternion::getIdentity(), toBt(r.offset)));
  // Statics sleep; a sleeping body's contacts with them are kept as they
  // were, so a body at rest in a trigger keeps reporting. A new or moved
  // static trigger is awake for one step to meet bodies that sleep.
  r.object->forceActivationState(ISLAND_SLEEPING);
  if (r.trigger) wakeForOneStep(r);
  world.addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
  r.listIndex = static_cast<int>(statics.size());
  statics.push_back(&r);
}

// Stores slot and generation rather than a pointer, so a collider removed before sleepWoken runs
// is not mistaken for a later one in the same slot.
void PhysicsWorld::Impl::wakeForOneStep(ColliderRec& r) {
  r.object->forceActivationState(ACTIVE_TAG);
  woken.emplace_back(r.slot, r.gen);
}

// A record that has since become a body trigger is passed over, because its object must stay under
// DISABLE_DEACTIVATION.
void PhysicsWorld::Impl::sleepWoken() {
  for (auto [slot, gen] : woken)
    if (ColliderRec* r = liveCollider(slot, gen); r && r->object && !r->body)
      r->object->forceActivationState(ISLAND_SLEEPING);
  woken.clear();
}

void PhysicsWorld::Impl::placeBodyTrigger(ColliderRec& r) {
  btTransform tf = objectPose(*r.body) * makeTf(r.pos, r.rot) *
                   btTransform(btQuaternion::getIdentity(), toBt(r.offset));
  r.object->setWorldTransform(tf);
  r.object->setInterpolationWorldTransform(tf);
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRec& b) {
  // Constraints refer to the Bullet body, so they go before it leaves the world.
  for (auto& j : joints)
    if (j->constraint && (j->a == &b || j->b == &b)) dropConstraint(*j);
  if (b.inWorld) world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

// Centre of mass: set by code, else volume-weighted over the solids.
Vec3 PhysicsWorld::Impl::centerOfMass(const BodyRec& b) const {
  const Rigidbody& rb = *b.rb;
  const Transform& t = rb.transform();
  Vec3 com{};
  if (rb.hasCustomCenter_) {
    com = scale(rb.customCenter_, t.lossyScale());
  } else {
    float total = 0.0f;
    // Entries must not be null here, which is why buildBody compacts the list first. Volumes 1 at
    // x = 0 and 3 at x = 4 give (0 + 12) / 4 = 3.
    for (ColliderRec* s : b.solids) {
      Vec3 c = s->pos + s->rot * s->offset;
      com += c * s->volume;
      total += s->volume;
    }
    com = total > 0.0f ? com / total : Vec3{};
  }
  return com;
}

// One collider whose frame is the body's own uses its shape directly
// (cheaper collisions, exact inertia); anything else is a compound.
btCollisionShape* PhysicsWorld::Impl::bodyShape(BodyRec& b, Vec3 com,
                                                std::unique_ptr<btCompoundShape>& compound) const {
  btCollisionShape* shape = nullptr;
  if (b.solids.size() == 1) {
    ColliderRec* s = b.solids[0];
    // With the volume-weighted centre, a lone solid's pose and offset cancel against com, so only
    // its rotation decides whether its shape can be used directly. A custom centre elsewhere
    // forces a compound.
    btTransform child =
        makeTf(s->pos - com, s->rot) * btTransform(btQuaternion::getIdentity(), toBt(s->offset));
    btQuaternion q = child.getRotation();
    // The limit is on squared length, so 1e-12 means 1e-6 units. The absolute value is needed
    // because q and -q are the same rotation.
    if (child.getOrigin().length2() < 1e-12f && std::fabs(q.w()) > 1.0f - 1e-7f)
      shape = s->shape.get();
  }
  if (!shape) {
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (ColliderRec* s : b.solids) {
      btTransform child =
          makeTf(s->pos - com, s->rot) * btTransform(btQuaternion::getIdentity(), toBt(s->offset));
      compound->addChildShape(child, s->shape.get());
    }
    shape = compound.get();
  }
  return shape;
}

namespace {

// Continuous collision: sweep a sphere when a step moves the body more
// than half its thinnest extent. (Bullet's own sweep skips compounds.)
void sizeSweep(BodyRec& b) {
  btVector3 mn, mx;
  b.ccdThreshold = b.ccdRadius = 0.0f;
  // No solids leaves both values at zero. Half extents of 0.5, 0.1 and 1 give a minHalf of 0.1, so
  // a threshold of 0.05 and a radius of 0.08.
  if (!b.solids.empty()) {
    b.body->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 ext = (mx - mn) * 0.5f;
    float minHalf = std::max(0.02f, std::min({ext.x(), ext.y(), ext.z()}));
    b.ccdThreshold = minHalf * 0.5f;
    b.ccdRadius = minHalf * 0.8f;
  }
  // Zero turns off Bullet's own sweep for the body.
  b.body->setCcdMotionThreshold(0);
}

}  // namespace

// A kinematic body stands still in Bullet (its transform moves it); a
// dynamic one wakes, keeping its speed unless it was kinematic until now.
void PhysicsWorld::Impl::startMotion(BodyRec& b, bool wasKinematic) {
  Rigidbody& rb = *b.rb;
  if (b.kinematic) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    if (wasKinematic) {
      b.body->setLinearVelocity(btVector3(0, 0, 0));
      b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
  }
  // Runs after the zeroing above so that the requested start speed wins. Clearing firstBuild also
  // lets later builds keep the simulated pose.
  if (b.firstBuild) {
    b.body->setLinearVelocity(toBt(rb.pendingVelocity_));
    b.body->setAngularVelocity(toBt(rb.pendingAngularVelocity_));
    b.firstBuild = false;
  }
}

void PhysicsWorld::Impl::buildBody(BodyRec& b) {
  b.needsBuild = false;
  Rigidbody& rb = *b.rb;
  // Read before b.kinematic takes the new role below; startMotion needs the old one.
  bool wasKinematic = b.kinematic;
  removeBodyFromWorld(b);
  // detach leaves null entries behind, and centerOfMass and bodyShape dereference each one.
  b.solids.erase(std::remove(b.solids.begin(), b.solids.end(), nullptr), b.solids.end());

  Transform& t = rb.transform();
  Vec3 pos = t.position();
  Quat rot = t.rotation();
  // The role tested is the one last built: a body that was kinematic, or has never been built,
  // takes its pose from the transform.
  if (!b.firstBuild && !b.kinematic && b.body) {
    // Keep the simulated pose (the transform may show an interpolated one).
    btTransform op = objectPose(b);
    pos = toVec(op.getOrigin());
    rot = toQuat(op.getRotation());
  }

  Vec3 com = centerOfMass(b);
  b.com = com;

  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = bodyShape(b, com, compound);

  b.kinematic = rb.isKinematic;
  b.mass = rb.mass;
  b.placedStamp = 0;  // placed anew next step (centre of mass, role)
  // Bullet treats zero mass as immovable, so a dynamic body gets at least 0.0001 even when rb.mass
  // is 0.
  float mass = b.kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) {
    // Without solids there are no extents to compute inertia from, so a fixed ratio is used: mass
    // 2 gives 0.2 on each axis.
    if (b.solids.empty())
      inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;
    else
      shape->calculateLocalInertia(mass, inertia);
  }
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
    b.body = std::make_unique<btRigidBody>(ci);
    b.body->setUserIndex(kKindBody);
    b.body->setUserPointer(&b);
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
  }
  // This frees the old compound, so it has to wait until the body points at the new shape.
  b.compound = std::move(compound);

  int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.body->setCollisionFlags(flags);
  b.body->updateInertiaTensor();

  // Bullet's body origin is the centre of mass. With an unrotated object at y = 5 and com at y =
  // 1, the body sits at 6, and a solid at relative 0, stored at -1 in the compound, still ends up
  // at 5.
  btTransform tf = makeTf(pos, rot) * btTransform(btQuaternion::getIdentity(), toBt(com));
  b.body->setCenterOfMassTransform(tf);
  b.body->setInterpolationWorldTransform(tf);

  startMotion(b, wasKinematic);

  sizeSweep(b);

  b.layer = rb.object().layer();
  if (!roomFor(rb.object())) return;
  world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.inWorld = true;
  b.drag = -1.0f;  // re-apply the cheap parameters below
  // Storing the opposite flags makes applyCheapParams see a difference and set gravity and
  // rotation on the body again.
  b.gravity = !rb.useGravity;
  b.freeze = !rb.freezeRotation;
  applyCheapParams(b);
  b.prevPose = b.currPose = objectPose(b);
  ++b.serial;
  for (ColliderRec* tr : b.triggers) placeBodyTrigger(*tr);
  for (auto& j : joints)
    if (j->a == &b || j->b == &b) j->needsBuild = true;
}

void PhysicsWorld::Impl::applyCheapParams(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    // Per-second fractions lost, matching v *= 1 / (1 + drag * dt) per step.
    float lin = 1.0f - std::exp(-std::max(0.0f, rb.drag));
    float ang = 1.0f - std::exp(-std::max(0.0f, rb.angularDrag));
    // Bullet scales velocity by (1 - damping)^dt, so drag 1 gives a damping of about 0.632, and a
    // step of 0.02 s keeps about 0.980 of the speed.
    b.body->setDamping(lin, ang);
  }
  if (rb.useGravity != b.gravity) {
    b.gravity = rb.useGravity;
    int flags = b.body->getFlags();
    if (b.gravity) {
      b.body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
      b.body->setGravity(world.getGravity());
    } else {
      b.body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
      b.body->setGravity(btVector3(0, 0, 0));
    }
  }
  if (rb.freezeRotation != b.freeze) {
    b.freeze = rb.freezeRotation;
    b.body->setAngularFactor(b.freeze ? 0.0f : 1.0f);
    // The zero factor only blocks new torque, so spin already there has to be cleared.
    if (b.freeze) b.body->setAngularVelocity(btVector3(0, 0, 0));
    // A body that cannot turn has no gyroscopic torque: skip its sum.
    int flags = b.body->getFlags();
    b.body->setFlags(b.freeze ? flags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                              : flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  }
  int layer = rb.object().layer();
  if (layer != b.layer) {
    b.layer = layer;
    // Replaces the broadphase proxy, so pairs found under the old layer are discarded and filtered
    // again.
    world.refreshBroadphaseProxy(b.body.get());
  }
}

// --- registration from components ---

void PhysicsWorld::addCollider(Collider& c) {
  Impl& w = *impl_;
  if (c.rec_) return;
  uint32_t slot;
  // A freed slot is reused with its generation left as removeCollider raised it, so handles to the
  // former owner stay dead.
  if (!w.freeSlots.empty()) {
    slot = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(w.colliders.size());
    w.colliders.push_back(std::make_unique<ColliderRec>());
    w.colliders.back()->slot = slot;
  }
  ColliderRec& r = *w.colliders[slot];
  r.collider = &c;
  r.world = this;
  r.live = true;
  r.needsResolve = false;
  c.rec_ = &r;
  w.markPending(r);
}

void PhysicsWorld::removeCollider(Collider& c) {
  impl_->removeCollider(c, true);
}
void PhysicsWorld::forgetCollider(Collider& c) {
  impl_->removeCollider(c, false);
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (c.rec_) impl_->markPending(*c.rec_);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  Impl& w = *impl_;
  if (rb.rec_) return;
  auto rec = std::make_unique<BodyRec>();
  rec->rb = &rb;
  rec->world = this;
  rec->listIndex = static_cast<int>(w.bodies.size());
  rb.rec_ = rec.get();
  w.bodies.push_back(std::move(rec));
  w.writeOrderDirty = true;
  w.anyPending = true;
  // Colliders and wheels below now belong to this body.
  for (Collider* c : rb.object().getComponentsInChildren<Collider>(true))
    if (c->rec_) w.markPending(*c->rec_);
  for (WheelCollider* wc : rb.object().getComponentsInChildren<WheelCollider>(true))
    if (wc->rec_) w.markPending(*wc->rec_);
  // Any joint may now find this body at one of its ends, so all are flagged.
  for (auto& j : w.joints) j->needsBuild = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  Impl& w = *impl_;
  BodyRec* b = rb.rec_;
  if (!b) return;
  w.removeBodyFromWorld(*b);
  for (auto& j : w.joints) {
    if (j->a == b || j->b == b) {
      w.dropConstraint(*j);
      j->a = j->a == b ? nullptr : j->a;
      j->b = j->b == b ? nullptr : j->b;
    }
  }
  // Shapes are released at once instead of being parked as detach does, because the body has left
  // the world and its record is destroyed below.
  for (ColliderRec* s : std::vector<ColliderRec*>(b->solids)) {
    if (!s) continue;
    s->inCompound = false;
    s->body = nullptr;
    s->shape.reset();
    s->mesh.reset();
    w.markPending(*s);
  }
  // Iterates a copy because detach removes entries from b->triggers.
  for (ColliderRec* t : std::vector<ColliderRec*>(b->triggers)) {
    w.detach(*t);
    w.markPending(*t);
  }
  for (WheelRec* wh : b->wheels) {
    wh->body = nullptr;
    wh->grounded = false;
    w.markPending(*wh);
  }
  // Colliders still waiting to attach may have found this body already.
  for (auto& c : w.colliders)
    if (c->body == b) {
      c->body = nullptr;
      w.markPending(*c);
    }
  // Saves the speed in the component, so that adding the same Rigidbody again starts it with that
  // speed. It must be read before the record is freed.
  rb.pendingVelocity_ = toVec(b->body ? b->body->getLinearVelocity() : toBt(rb.pendingVelocity_));
  rb.pendingAngularVelocity_ =
      toVec(b->body ? b->body->getAngularVelocity() : toBt(rb.pendingAngularVelocity_));
  int idx = b->listIndex;
  rb.rec_ = nullptr;
  // Unless b is the last entry, this assignment already destroys it, so b must not be used from
  // here on; idx was copied for that reason.
  w.bodies[static_cast<size_t>(idx)] = std::move(w.bodies.back());
  w.bodies[static_cast<size_t>(idx)]->listIndex = idx;
  w.bodies.pop_back();
  w.writeOrderDirty = true;
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
  if (rb.rec_) impl_->markBody(*rb.rec_);
}

}  // namespace engine
