// Before a step, Bullet learns what the transforms did (moved statics,
// kinematic poses, changed colliders); after it, simulated poses go back
// to the transforms, and frames between steps show interpolated ones.
#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kTeleportDistance = 10.0f;  // a kinematic body moving further in one step jumped

}  // namespace

void PhysicsWorld::Impl::flush() {
  if (!anyPending && !refilterAll) return;
  anyPending = false;
  // Bodies first, so colliders find them.
  for (auto& b : bodies)
    if (b->firstBuild) b->needsBuild = true;
  for (size_t i = 0; i < pendingColliders.size(); ++i) {
    ColliderRec* r = pendingColliders[i];
    if (!r->needsResolve) continue;
    r->needsResolve = false;
    if (!r->live) continue;
    detach(*r);
    attach(*r);
  }
  pendingColliders.clear();
  for (WheelRec* w : pendingWheels) {
    if (!w->needsResolve) continue;
    w->needsResolve = false;
    if (!w->live) continue;
    detachWheel(*w);
    if (BodyRec* b = findBody(*w->wheel)) {
      w->body = b;
      b->wheels.push_back(w);
    }
  }
  pendingWheels.clear();
  for (auto& b : bodies)
    if (b->needsBuild) buildBody(*b);
  deadShapes.clear();
  deadMeshes.clear();
  if (refilterAll) {
    refilterAll = false;
    btCollisionObjectArray& objs = world.getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) world.refreshBroadphaseProxy(objs[i]);
  }
}

void PhysicsWorld::Impl::syncBeforeStep() {
  flush();
  // Bodies: parameters, children that moved or changed, kinematic poses.
  for (auto& bp : bodies) syncBodyParts(*bp);
  flush();
  for (auto& bp : bodies)
    if (bp->inWorld) placeBody(*bp);
  // Static colliders follow their transforms. Most stand as they were last
  // synced; the check for that is done here, inline, for each of them.
  for (size_t i = 0; i < statics.size(); ++i) {
    ColliderRec& r = *statics[i];
    const Collider& c = *r.collider;
    const SceneObject& o = c.object();
    if (c.isTrigger_ == r.trigger && o.transform().chainStamp() <= r.stamp && sameFields(c, r.sig) &&
        o.layer() == r.layer)
      continue;
    syncStatic(r);
  }
  flush();

  for (auto& j : joints)
    if (j->live && (j->needsBuild || (j->a && j->a->serial != j->serialA) ||
                    (j->b && j->b->serial != j->serialB)))
      buildJoint(*j);
}

// A body's own parameters and the colliders below it: changed ones are
// rebuilt, moved solids reshape the body, triggers ride along.
void PhysicsWorld::Impl::syncBodyParts(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  if (rb.isKinematic != b.kinematic || rb.mass != b.mass) markBody(b);
  Transform& bt = rb.transform();
  bool haveBodyScale = false;
  Vec3 bodyScale;
  for (ColliderRec* s : b.solids) {
    if (!s) continue;
    Collider& c = *s->collider;
    Transform& t = c.transform();
    // Most solids sit on the body's own object: one scale walk serves them.
    const bool own = &t == &bt;
    if (own && !haveBodyScale) {
      bodyScale = bt.lossyScale();
      haveBodyScale = true;
    }
    if (c.isTrigger_ != s->trigger || !sameShape(c, own ? bodyScale : t.lossyScale(), s->sig) ||
        c.object().layer() != s->layer) {
      markPending(*s);
      continue;
    }
    if (own) continue;  // its pose relative to the body cannot change
    Vec3 p;
    Quat q;
    relativePose(bt, t, p, q);
    if ((p - s->pos).lengthSquared() > 1e-10f || std::fabs(dot(q, s->rot)) < 1.0f - 1e-7f) {
      s->pos = p;
      s->rot = q;
      markBody(b);
    }
  }
  for (ColliderRec* s : b.triggers) {
    Collider& c = *s->collider;
    Transform& t = c.transform();
    if (c.isTrigger_ != s->trigger || !sameShape(c, t.lossyScale(), s->sig)) {
      markPending(*s);
      continue;
    }
    if (c.object().layer() != s->layer) {
      s->layer = c.object().layer();
      world.refreshBroadphaseProxy(s->object.get());
    }
    relativePose(bt, t, s->pos, s->rot);
  }
}

// Kinematic bodies go where their transforms are; a dynamic one moved by
// code is teleported there.
void PhysicsWorld::Impl::placeBody(BodyRec& b) {
  applyCheapParams(b);
  Transform& t = b.rb->transform();
  const uint64_t stamp = t.chainStamp();
  if (stamp <= b.placedStamp) {
    // Stood still since it was placed or written: Bullet has that pose.
    for (ColliderRec* tr : b.triggers) placeBodyTrigger(*tr);
    return;
  }
  b.placedStamp = stamp;
  Vec3 p = t.position();
  Quat q = t.rotation();
  if (b.kinematic) {
    btTransform tf = makeTf(p, q) * btTransform(btQuaternion::getIdentity(), toBt(b.com));
    // A jump (respawn, reset) is a teleport: no huge velocity from it.
    if ((tf.getOrigin() - b.body->getWorldTransform().getOrigin()).length2() >
        kTeleportDistance * kTeleportDistance)
      b.body->setInterpolationWorldTransform(tf);
    b.body->setWorldTransform(tf);
  } else if (b.written && (p != b.writtenPos || !(q == b.writtenRot))) {
    // Moved by code: teleport, keeping the velocity.
    btTransform tf = makeTf(p, q) * btTransform(btQuaternion::getIdentity(), toBt(b.com));
    b.body->setCenterOfMassTransform(tf);
    b.body->setInterpolationWorldTransform(tf);
    b.body->activate(true);
    b.prevPose = b.currPose = makeTf(p, q);
    world.updateSingleAabb(b.body.get());
  }
  for (ColliderRec* tr : b.triggers) placeBodyTrigger(*tr);
}

void PhysicsWorld::Impl::syncStatic(ColliderRec& r) {
  Collider& c = *r.collider;
  Transform& t = c.transform();
  // Most statics never move: their chain stamp tells without a pose walk.
  const uint64_t stamp = t.chainStamp();
  const bool moved = stamp > r.stamp;
  if (c.isTrigger_ != r.trigger ||
      !(moved ? sameShape(c, t.lossyScale(), r.sig) : sameFields(c, r.sig))) {
    markPending(r);
    return;
  }
  r.stamp = stamp;
  // Standing still, its pose and scale are as last read: only its own
  // fields (above) can have changed.
  if (moved) placeStatic(r, t.position(), t.rotation());
  int layer = c.object().layer();
  if (layer != r.layer) {
    r.layer = layer;
    world.refreshBroadphaseProxy(r.object.get());
  }
}

void PhysicsWorld::Impl::placeStatic(ColliderRec& r, Vec3 p, Quat q) {
  if (p == r.pos && q == r.rot) return;
  r.pos = p;
  r.rot = q;
  r.object->setWorldTransform(makeTf(p, q) * btTransform(btQuaternion::getIdentity(), toBt(r.offset)));
  world.updateSingleAabb(r.object.get());
  if (r.trigger) wakeForOneStep(r);
}

void PhysicsWorld::Impl::sortWriteOrder() {
  writeOrderDirty = false;
  writeOrder.clear();
  for (auto& b : bodies) {
    int depth = 0;
    for (Transform* t = b->rb->transform().parent(); t; t = t->parent()) ++depth;
    b->depth = depth;
    writeOrder.push_back(b.get());
  }
  std::stable_sort(writeOrder.begin(), writeOrder.end(),
                   [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; });
}

void PhysicsWorld::Impl::writeBack() {
  if (writeOrderDirty) sortWriteOrder();
  for (BodyRec* bp : writeOrder) {
    BodyRec& b = *bp;
    if (!b.inWorld || b.kinematic) continue;
    if (b.written && !b.body->isActive()) continue;
    btTransform op = objectPose(b);
    b.prevPose = b.currPose;
    b.currPose = op;
    Transform& t = b.rb->transform();
    t.setPositionAndRotation(toVec(op.getOrigin()), toQuat(op.getRotation()));
    b.writtenPos = t.position();
    b.writtenRot = t.rotation();
    b.written = true;
    b.placedStamp = t.chainStamp();
  }
  for (auto& j : joints) {
    if (!j->constraint || j->constraint->isEnabled()) continue;
    // Broken by too much force.
    dropConstraint(*j);
    j->needsBuild = false;
    if (j->joint) j->joint->broken_ = true;
  }
}

// Between steps, interpolated poses (`alpha` of the way from the last
// step's pose to this one's).
void PhysicsWorld::Impl::interpolate(float alpha) {
  for (auto& bp : bodies) {
    BodyRec& b = *bp;
    if (!b.inWorld || b.kinematic || !b.rb->interpolate || !b.written) continue;
    btVector3 p = b.prevPose.getOrigin().lerp(b.currPose.getOrigin(), alpha);
    btQuaternion q = b.prevPose.getRotation().slerp(b.currPose.getRotation(), alpha);
    Transform& t = b.rb->transform();
    t.setPositionAndRotation(toVec(p), toQuat(q));
    b.writtenPos = t.position();
    b.writtenRot = t.rotation();
    b.placedStamp = t.chainStamp();
  }
}

}  // namespace engine
