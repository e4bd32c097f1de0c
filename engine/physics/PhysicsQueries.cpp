// Ray and line casts (trigger volumes never block them), and the sweep
// that keeps fast bodies from tunnelling through thin walls.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

// Two filters share this check. A matrixLayer of 0 or more asks the world's layer matrix, as if
// the ray were an object on that layer; a negative one falls back to the bits of layerMask. A mask
// of 5 (binary 101) lets through layers 0 and 2.
bool PhysicsWorld::Impl::RayCallback::layerOk(int layer) const {
  if (matrixLayer >= 0) return w->layersCollide(matrixLayer, layer);
  // Masking with 31 keeps the shift within the width of the int.
  return (layerMask >> (layer & 31)) & 1;
}

// Bodies are only compared with `exclude` here; the trigger and layer checks for their colliders
// wait for addSingleResult, where colliderOf has found which one was hit. For a box this filter
// also does the cast itself: castOntoBox records the hit, and the false returned here keeps Bullet
// from testing the box again.
bool PhysicsWorld::Impl::RayCallback::needsCollision(btBroadphaseProxy* proxy) const {
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  bool wanted = false;
  switch (o->getUserIndex()) {
    case kKindBody:
      wanted = static_cast<const BodyRec*>(o->getUserPointer()) != exclude;
      break;
    case kKindStatic: {
      auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
      wanted = !r->trigger && layerOk(r->layer);
      break;
    }
    default:
      break;
  }
  // The order matters: castOntoBox can record a hit, so it must not run for an object the filter
  // has turned down.
  return wanted && !castOntoBox(*o);
}

// Slabs in the box's own frame. Wheels cast onto the ground boxes every
// step, and Bullet's convex cast iterates where this is a few divisions.
bool PhysicsWorld::Impl::RayCallback::castOntoBox(const btCollisionObject& o) const {
  // True means the box is dealt with, hit or missed; false leaves the object to Bullet.
  const btCollisionShape* shape = o.getCollisionShape();
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
  const btTransform& tf = o.getWorldTransform();
  // In the box's frame the ray is a + d * t with t from 0 to 1, so `enter` is already the hit
  // fraction Bullet expects.
  const btVector3 a = tf.invXform(from), d = tf.invXform(to) - a;
  float enter = 0.0f, exit = 1.0f;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(a[i]) >= half[i] && std::fabs(d[i]) < 1e-12f) return true;  // parallel, outside: missed
    if (std::fabs(d[i]) < 1e-12f) continue;
    // With half 1, a = -3 and d = 10 on one axis, t0 = (-1 + 3) / 10 = 0.2 and t1 = (1 + 3) / 10 =
    // 0.4. The ray is between those two faces from 0.2 to 0.4 of its length.
    float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    exit = std::min(exit, t1);
    // The starting range 0 to 1 also rejects boxes off either end of the ray: one behind the start
    // pulls `exit` below 0, one past the end pushes `enter` above 1.
    if (enter > exit) return true;  // missed
  }
  if (axis < 0) return false;  // starts inside: Bullet decides
  btVector3 normal(0, 0, 0);
  // The face hit belongs to the axis entered last, and its normal points against the ray's travel
  // on that axis.
  normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  btCollisionWorld::LocalRayResult hit(&o, nullptr, normal, enter);
  // Bullet declares needsCollision const, hence the cast. Going through addSingleResult gives box
  // hits the same trigger, layer and distance checks as the hits Bullet reports.
  const_cast<RayCallback*>(this)->addSingleResult(hit, false);
  return true;
}

// A rejected hit returns the closest fraction unchanged, so a trigger or a masked layer does not
// shorten the ray and things behind it can still be hit. An accepted one lowers the fraction that
// later hits have to beat.
btScalar PhysicsWorld::Impl::RayCallback::addSingleResult(btCollisionWorld::LocalRayResult& r,
                                                          bool normalInWorldSpace) {
  int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  ColliderRec* c = colliderOf(r.m_collisionObject, index);
  if (!c || c->trigger || !layerOk(c->layer) || r.m_hitFraction > m_closestHitFraction)
    return m_closestHitFraction;
  m_closestHitFraction = r.m_hitFraction;
  m_collisionObject = r.m_collisionObject;
  hitCollider = c;
  hitNormal = normalInWorldSpace
                  ? r.m_hitNormalLocal
                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  return r.m_hitFraction;
}

// Has to run before any object is tested: castOntoBox reads `from` and `to`, and layerOk reads the
// world.
void PhysicsWorld::Impl::RayCallback::aim(const Impl* world, const btVector3& a, const btVector3& b) {
  w = world;
  from = a;
  to = b;
  m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
}

// Pass a fresh callback: neither hitCollider nor the closest fraction is reset here, so an earlier
// hit would count as this ray's.
bool PhysicsWorld::Impl::castRay(const btVector3& from, const btVector3& to, RayCallback& cb) {
  cb.aim(this, from, to);
  world.rayTest(from, to, cb);
  return cb.hitCollider != nullptr;
}

namespace {

struct CandidateGatherer : btBroadphaseAabbCallback {
  std::vector<PhysicsWorld::Impl::RayCandidate>* out;
  bool process(const btBroadphaseProxy* proxy) override {
    // The ray tree's own proxies: their leaves are what rays are tested against.
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
    out->push_back({static_cast<const btCollisionObject*>(proxy->m_clientObject), leaf->volume.Mins(),
                    leaf->volume.Maxs()});
    return true;
  }
};

}  // namespace

// Lets several rays share one broadphase query: gather once, then call castRayAmong for each. The
// box from lo to hi has to enclose all of those rays, or hits outside it are missed. The list
// points at objects owned elsewhere, so it must not outlive them.
void PhysicsWorld::Impl::findRayCandidates(const btVector3& lo, const btVector3& hi,
                                           std::vector<RayCandidate>& out) {
  out.clear();
  CandidateGatherer g;
  g.out = &out;
  broadphase.aabbTest(lo, hi, g);
}

bool PhysicsWorld::Impl::castRayAmong(const btVector3& from, const btVector3& to, RayCallback& cb,
                                      const std::vector<RayCandidate>& candidates) {
  cb.aim(this, from, to);
  // The leaf test and the per-object test of Bullet's own ray walk.
  btVector3 dir = to - from;
  dir.normalize();
  btVector3 inv;
  unsigned signs[3];
  for (int i = 0; i < 3; ++i) {
    // A zero component would divide by zero; the huge value stands in for its inverse. `signs`
    // tells btRayAabb2 which corner is the near one on each axis.
    inv[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
    signs[i] = inv[i] < 0;
  }
  // As dir has unit length, this is the ray's length, which keeps leaves past its end out.
  const btScalar lambdaMax = dir.dot(to - from);
  const btTransform fromTf(btQuaternion::getIdentity(), from), toTf(btQuaternion::getIdentity(), to);
  for (const RayCandidate& c : candidates) {
    // Nothing can be nearer than a hit at the very start.
    if (cb.m_closestHitFraction == btScalar(0)) break;
    btVector3 bounds[2] = {c.leafMin, c.leafMax};
    btScalar tmin;
    if (!btRayAabb2(from, inv, signs, bounds, tmin, 0, lambdaMax)) continue;
    auto* o = const_cast<btCollisionObject*>(c.object);
    if (cb.needsCollision(o->getBroadphaseHandle()))
      btCollisionWorld::rayTestSingle(fromTf, toTf, o, o->getCollisionShape(), o->getWorldTransform(), cb);
  }
  return cb.hitCollider != nullptr;
}

namespace {

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const PhysicsWorld::Impl* w;
  const btCollisionObject* me;
  btVector3 motion;
  SweepCallback(const PhysicsWorld::Impl* world, const btCollisionObject* self,
                const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), w(world), me(self), motion(to - from) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Skips the body itself, objects without contact response, and pairs that would not collide in
    // the step either.
    return o != me && o->hasContactResponse() && w->shouldCollide(o, me);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Only motion that goes into a surface is clamped: moving away from it,
    // or along it (a car rolling on a road with its suspension bobbing),
    // is not, or the body would stick to what it already touches.
    btScalar len = motion.length();
    // A cosine of -0.25 is a path about 14.5 degrees into the surface. Over a floor, motion (10,
    // -1, 0) gives about -0.1 and is ignored, while (10, -5, 0) gives about -0.45 and counts.
    // Returning 1 leaves the rest of the sweep open to other hits.
    if (len <= 0 || n.dot(motion) / (n.length() * len) >= -0.25f) return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }
};

}  // namespace

// Pulls a body that crossed something during the step back to where its
// sphere first touched it; the next step's contacts stop it there.
void PhysicsWorld::Impl::clampFastMotion(BodyRec& b) {
  // Relies on preOrigin, which preTick stores before the step moves the body, and has to run
  // before writeBack so that the transform receives the clamped pose.
  if (b.kinematic || b.ccdThreshold <= 0.0f || !b.body->isActive()) return;
  btTransform& tf = b.body->getWorldTransform();
  btVector3 from = b.preOrigin, to = tf.getOrigin();
  if ((to - from).length2() <= b.ccdThreshold * b.ccdThreshold) return;
  btSphereShape sphere(b.ccdRadius);
  SweepCallback cb(this, b.body.get(), from, to);
  world.convexSweepTest(&sphere, btTransform(tf.getRotation(), from),
                        btTransform(tf.getRotation(), to), cb);
  if (!cb.hasHit() || cb.m_closestHitFraction >= 1.0f) return;
  // A hit at 0.3 of a move from x = 0 to x = 10 puts the body at x = 3. Its velocity is left
  // alone.
  tf.setOrigin(from.lerp(to, cb.m_closestHitFraction));
  b.body->setInterpolationWorldTransform(tf);
  // The broadphase box still surrounds the place the body was pulled back from, so it is refreshed
  // here.
  world.updateSingleAabb(b.body.get());
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask) {
  Impl& w = *impl_;
  // Colliders added or changed since the last step are still pending; without this the ray would
  // not see them.
  w.flush();
  Vec3 dir = direction.normalized();
  // Written as a negation so that a NaN distance is refused too.
  if (dir.lengthSquared() == 0.0f || !(maxDistance > 0.0f)) return false;
  // Keeps the end point finite when the caller asks for an infinite distance.
  float len = std::min(maxDistance, physics::kMaxRayLength);
  Impl::RayCallback cb;
  cb.layerMask = layerMask;
  btVector3 from = toBt(origin), to = toBt(origin + dir * len);
  // On a miss `hit` keeps whatever the caller had in it.
  if (!w.castRay(from, to, cb)) return false;
  hit.distance = cb.m_closestHitFraction * len;
  hit.point = origin + dir * hit.distance;
  hit.normal = toVec(cb.hitNormal.normalized());
  hit.collider = cb.hitCollider->collider;
  return true;
}

namespace physics {
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
  return PhysicsWorld::get().raycast(origin, direction, hit, maxDistance, layerMask);
}
bool raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask) {
  RaycastHit hit;
  return raycast(origin, direction, hit, maxDistance, layerMask);
}
bool linecast(Vec3 from, Vec3 to, RaycastHit& hit, int layerMask) {
  Vec3 d = to - from;
  float len = d.length();
  // Two equal points have no direction; leaving here also avoids the division by zero below.
  if (len <= 0.0f) return false;
  return raycast(from, d / len, hit, len, layerMask);
}
bool linecast(Vec3 from, Vec3 to, int layerMask) {
  RaycastHit hit;
  return linecast(from, to, hit, layerMask);
}
void ignoreLayerCollision(int a, int b, bool ignore) {
  PhysicsWorld::get().ignoreLayerCollision(a, b, ignore);
}
bool getIgnoreLayerCollision(int a, int b) {
  return PhysicsWorld::get().getIgnoreLayerCollision(a, b);
}
}  // namespace physics

}  // namespace engine
