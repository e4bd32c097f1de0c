#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kRollInfluence = 0.2f;        // tyre forces act this far below the centre of mass
constexpr float kRollingResistance = 0.015f;  // times the wheel load
constexpr int kFrictionIterations = 4;
constexpr btScalar kTriggerDepth = 0.0f;    // overlap needed for a trigger pair
constexpr float kTeleportDistance = 10.0f;  // a kinematic body moving further in one step jumped

uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}
uint32_t keyLo(uint64_t k) {
  return static_cast<uint32_t>(k >> 32);
}
uint32_t keyHi(uint64_t k) {
  return static_cast<uint32_t>(k & 0xffffffffu);
}

float maxAbs(Vec3 v) {
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}
Vec3 absVec(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

int shapeTypeOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return kShapeBox;
  if (dynamic_cast<const SphereCollider*>(&c)) return kShapeSphere;
  if (dynamic_cast<const CapsuleCollider*>(&c)) return kShapeCapsule;
  if (dynamic_cast<const MeshCollider*>(&c)) return kShapeMesh;
  return kShapeNone;
}

// `type` is the collider's shape type (found once, when it attaches).
ShapeSig signatureOf(const Collider& c, Vec3 scale, int type) {
  ShapeSig s;
  s.type = type;
  s.center = c.center_;
  s.scale = scale;
  switch (type) {
    case kShapeBox:
      s.size = static_cast<const BoxCollider&>(c).size;
      break;
    case kShapeSphere:
      s.radius = static_cast<const SphereCollider&>(c).radius;
      break;
    case kShapeCapsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      s.radius = cap.radius;
      s.height = cap.height;
      s.direction = cap.direction;
      break;
    }
    case kShapeMesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      s.meshVersion = m.meshVersion();
      s.meshData = m.vertices.data();
      s.size = {static_cast<float>(m.vertices.size()), static_cast<float>(m.triangles.size()), 0};
      break;
    }
    default:
      break;
  }
  return s;
}

// Builds the Bullet shape of `r` from its signature; false when it has none.
bool buildShape(ColliderRec& r, const Collider& c) {
  const ShapeSig& s = r.sig;
  Vec3 sc = absVec(s.scale);
  r.shape.reset();
  r.mesh.reset();
  r.volume = 0.0f;
  switch (s.type) {
    case kShapeBox: {
      Vec3 half = scale(absVec(s.size), sc) * 0.5f;
      half = {std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), std::max(half.z, 1e-4f)};
      auto box = std::make_unique<btBoxShape>(toBt(half));
      float minHalf = std::min({half.x, half.y, half.z});
      if (minHalf < 0.2f) box->setMargin(minHalf * 0.2f);
      r.volume = 8.0f * half.x * half.y * half.z;
      r.shape = std::move(box);
      break;
    }
    case kShapeSphere: {
      float radius = std::max(std::fabs(s.radius) * maxAbs(sc), 1e-4f);
      r.shape = std::make_unique<btSphereShape>(radius);
      r.volume = 4.18879f * radius * radius * radius;
      break;
    }
    case kShapeCapsule: {
      int d = std::clamp(s.direction, 0, 2);
      float axisScale = sc[d];
      float sideScale =
          d == 0 ? std::max(sc.y, sc.z) : (d == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y));
      float radius = std::max(std::fabs(s.radius) * sideScale, 1e-4f);
      float height = std::fabs(s.height) * axisScale;
      float cyl = std::max(0.0f, height - 2.0f * radius);
      if (d == 0)
        r.shape = std::make_unique<btCapsuleShapeX>(radius, cyl);
      else if (d == 1)
        r.shape = std::make_unique<btCapsuleShape>(radius, cyl);
      else
        r.shape = std::make_unique<btCapsuleShapeZ>(radius, cyl);
      r.volume = kPi * radius * radius * cyl + 4.18879f * radius * radius * radius;
      break;
    }
    case kShapeMesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      if (m.triangles.size() < 3) return false;
      auto mesh = std::make_unique<btTriangleMesh>(true, false);
      Vec3 off = scale(s.center, s.scale);
      int n = static_cast<int>(m.vertices.size());
      for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        int32_t a = m.triangles[i], b = m.triangles[i + 1], d = m.triangles[i + 2];
        if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;
        auto at = [&](int32_t k) {
          return toBt(scale(m.vertices[static_cast<size_t>(k)], s.scale) + off);
        };
        mesh->addTriangle(at(a), at(b), at(d), false);
      }
      if (mesh->getNumTriangles() == 0) return false;
      r.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      r.mesh = std::move(mesh);
      break;
    }
    default:
      return false;
  }
  r.offset = s.type == kShapeMesh ? Vec3{} : scale(s.center, s.scale);
  return true;
}

void callTriggerHook(Behaviour* b, HookBit bit, Collider& other, SceneObject& target) {
  try {
    if (bit == kHookTriggerEnter)
      b->onTriggerEnter(other);
    else if (bit == kHookTriggerStay)
      b->onTriggerStay(other);
    else
      b->onTriggerExit(other);
  } catch (const std::exception& e) {
    Log::error(std::string(b->typeName()) + " on '" + target.name() + "' threw: " + e.what());
  }
}

// Calls the hook on the target's behaviours while `stillValid()`; false
// when it stopped early. `reached(b)` hears of every behaviour called.
template <class Valid, class Reached>
bool deliverTo(SceneObject& target, HookBit bit, Collider& other, const Valid& stillValid,
               const Reached& reached) {
  auto& comps = target.components();
  // Handlers may add components: index over the live list.
  for (size_t i = 0; i < comps.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(comps[i].get());
    if (!b || !b->hasHook(bit) || !b->isActiveAndEnabled()) continue;
    if (!stillValid()) return false;
    reached(b);
    callTriggerHook(b, bit, other, target);
  }
  return true;
}

template <class Valid>
bool deliverTo(SceneObject& target, HookBit bit, Collider& other, const Valid& stillValid) {
  return deliverTo(target, bit, other, stillValid, [](Behaviour*) {});
}

// The four receivers of a pair's event: each collider's object and its
// rigid body's object when that is another one.
struct Receivers {
  SceneObject* targets[4];
  Receivers(Collider& a, SceneObject* aBody, Collider& b, SceneObject* bBody)
      : targets{&a.object(), aBody, &b.object(), bBody} {
    if (targets[1] == targets[0]) targets[1] = nullptr;
    if (targets[3] == targets[2]) targets[3] = nullptr;
  }
};

SceneObject* rigidbodyObjectOf(const Collider& c) {
  Rigidbody* rb = c.attachedRigidbody();
  return rb ? &rb->object() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------

struct PhysicsWorld::Impl {
  struct Filter : btOverlapFilterCallback {
    Impl* w = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      return w->shouldCollide(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
  };

  struct TriggerEvent {
    uint32_t slotA, genA, slotB, genB;
  };
  // Exits hold handles: either collider may be unregistered by a handler
  // before its turn, and its exit is still owed.
  struct ExitEvent {
    Ref<Collider> a, b;
  };
  struct Reached {
    Ref<Behaviour> behaviour;
    bool firstSide;
  };
  struct PairEntry {
    uint64_t key;
    bool announced;
  };
  struct ContactCandidate {
    uint64_t key;
    btPersistentManifold* manifold;
  };
  struct CollisionEvent {
    uint32_t slotA, genA, slotB, genB;
    Vec3 velA, velB;
    uint32_t firstContact, numContacts;
  };

  PhysicsWorld* owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
  std::array<uint32_t, 32> layerMatrix;
  bool refilterAll = false;

  std::vector<std::unique_ptr<ColliderRec>> colliders;  // by slot
  std::vector<uint32_t> freeSlots;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<ColliderRec*> statics;
  std::vector<std::unique_ptr<WheelRec>> wheels;
  std::vector<std::unique_ptr<JointRec>> joints;
  std::vector<ColliderRec*> pendingColliders;
  std::vector<WheelRec*> pendingWheels;
  std::vector<std::unique_ptr<btCollisionShape>> deadShapes;
  std::vector<std::unique_ptr<btTriangleMesh>> deadMeshes;
  bool anyPending = false;

  // Event bookkeeping.
  std::vector<uint64_t> curTriggerKeys;
  std::vector<PairEntry> triggerPairs, nextTriggerPairs;  // sorted by key
  std::vector<ContactCandidate> curContacts;
  std::vector<uint64_t> contactPairs, nextContactPairs;  // sorted
  std::vector<TriggerEvent> enters, stays;
  std::vector<ExitEvent> exits;
  std::vector<Reached> reached;  // receivers of the enter being delivered
  std::vector<CollisionEvent> collisions;
  std::vector<ContactPoint> contactPool;
  Collision scratch;
  bool unloading = false;
  bool dispatching = false;

  double accumulator = 0.0;
  int lastManifolds = 0;

  explicit Impl(PhysicsWorld* o) : owner(o) {
    filter.w = this;
    // Many bodies move every step: one tree-against-tree pass finds their
    // pairs faster than a query per moved body.
    broadphase.m_deferedcollide = true;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    world.setInternalTickCallback(&Impl::preTick, this, true);
    world.getDispatchInfo().m_useContinuous = true;
    layerMatrix.fill(0xffffffffu);
  }

  ~Impl() {
    for (auto& j : joints) {
      if (j->constraint) world.removeConstraint(j->constraint.get());
      j->constraint.reset();
      if (j->joint) j->joint->rec_ = nullptr;
    }
    for (auto& b : bodies) {
      if (b->inWorld) world.removeRigidBody(b->body.get());
      if (b->rb) b->rb->rec_ = nullptr;
    }
    for (auto& c : colliders) {
      if (c->object) world.removeCollisionObject(c->object.get());
      if (c->live && c->collider) c->collider->rec_ = nullptr;
    }
    for (auto& w : wheels)
      if (w->live && w->wheel) w->wheel->rec_ = nullptr;
  }

  static void preTick(btDynamicsWorld* w, btScalar) {
    auto* self = static_cast<Impl*>(w->getWorldUserInfo());
    for (auto& b : self->bodies)
      if (b->inWorld) {
        b->preVelocity = b->body->getLinearVelocity();
        b->preOrigin = b->body->getWorldTransform().getOrigin();
      }
  }

  // ---- filtering ----
  struct ObjInfo {
    const BodyRec* body;
    bool trigger;
    bool dynamic;
    int layer;
  };
  static ObjInfo info(const btCollisionObject* o) {
    switch (o->getUserIndex()) {
      case kKindBody: {
        auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        return {b, false, !b->kinematic, b->layer};
      }
      case kKindBodyTrigger: {
        auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
        return {c->body, true, false, c->layer};
      }
      default: {
        auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
        return {nullptr, c->trigger, false, c->layer};
      }
    }
  }

  bool layersCollide(int a, int b) const { return (layerMatrix[a & 31] >> (b & 31)) & 1u; }

  bool shouldCollide(const btCollisionObject* o0, const btCollisionObject* o1) const {
    ObjInfo a = info(o0), b = info(o1);
    if (a.body && a.body == b.body) return false;
    if (!layersCollide(a.layer, b.layer)) return false;
    // Triggers report anything that has a rigid body on one side; solids
    // need a dynamic side (kinematic and static ones never touch).
    if (a.trigger || b.trigger) return a.body || b.body;
    return a.dynamic || b.dynamic;
  }

  // ---- records ----
  ColliderRec* liveCollider(uint32_t slot, uint32_t gen) const {
    if (slot >= colliders.size()) return nullptr;
    ColliderRec* r = colliders[slot].get();
    return r->live && r->gen == gen ? r : nullptr;
  }

  static ColliderRec* colliderOf(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kKindBody) {
      auto* b = static_cast<const BodyRec*>(o->getUserPointer());
      if (index >= 0 && static_cast<size_t>(index) < b->solids.size())
        return b->solids[static_cast<size_t>(index)];
      return b->solids.size() == 1 ? b->solids[0] : nullptr;
    }
    return static_cast<ColliderRec*>(o->getUserPointer());
  }

  static SceneObject* bodyObject(const ColliderRec& r) {
    return r.body && r.body->rb ? &r.body->rb->object() : nullptr;
  }

  BodyRec* findBody(Component& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent())
      for (auto& comp : t->object().components())
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_) return rb->rec_;
    return nullptr;
  }

  void markPending(ColliderRec& r) {
    if (!r.needsResolve) {
      r.needsResolve = true;
      pendingColliders.push_back(&r);
    }
    anyPending = true;
  }
  void markPending(WheelRec& w) {
    if (!w.needsResolve) {
      w.needsResolve = true;
      pendingWheels.push_back(&w);
    }
    anyPending = true;
  }
  void markBody(BodyRec& b) {
    b.needsBuild = true;
    anyPending = true;
  }

  // Pose of a collider relative to its body's object (rigid part only).
  static void relativePose(const Transform& bodyT, const Transform& t, Vec3& pos, Quat& rot) {
    Quat inv = bodyT.rotation().inverse();
    pos = inv * (t.position() - bodyT.position());
    rot = (inv * t.rotation()).normalized();
  }

  // Physics pose of a body's object.
  static btTransform objectPose(const BodyRec& b) {
    return b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), toBt(-b.com));
  }

  // ---- attach / detach ----
  void detach(ColliderRec& r) {
    if (r.object) {
      world.removeCollisionObject(r.object.get());
      r.object.reset();
      auto& list = r.body ? r.body->triggers : statics;
      if (r.listIndex >= 0 && static_cast<size_t>(r.listIndex) < list.size() &&
          list[static_cast<size_t>(r.listIndex)] == &r) {
        list[static_cast<size_t>(r.listIndex)] = list.back();
        list[static_cast<size_t>(r.listIndex)]->listIndex = r.listIndex;
        list.pop_back();
      }
      r.listIndex = -1;
      r.shape.reset();
      r.mesh.reset();
    }
    if (r.inCompound && r.body) {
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

  void attach(ColliderRec& r) {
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
      r.object = std::make_unique<btCollisionObject>();
      r.object->setCollisionShape(r.shape.get());
      r.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
      r.object->setUserIndex(kKindBodyTrigger);
      r.object->setUserPointer(&r);
      r.object->forceActivationState(DISABLE_DEACTIVATION);
      if (body->inWorld) placeBodyTrigger(r);
      world.addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
      r.listIndex = static_cast<int>(body->triggers.size());
      body->triggers.push_back(&r);
      return;
    }
    r.pos = t.position();
    r.rot = t.rotation();
    r.object = std::make_unique<btCollisionObject>();
    r.object->setCollisionShape(r.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.object->setCollisionFlags(flags);
    r.object->setUserIndex(kKindStatic);
    r.object->setUserPointer(&r);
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

  std::vector<std::pair<uint32_t, uint32_t>> woken;  // static triggers awake this step
  void wakeForOneStep(ColliderRec& r) {
    r.object->forceActivationState(ACTIVE_TAG);
    woken.emplace_back(r.slot, r.gen);
  }
  void sleepWoken() {
    for (auto [slot, gen] : woken)
      if (ColliderRec* r = liveCollider(slot, gen); r && r->object && !r->body)
        r->object->forceActivationState(ISLAND_SLEEPING);
    woken.clear();
  }

  void placeBodyTrigger(ColliderRec& r) {
    btTransform tf = objectPose(*r.body) * makeTf(r.pos, r.rot) *
                     btTransform(btQuaternion::getIdentity(), toBt(r.offset));
    r.object->setWorldTransform(tf);
    r.object->setInterpolationWorldTransform(tf);
  }

  // ---- bodies ----
  void removeBodyFromWorld(BodyRec& b) {
    for (auto& j : joints)
      if (j->constraint && (j->a == &b || j->b == &b)) dropConstraint(*j);
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }

  void buildBody(BodyRec& b) {
    b.needsBuild = false;
    Rigidbody& rb = *b.rb;
    bool wasKinematic = b.kinematic;
    removeBodyFromWorld(b);
    b.solids.erase(std::remove(b.solids.begin(), b.solids.end(), nullptr), b.solids.end());

    Transform& t = rb.transform();
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    if (!b.firstBuild && !b.kinematic && b.body) {
      // Keep the simulated pose (the transform may show an interpolated one).
      btTransform op = objectPose(b);
      pos = toVec(op.getOrigin());
      rot = toQuat(op.getRotation());
    }

    // Centre of mass: set by code, else volume-weighted over the solids.
    Vec3 com{};
    if (rb.hasCustomCenter_) {
      com = scale(rb.customCenter_, t.lossyScale());
    } else {
      float total = 0.0f;
      for (ColliderRec* s : b.solids) {
        Vec3 c = s->pos + s->rot * s->offset;
        com += c * s->volume;
        total += s->volume;
      }
      com = total > 0.0f ? com / total : Vec3{};
    }
    b.com = com;

    // One collider whose frame is the body's own uses its shape directly
    // (cheaper collisions, exact inertia); anything else is a compound.
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = nullptr;
    if (b.solids.size() == 1) {
      ColliderRec* s = b.solids[0];
      btTransform child =
          makeTf(s->pos - com, s->rot) * btTransform(btQuaternion::getIdentity(), toBt(s->offset));
      btQuaternion q = child.getRotation();
      if (child.getOrigin().length2() < 1e-12f && std::fabs(q.w()) > 1.0f - 1e-7f)
        shape = s->shape.get();
    }
    if (!shape) {
      compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
      for (ColliderRec* s : b.solids) {
        btTransform child = makeTf(s->pos - com, s->rot) *
                            btTransform(btQuaternion::getIdentity(), toBt(s->offset));
        compound->addChildShape(child, s->shape.get());
      }
      shape = compound.get();
    }

    b.kinematic = rb.isKinematic;
    b.mass = rb.mass;
    float mass = b.kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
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
    b.compound = std::move(compound);

    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.body->updateInertiaTensor();

    btTransform tf = makeTf(pos, rot) * btTransform(btQuaternion::getIdentity(), toBt(com));
    b.body->setCenterOfMassTransform(tf);
    b.body->setInterpolationWorldTransform(tf);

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
    if (b.firstBuild) {
      b.body->setLinearVelocity(toBt(rb.pendingVelocity_));
      b.body->setAngularVelocity(toBt(rb.pendingAngularVelocity_));
      b.firstBuild = false;
    }

    // Continuous collision: sweep a sphere when a step moves the body more
    // than half its thinnest extent. (Bullet's own sweep skips compounds.)
    btVector3 mn, mx;
    b.ccdThreshold = b.ccdRadius = 0.0f;
    if (!b.solids.empty()) {
      b.body->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 ext = (mx - mn) * 0.5f;
      float minHalf = std::max(0.02f, std::min({ext.x(), ext.y(), ext.z()}));
      b.ccdThreshold = minHalf * 0.5f;
      b.ccdRadius = minHalf * 0.8f;
    }
    b.body->setCcdMotionThreshold(0);

    b.layer = rb.object().layer();
    world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter,
                       btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    b.drag = -1.0f;  // re-apply the cheap parameters below
    b.gravity = !rb.useGravity;
    b.freeze = !rb.freezeRotation;
    applyCheapParams(b);
    b.prevPose = b.currPose = objectPose(b);
    ++b.serial;
    for (ColliderRec* tr : b.triggers) placeBodyTrigger(*tr);
    for (auto& j : joints)
      if (j->a == &b || j->b == &b) j->needsBuild = true;
  }

  void applyCheapParams(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
      b.drag = rb.drag;
      b.angularDrag = rb.angularDrag;
      // Per-second fractions lost, matching v *= 1 / (1 + drag * dt) per step.
      float lin = 1.0f - std::exp(-std::max(0.0f, rb.drag));
      float ang = 1.0f - std::exp(-std::max(0.0f, rb.angularDrag));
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
      if (b.freeze) b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    int layer = rb.object().layer();
    if (layer != b.layer) {
      b.layer = layer;
      world.refreshBroadphaseProxy(b.body.get());
    }
  }

  // ---- joints ----
  void dropConstraint(JointRec& j) {
    if (j.constraint) world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.needsBuild = true;
  }

  void buildJoint(JointRec& j);

  // ---- flush ----
  void flush() {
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

  void detachWheel(WheelRec& w) {
    if (w.body) {
      auto& list = w.body->wheels;
      list.erase(std::remove(list.begin(), list.end(), &w), list.end());
    }
    w.body = nullptr;
    w.grounded = false;
  }

  // ---- per step ----
  void syncBeforeStep() {
    flush();
    // Bodies: parameters, children that moved or changed, kinematic poses.
    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      Rigidbody& rb = *b.rb;
      if (rb.isKinematic != b.kinematic || rb.mass != b.mass) markBody(b);
      Transform& bt = rb.transform();
      for (ColliderRec* s : b.solids) {
        if (!s) continue;
        Collider& c = *s->collider;
        Transform& t = c.transform();
        if (c.isTrigger_ != s->trigger || signatureOf(c, t.lossyScale(), s->sig.type) != s->sig ||
            c.object().layer() != s->layer) {
          markPending(*s);
          continue;
        }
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
        if (c.isTrigger_ != s->trigger || signatureOf(c, t.lossyScale(), s->sig.type) != s->sig) {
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
    flush();

    for (auto& bp : bodies) {
      BodyRec& b = *bp;
      if (!b.inWorld) continue;
      applyCheapParams(b);
      Transform& t = b.rb->transform();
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

    // Static colliders follow their transforms.
    for (size_t i = 0; i < statics.size(); ++i) {
      ColliderRec& r = *statics[i];
      Collider& c = *r.collider;
      Transform& t = c.transform();
      if (c.isTrigger_ != r.trigger || signatureOf(c, t.lossyScale(), r.sig.type) != r.sig) {
        markPending(r);
        continue;
      }
      Vec3 p = t.position();
      Quat q = t.rotation();
      if (p != r.pos || !(q == r.rot)) {
        r.pos = p;
        r.rot = q;
        r.object->setWorldTransform(makeTf(p, q) *
                                    btTransform(btQuaternion::getIdentity(), toBt(r.offset)));
        world.updateSingleAabb(r.object.get());
        if (r.trigger) wakeForOneStep(r);
      }
      int layer = c.object().layer();
      if (layer != r.layer) {
        r.layer = layer;
        world.refreshBroadphaseProxy(r.object.get());
      }
    }
    flush();

    for (auto& j : joints)
      if (j->live && (j->needsBuild || (j->a && j->a->serial != j->serialA) ||
                      (j->b && j->b->serial != j->serialB)))
        buildJoint(*j);
  }

  // Parents before children, so a body below another one lands where it
  // was simulated, not dragged along by its parent's move.
  std::vector<BodyRec*> writeOrder;
  bool writeOrderDirty = true;
  void sortWriteOrder() {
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

  void writeBack() {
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
    }
    for (auto& j : joints) {
      if (!j->constraint || j->constraint->isEnabled()) continue;
      // Broken by too much force.
      dropConstraint(*j);
      j->needsBuild = false;
      if (j->joint) j->joint->broken_ = true;
    }
  }

  // ---- wheels ----
  struct RayCallback : btCollisionWorld::RayResultCallback {
    const Impl* w = nullptr;
    int layerMask = -1;
    const BodyRec* exclude = nullptr;
    int matrixLayer = -1;  // >= 0: use the layer matrix for this layer instead of the mask
    ColliderRec* hitCollider = nullptr;
    btVector3 hitNormal{0, 1, 0};

    bool layerOk(int layer) const {
      if (matrixLayer >= 0) return w->layersCollide(matrixLayer, layer);
      return (layerMask >> (layer & 31)) & 1;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      switch (o->getUserIndex()) {
        case kKindBody:
          return static_cast<const BodyRec*>(o->getUserPointer()) != exclude;
        case kKindStatic: {
          auto* r = static_cast<const ColliderRec*>(o->getUserPointer());
          return !r->trigger && layerOk(r->layer);
        }
        default:
          return false;
      }
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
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
  };

  bool castRay(const btVector3& from, const btVector3& to, RayCallback& cb) {
    cb.w = this;
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.rayTest(from, to, cb);
    return cb.hitCollider != nullptr;
  }

  void simulateWheels(BodyRec& b, float dt);

  struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const Impl* w;
    const btCollisionObject* me;
    btVector3 motion;
    SweepCallback(const Impl* world, const btCollisionObject* self, const btVector3& from,
                  const btVector3& to)
        : ClosestConvexResultCallback(from, to), w(world), me(self), motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o != me && o->hasContactResponse() && w->shouldCollide(o, me);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                             r.m_hitNormalLocal;
      // Only motion that goes into a surface is clamped: moving away from it,
      // or along it (a car rolling on a road with its suspension bobbing),
      // is not, or the body would stick to what it already touches.
      btScalar len = motion.length();
      if (len <= 0 || n.dot(motion) / (n.length() * len) >= -0.25f) return 1.0f;
      return ClosestConvexResultCallback::addSingleResult(r, true);
    }
  };

  // Pulls a body that crossed something during the step back to where its
  // sphere first touched it; the next step's contacts stop it there.
  void clampFastMotion(BodyRec& b) {
    if (b.kinematic || b.ccdThreshold <= 0.0f || !b.body->isActive()) return;
    btTransform& tf = b.body->getWorldTransform();
    btVector3 from = b.preOrigin, to = tf.getOrigin();
    if ((to - from).length2() <= b.ccdThreshold * b.ccdThreshold) return;
    btSphereShape sphere(b.ccdRadius);
    SweepCallback cb(this, b.body.get(), from, to);
    world.convexSweepTest(&sphere, btTransform(tf.getRotation(), from),
                          btTransform(tf.getRotation(), to), cb);
    if (!cb.hasHit() || cb.m_closestHitFraction >= 1.0f) return;
    tf.setOrigin(from.lerp(to, cb.m_closestHitFraction));
    b.body->setInterpolationWorldTransform(tf);
    world.updateSingleAabb(b.body.get());
  }

  // ---- events ----
  void collectEvents();
  void dispatchEvents();
  void dispatchTrigger(HookBit bit, const TriggerEvent& e);
  void dispatchExit(const ExitEvent& e);
  void dispatchCollision(const CollisionEvent& e);
  void purgePairs(uint32_t slot, std::vector<uint32_t>* announcedOthers);
  void removeCollider(Collider& c, bool notify);
};

bool physics_detail::BodyRec::wantsWake() const {
  for (const WheelRec* w : wheels)
    if (w->wheel && w->wheel->motorTorque != 0.0f) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Wheels: a ray per wheel finds the ground; the suspension pushes along the
// wheel's up axis, then a few Gauss-Seidel passes over the grounded wheels
// solve the tyre friction (sideways grip, brakes, rolling resistance) within
// the friction limits of each wheel's load.

void PhysicsWorld::Impl::simulateWheels(BodyRec& b, float dt) {
  btRigidBody& body = *b.body;
  Transform& bt = b.rb->transform();
  const Vec3 rbPos = bt.position();
  const Quat rbInv = bt.rotation().inverse();
  const btTransform op = objectPose(b);
  const Vec3 objPos = toVec(op.getOrigin());
  const Quat objRot = toQuat(op.getRotation());
  const Vec3 comWorld = toVec(body.getCenterOfMassPosition());
  const Vec3 bodyUp = objRot * Vec3::up();
  if (!b.kinematic && b.wantsWake()) body.activate(true);
  const bool simulate = !b.kinematic && body.isActive();

  for (WheelRec* w : b.wheels) {
    WheelCollider& wc = *w->wheel;
    if (!wc.isActiveAndEnabled()) {
      w->grounded = false;
      continue;
    }
    Transform& wt = wc.transform();
    Vec3 mountRel = rbInv * (wt.transformPoint(wc.center) - rbPos);
    Quat rotRel = rbInv * wt.rotation();
    Vec3 mount = objPos + objRot * mountRel;
    Quat wrot = objRot * rotRel;
    Vec3 up = wrot * Vec3::up();
    Vec3 fwd = Quat::angleAxis(wc.steerAngle, up) * (wrot * Vec3::forward());
    float radius = std::max(0.01f, wc.radius);
    float travel = std::max(0.0f, wc.suspensionDistance);
    float length = travel + radius;

    RayCallback cb;
    cb.exclude = &b;
    cb.matrixLayer = wc.object().layer();
    btVector3 from = toBt(mount), to = toBt(mount - up * length);
    w->grounded = castRay(from, to, cb);
    w->force = 0.0f;
    if (!w->grounded) {
      w->length = length;
      w->ground.reset();
      float inertia = std::max(0.05f, 0.5f * wc.mass * radius * radius);
      w->omega += wc.motorTorque / inertia * dt;
      float brake = std::max(0.0f, wc.brakeTorque) / inertia * dt;
      w->omega = std::fabs(w->omega) <= brake ? 0.0f : w->omega - std::copysign(brake, w->omega);
      w->omega *= 0.995f;
      w->spinRadians = std::fmod(w->spinRadians + w->omega * dt, 2.0f * kPi);
      continue;
    }
    float dist = cb.m_closestHitFraction * length;
    w->length = std::max(dist, radius);
    w->point = toVec(from + (to - from) * cb.m_closestHitFraction);
    w->normal = toVec(cb.hitNormal.normalized());
    w->ground = cb.hitCollider->collider;
    float compression = std::min(length - dist, travel);
    Vec3 v = toVec(body.getVelocityInLocalPoint(toBt(mount - comWorld)));
    float compressionSpeed = -dot(v, up);
    float force = wc.spring * compression + wc.damper * compressionSpeed;
    if (dist < radius) force += wc.spring * (radius - dist) * 4.0f;  // bottomed out
    force = std::max(0.0f, force);
    w->force = force;
    if (simulate) body.applyImpulse(toBt(up * (force * dt)), toBt(mount - comWorld));

    Vec3 n = w->normal;
    Vec3 f = (fwd - n * dot(fwd, n)).normalized();
    if (f.lengthSquared() < 0.5f) f = fwd;
    Vec3 s = cross(n, f).normalized();
    w->forwardDir = f;
    w->sidewaysDir = s;
    Vec3 rel = w->point - comWorld;
    rel -= bodyUp * (dot(rel, bodyUp) * (1.0f - kRollInfluence));
    w->rel = rel;
    w->fwd = f;
    w->side = s;
    btVector3 at = toBt(comWorld + rel);
    w->massFwd = 1.0f / std::max(1e-6f, body.computeImpulseDenominator(at, toBt(f)));
    w->massSide = 1.0f / std::max(1e-6f, body.computeImpulseDenominator(at, toBt(s)));
    float load = force * dt;
    w->limitSide = wc.sidewaysFriction * load;
    float gripFwd = wc.forwardFriction * load;
    float drive = std::clamp(wc.motorTorque / radius * dt, -gripFwd, gripFwd);
    w->limitFwd =
        std::min(gripFwd, std::max(0.0f, wc.brakeTorque) / radius * dt + kRollingResistance * load);
    w->accSide = w->accFwd = 0.0f;
    if (simulate && drive != 0.0f) body.applyImpulse(toBt(f * drive), toBt(rel));
    Vec3 vc = toVec(body.getVelocityInLocalPoint(toBt(rel)));
    w->forwardSlip = dot(vc, f);
    w->sidewaysSlip = dot(vc, s);
  }

  if (simulate) {
    for (int it = 0; it < kFrictionIterations; ++it) {
      for (WheelRec* w : b.wheels) {
        if (!w->grounded) continue;
        Vec3 v = toVec(body.getVelocityInLocalPoint(toBt(w->rel)));
        float js = -dot(v, w->side) * w->massSide;
        float ns = std::clamp(w->accSide + js, -w->limitSide, w->limitSide);
        float ds = ns - w->accSide;
        w->accSide = ns;
        float jf = -dot(v, w->fwd) * w->massFwd;
        float nf = std::clamp(w->accFwd + jf, -w->limitFwd, w->limitFwd);
        float df = nf - w->accFwd;
        w->accFwd = nf;
        if (ds != 0.0f || df != 0.0f)
          body.applyImpulse(toBt(w->side * ds + w->fwd * df), toBt(w->rel));
      }
    }
  }
  for (WheelRec* w : b.wheels) {
    if (!w->grounded) continue;
    Vec3 v = toVec(body.getVelocityInLocalPoint(toBt(w->rel)));
    w->omega = dot(v, w->fwd) / std::max(0.01f, w->wheel->radius);
    w->spinRadians = std::fmod(w->spinRadians + w->omega * dt, 2.0f * kPi);
  }
}

// ---------------------------------------------------------------------------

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
  if (std::isfinite(joint.breakForce))
    j.constraint->setBreakingImpulseThreshold(joint.breakForce * Time::kFixedDeltaTime);
  world.addConstraint(j.constraint.get(), !joint.enableCollision);
  j.serialA = j.a->serial;
  j.serialB = j.b ? j.b->serial : 0;
}

// ---------------------------------------------------------------------------
// Events

void PhysicsWorld::Impl::collectEvents() {
  curTriggerKeys.clear();
  curContacts.clear();
  enters.clear();
  stays.clear();
  exits.clear();
  collisions.clear();
  contactPool.clear();

  const int n = dispatcher.getNumManifolds();
  lastManifolds = n;
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btManifoldPoint& p0 = m->getContactPoint(0);
    ColliderRec* a = colliderOf(m->getBody0(), p0.m_index0);
    ColliderRec* b = colliderOf(m->getBody1(), p0.m_index1);
    if (!a || !b || a == b) continue;
    if (a->trigger || b->trigger) {
      bool overlap = false;
      for (int k = 0; k < points && !overlap; ++k)
        overlap = m->getContactPoint(k).getDistance() <= kTriggerDepth;
      if (overlap) curTriggerKeys.push_back(pairKey(a->slot, b->slot));
    } else {
      curContacts.push_back({pairKey(a->slot, b->slot), m});
    }
  }

  // Triggers: compare with the last step.
  std::sort(curTriggerKeys.begin(), curTriggerKeys.end());
  curTriggerKeys.erase(std::unique(curTriggerKeys.begin(), curTriggerKeys.end()),
                       curTriggerKeys.end());
  nextTriggerPairs.clear();
  auto event = [this](uint64_t key) {
    uint32_t lo = keyLo(key), hi = keyHi(key);
    return TriggerEvent{lo, colliders[lo]->gen, hi, colliders[hi]->gen};
  };
  size_t i = 0, j = 0;
  while (i < triggerPairs.size() || j < curTriggerKeys.size()) {
    if (j == curTriggerKeys.size() ||
        (i < triggerPairs.size() && triggerPairs[i].key < curTriggerKeys[j])) {
      if (triggerPairs[i].announced) {
        uint64_t k = triggerPairs[i].key;
        exits.push_back({colliders[keyLo(k)]->collider, colliders[keyHi(k)]->collider});
      }
      ++i;
    } else if (i == triggerPairs.size() || curTriggerKeys[j] < triggerPairs[i].key) {
      enters.push_back(event(curTriggerKeys[j]));
      nextTriggerPairs.push_back({curTriggerKeys[j], false});
      ++j;
    } else {
      if (triggerPairs[i].announced)
        stays.push_back(event(curTriggerKeys[j]));
      else
        enters.push_back(event(curTriggerKeys[j]));
      nextTriggerPairs.push_back(triggerPairs[i]);
      ++i;
      ++j;
    }
  }
  triggerPairs.swap(nextTriggerPairs);

  // Collisions: new touching pairs.
  std::sort(curContacts.begin(), curContacts.end(),
            [](const ContactCandidate& x, const ContactCandidate& y) { return x.key < y.key; });
  nextContactPairs.clear();
  for (size_t k = 0; k < curContacts.size(); ++k) {
    uint64_t key = curContacts[k].key;
    if (!nextContactPairs.empty() && nextContactPairs.back() == key) continue;
    nextContactPairs.push_back(key);
    if (std::binary_search(contactPairs.begin(), contactPairs.end(), key)) continue;
    btPersistentManifold* m = curContacts[k].manifold;
    const btManifoldPoint& p0 = m->getContactPoint(0);
    ColliderRec* a = colliderOf(m->getBody0(), p0.m_index0);
    ColliderRec* b = colliderOf(m->getBody1(), p0.m_index1);
    CollisionEvent e{
        a->slot, a->gen, b->slot, b->gen, {}, {}, static_cast<uint32_t>(contactPool.size()), 0};
    if (a->body) e.velA = toVec(a->body->preVelocity);
    if (b->body) e.velB = toVec(b->body->preVelocity);
    for (int k2 = 0; k2 < m->getNumContacts(); ++k2) {
      const btManifoldPoint& p = m->getContactPoint(k2);
      contactPool.push_back({toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                             toVec(p.m_normalWorldOnB)});
      ++e.numContacts;
    }
    collisions.push_back(e);
  }
  contactPairs.swap(nextContactPairs);
}

void PhysicsWorld::Impl::dispatchTrigger(HookBit bit, const TriggerEvent& e) {
  ColliderRec* a = liveCollider(e.slotA, e.genA);
  ColliderRec* b = liveCollider(e.slotB, e.genB);
  if (!a || !b) return;
  if (!a->trigger && b->trigger) std::swap(a, b);
  // Objects are only freed at the end of the frame, and a live record means
  // a live collider: raw pointers are safe while the records check out.
  Collider* ca = a->collider;
  Collider* cb = b->collider;
  Receivers r(*ca, bodyObject(*a), *cb, bodyObject(*b));
  uint32_t slotA = a->slot, genA = a->gen, slotB = b->slot, genB = b->gen;
  auto valid = [&] { return liveCollider(slotA, genA) && liveCollider(slotB, genB); };
  if (bit != kHookTriggerEnter) {
    for (int k = 0; k < 4; ++k)
      if (r.targets[k] && !deliverTo(*r.targets[k], bit, k < 2 ? *cb : *ca, valid)) return;
    return;
  }

  // An enter counts once every receiver has it; if a handler removes either
  // collider first, exactly the receivers that heard the enter hear the exit.
  reached.clear();
  Ref<Collider> refA(ca), refB(cb);
  bool complete = true;
  for (int k = 0; k < 4 && complete; ++k) {
    if (!r.targets[k]) continue;
    bool first = k < 2;
    complete = deliverTo(*r.targets[k], bit, first ? *cb : *ca, valid, [&](Behaviour* beh) {
      reached.push_back({beh, first});
    });
  }
  if (complete && valid()) {
    uint64_t key = pairKey(slotA, slotB);
    auto it = std::lower_bound(triggerPairs.begin(), triggerPairs.end(), key,
                               [](const PairEntry& p, uint64_t k) { return p.key < k; });
    if (it != triggerPairs.end() && it->key == key) it->announced = true;
    return;
  }
  std::vector<Reached> owed;
  owed.swap(reached);
  for (Reached& rc : owed) {
    Behaviour* beh = rc.behaviour.get();
    if (!beh || !refA.get() || !refB.get() || !beh->hasHook(kHookTriggerExit) ||
        !beh->isActiveAndEnabled())
      continue;
    callTriggerHook(beh, kHookTriggerExit, rc.firstSide ? *refB.get() : *refA.get(), beh->object());
  }
  owed.clear();
  reached.swap(owed);
}

void PhysicsWorld::Impl::dispatchExit(const ExitEvent& e) {
  Collider* ca = e.a.get();
  Collider* cb = e.b.get();
  if (!ca || !cb) return;
  if (!ca->isTrigger_ && cb->isTrigger_) std::swap(ca, cb);
  Ref<Collider> refA(ca), refB(cb);
  Receivers r(*ca, rigidbodyObjectOf(*ca), *cb, rigidbodyObjectOf(*cb));
  auto valid = [&] { return refA.get() && refB.get(); };
  for (int k = 0; k < 4; ++k)
    if (r.targets[k] && !deliverTo(*r.targets[k], kHookTriggerExit, k < 2 ? *cb : *ca, valid))
      return;
}

void PhysicsWorld::Impl::dispatchCollision(const CollisionEvent& e) {
  ColliderRec* a = liveCollider(e.slotA, e.genA);
  ColliderRec* b = liveCollider(e.slotB, e.genB);
  if (!a || !b) return;
  Collider* ca = a->collider;
  Collider* cb = b->collider;
  SceneObject* targets[4] = {&ca->object(), bodyObject(*a), &cb->object(), bodyObject(*b)};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  if (targets[3] == targets[2]) targets[3] = nullptr;
  uint32_t slotA = a->slot, genA = a->gen, slotB = b->slot, genB = b->gen;
  auto valid = [&] { return liveCollider(slotA, genA) && liveCollider(slotB, genB); };
  for (int side = 0; side < 2; ++side) {
    if (!valid()) return;
    // Receiver side 0 is A (hears about B), side 1 is B.
    ColliderRec* other = side == 0 ? b : a;
    Collision& c = scratch;
    c.collider = other->collider;
    c.object = &other->collider->object();
    c.rigidbody = other->body ? other->body->rb : nullptr;
    c.relativeVelocity = side == 0 ? e.velB - e.velA : e.velA - e.velB;
    c.contacts.clear();
    for (uint32_t k = 0; k < e.numContacts; ++k) {
      ContactPoint p = contactPool[e.firstContact + k];
      if (side == 1) p.normal = -p.normal;
      c.contacts.push_back(p);
    }
    for (int k = side * 2; k < side * 2 + 2; ++k) {
      SceneObject* target = targets[k];
      if (!target) continue;
      auto& comps = target->components();
      for (size_t i = 0; i < comps.size(); ++i) {
        auto* beh = dynamic_cast<Behaviour*>(comps[i].get());
        if (!beh || !beh->hasHook(kHookCollisionEnter) || !beh->isActiveAndEnabled()) continue;
        if (!valid()) return;
        try {
          beh->onCollisionEnter(c);
        } catch (const std::exception& ex) {
          Log::error(std::string(beh->typeName()) + " on '" + target->name() +
                     "' threw: " + ex.what());
        }
      }
    }
  }
}

void PhysicsWorld::Impl::dispatchEvents() {
  dispatching = true;
  // Handlers may add or remove colliders (nested exits are sent at once and
  // do not touch these lists); every event is checked against live records.
  for (size_t i = 0; i < enters.size(); ++i) dispatchTrigger(kHookTriggerEnter, enters[i]);
  for (size_t i = 0; i < stays.size(); ++i) dispatchTrigger(kHookTriggerStay, stays[i]);
  for (size_t i = 0; i < exits.size(); ++i) dispatchExit(exits[i]);
  for (size_t i = 0; i < collisions.size(); ++i) dispatchCollision(collisions[i]);
  dispatching = false;
}

void PhysicsWorld::Impl::purgePairs(uint32_t slot, std::vector<uint32_t>* announcedOthers) {
  auto& tp = triggerPairs;
  size_t w = 0;
  for (size_t r = 0; r < tp.size(); ++r) {
    uint32_t lo = keyLo(tp[r].key), hi = keyHi(tp[r].key);
    if (lo == slot || hi == slot) {
      if (announcedOthers && tp[r].announced) announcedOthers->push_back(lo == slot ? hi : lo);
      continue;
    }
    tp[w++] = tp[r];
  }
  tp.resize(w);
  auto& cp = contactPairs;
  cp.erase(std::remove_if(cp.begin(), cp.end(),
                          [slot](uint64_t k) { return keyLo(k) == slot || keyHi(k) == slot; }),
           cp.end());
}

void PhysicsWorld::Impl::removeCollider(Collider& c, bool notify) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  std::vector<uint32_t> others;
  purgePairs(r->slot, notify && !unloading ? &others : nullptr);
  Ref<SceneObject> selfBody = bodyObject(*r);
  detach(*r);
  r->live = false;
  r->collider = nullptr;
  r->needsResolve = false;
  ++r->gen;
  freeSlots.push_back(r->slot);
  c.rec_ = nullptr;
  if (others.empty()) return;

  // Exits for the pairs it was in, now, while the collider still exists.
  Ref<Collider> self(&c);
  std::vector<Ref<Collider>> partners;
  for (uint32_t s : others) partners.emplace_back(colliders[s]->collider);
  for (Ref<Collider>& partner : partners) {
    Collider* oc = partner.get();
    if (!oc || !self.get()) continue;
    Receivers rc(*oc, rigidbodyObjectOf(*oc), c, selfBody.get());
    auto valid = [&] { return self.get() && partner.get(); };
    for (int k = 0; k < 4; ++k)
      if (rc.targets[k] && !deliverTo(*rc.targets[k], kHookTriggerExit, k < 2 ? c : *oc, valid))
        break;
  }
}

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(this)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::get() {
  return Runtime::current().service<PhysicsWorld>();
}

void PhysicsWorld::beginFrame() {
  impl_->accumulator += Runtime::current().deltaTime();
}

void PhysicsWorld::physicsStep(float dt) {
  Impl& w = *impl_;
  w.accumulator = std::max(0.0, w.accumulator - dt);
  w.syncBeforeStep();
  for (auto& b : w.bodies)
    if (b->inWorld && !b->wheels.empty() && (b->kinematic || b->body->isActive() || b->wantsWake()))
      w.simulateWheels(*b, dt);
  w.world.stepSimulation(dt, 1, dt);
  for (auto& b : w.bodies)
    if (b->inWorld) w.clampFastMotion(*b);
  w.writeBack();
  w.collectEvents();
  w.sleepWoken();
}

void PhysicsWorld::afterPhysicsStep() {
  impl_->dispatchEvents();
}

void PhysicsWorld::render() {
  Impl& w = *impl_;
  float alpha = static_cast<float>(std::clamp(w.accumulator / Time::kFixedDeltaTime, 0.0, 1.0));
  for (auto& bp : w.bodies) {
    BodyRec& b = *bp;
    if (!b.inWorld || b.kinematic || !b.rb->interpolate || !b.written) continue;
    btVector3 p = b.prevPose.getOrigin().lerp(b.currPose.getOrigin(), alpha);
    btQuaternion q = b.prevPose.getRotation().slerp(b.currPose.getRotation(), alpha);
    Transform& t = b.rb->transform();
    t.setPositionAndRotation(toVec(p), toQuat(q));
    b.writtenPos = t.position();
    b.writtenRot = t.rotation();
  }
}

void PhysicsWorld::sceneUnloading() {
  impl_->unloading = true;
}
void PhysicsWorld::sceneLoaded() {
  impl_->unloading = false;
}

Vec3 PhysicsWorld::gravity() const {
  return toVec(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
  impl_->world.setGravity(toBt(g));
  for (auto& b : impl_->bodies)
    if (b->inWorld && b->gravity) b->body->setGravity(toBt(g));
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::error("Layer numbers must be between 0 and 31");
    return;
  }
  auto& m = impl_->layerMatrix;
  uint32_t before = m[a];
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  if (m[a] != before) impl_->refilterAll = true;
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
  return !impl_->layersCollide(a, b);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask) {
  Impl& w = *impl_;
  w.flush();
  Vec3 dir = direction.normalized();
  if (dir.lengthSquared() == 0.0f || !(maxDistance > 0.0f)) return false;
  float len = std::min(maxDistance, physics::kMaxRayLength);
  Impl::RayCallback cb;
  cb.layerMask = layerMask;
  btVector3 from = toBt(origin), to = toBt(origin + dir * len);
  if (!w.castRay(from, to, cb)) return false;
  hit.distance = cb.m_closestHitFraction * len;
  hit.point = origin + dir * hit.distance;
  hit.normal = toVec(cb.hitNormal.normalized());
  hit.collider = cb.hitCollider->collider;
  return true;
}

void PhysicsWorld::flush() {
  impl_->flush();
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  const Impl& w = *impl_;
  Stats s;
  for (auto& b : w.bodies) s.bodies += b->inWorld ? 1 : 0;
  for (ColliderRec* r : w.statics) (r->trigger ? s.triggers : s.staticColliders) += 1;
  for (auto& b : w.bodies) s.triggers += static_cast<int>(b->triggers.size());
  for (auto& wh : w.wheels) s.wheels += wh->live && wh->body ? 1 : 0;
  for (auto& j : w.joints) s.joints += j->constraint ? 1 : 0;
  s.manifolds = w.lastManifolds;
  s.triggerPairs = static_cast<int>(w.triggerPairs.size());
  s.contactPairs = static_cast<int>(w.contactPairs.size());
  return s;
}

// --- registration from components ---

void PhysicsWorld::addCollider(Collider& c) {
  Impl& w = *impl_;
  if (c.rec_) return;
  uint32_t slot;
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
  for (ColliderRec* s : std::vector<ColliderRec*>(b->solids)) {
    if (!s) continue;
    s->inCompound = false;
    s->body = nullptr;
    s->shape.reset();
    s->mesh.reset();
    w.markPending(*s);
  }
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
  rb.pendingVelocity_ = toVec(b->body ? b->body->getLinearVelocity() : toBt(rb.pendingVelocity_));
  rb.pendingAngularVelocity_ =
      toVec(b->body ? b->body->getAngularVelocity() : toBt(rb.pendingAngularVelocity_));
  int idx = b->listIndex;
  rb.rec_ = nullptr;
  w.bodies[static_cast<size_t>(idx)] = std::move(w.bodies.back());
  w.bodies[static_cast<size_t>(idx)]->listIndex = idx;
  w.bodies.pop_back();
  w.writeOrderDirty = true;
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
  if (rb.rec_) impl_->markBody(*rb.rec_);
}

void PhysicsWorld::addWheel(WheelCollider& wc) {
  Impl& w = *impl_;
  if (wc.rec_) return;
  WheelRec* rec = nullptr;
  for (auto& r : w.wheels)
    if (!r->live) {
      rec = r.get();
      break;
    }
  if (!rec) {
    w.wheels.push_back(std::make_unique<WheelRec>());
    rec = w.wheels.back().get();
  }
  *rec = WheelRec{};
  rec->wheel = &wc;
  rec->world = this;
  rec->live = true;
  wc.rec_ = rec;
  w.markPending(*rec);
}

void PhysicsWorld::removeWheel(WheelCollider& wc) {
  WheelRec* r = wc.rec_;
  if (!r) return;
  impl_->detachWheel(*r);
  r->live = false;
  r->wheel = nullptr;
  r->needsResolve = false;
  wc.rec_ = nullptr;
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
  j.rec_ = nullptr;
  w.joints.erase(
      std::remove_if(w.joints.begin(), w.joints.end(), [r](auto& u) { return u.get() == r; }),
      w.joints.end());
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
