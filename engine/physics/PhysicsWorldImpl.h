#pragma once
// The physics world's state and the steps it runs, shared by the sources
// that each hold one concept of it:
//   PhysicsWorld.cpp    the subsystem: frame hooks, filtering, records, settings
//   PhysicsShapes.cpp   Bullet shapes from colliders
//   PhysicsBodies.cpp   colliders and bodies joining and leaving the world
//   PhysicsSync.cpp     transforms to Bullet before a step, poses back after it
//   PhysicsEvents.cpp   trigger and collision events, found and delivered
//   PhysicsQueries.cpp  ray casts and the fast-motion sweep
//   WheelCollider.cpp   wheels: suspension and tyre friction
//   Joint.cpp           joints: Bullet constraints between bodies
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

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

  // The closest solid hit along a ray; trigger volumes never block it.
  struct RayCallback : btCollisionWorld::RayResultCallback {
    const Impl* w = nullptr;
    int layerMask = -1;
    const physics_detail::BodyRec* exclude = nullptr;
    int matrixLayer = -1;  // >= 0: use the layer matrix for this layer instead of the mask
    physics_detail::ColliderRec* hitCollider = nullptr;
    btVector3 hitNormal{0, 1, 0};
    btVector3 from, to;  // the ray, for the exact box test

    // A box the ray starts outside of is hit or missed here, exactly;
    // true when that was decided (Bullet's iterative cast is not needed).
    bool castOntoBox(const btCollisionObject& o) const;
    // Set up for the ray from `a` to `b` in `world`.
    void aim(const Impl* world, const btVector3& a, const btVector3& b);

    bool layerOk(int layer) const;
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override;
  };

  PhysicsWorld* owner;
  // Pools sized for a city's worth of contacts (a few hundred pairs);
  // Bullet's default of 4096 each keeps megabytes that are never used, and
  // it falls back to the heap when a pool runs out.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  // Sweep and prune: a city's movers (traffic, walkers) shift a little every
  // step, and sorting their few crossed ends is far cheaper than colliding a
  // tree of them against the tree of statics each step. Rays and box queries
  // go through its tree of the same objects, stretched ahead of movers by
  // their own size so they are seldom re-inserted. It holds a fixed number
  // of objects (PhysicsWorld::kMaxObjects).
  struct Broadphase : bt32BitAxisSweep3 {
    static constexpr float kWorldHalfSize = 20000.0f;  // metres; beyond it objects are clamped
    Broadphase()
        : bt32BitAxisSweep3(btVector3(-kWorldHalfSize, -kWorldHalfSize, -kWorldHalfSize),
                            btVector3(kWorldHalfSize, kWorldHalfSize, kWorldHalfSize), kMaxObjects) {
      m_raycastAccelerator->setVelocityPrediction(1.0f);
    }
  };
  Broadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Bullet's world, leaner in two per-step passes: its own continuous
  // collision is never asked for (sizeSweep leaves every body's threshold at
  // 0; clampFastMotion sweeps instead), so the prediction it makes for it is
  // skipped, and kinematic bodies are found among ours, not among every
  // collision object (statics included). Anything else falls back to Bullet's.
  struct DynamicsWorld : btDiscreteDynamicsWorld {
    const std::vector<std::unique_ptr<physics_detail::BodyRec>>* bodies;
    DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
                  const std::vector<std::unique_ptr<physics_detail::BodyRec>>* ours)
        : btDiscreteDynamicsWorld(d, b, s, c), bodies(ours) {}
    void createPredictiveContacts(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;
  };
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config, &bodies};
  Filter filter;
  std::array<uint32_t, 32> layerMatrix;
  bool refilterAll = false;

  std::vector<std::unique_ptr<physics_detail::ColliderRec>> colliders;  // by slot
  std::vector<uint32_t> freeSlots;
  std::vector<std::unique_ptr<physics_detail::BodyRec>> bodies;
  std::vector<physics_detail::ColliderRec*> statics;
  std::vector<std::unique_ptr<physics_detail::WheelRec>> wheels;
  std::vector<std::unique_ptr<physics_detail::JointRec>> joints;
  std::vector<physics_detail::ColliderRec*> pendingColliders;
  std::vector<physics_detail::WheelRec*> pendingWheels;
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

  std::vector<std::pair<uint32_t, uint32_t>> woken;  // static triggers awake this step

  // Parents before children, so a body below another one lands where it
  // was simulated, not dragged along by its parent's move.
  std::vector<physics_detail::BodyRec*> writeOrder;
  bool writeOrderDirty = true;

  explicit Impl(PhysicsWorld* o);
  ~Impl();

  static void preTick(btDynamicsWorld* w, btScalar);

  // ---- filtering (PhysicsWorld.cpp) ----
  struct ObjInfo {
    const physics_detail::BodyRec* body;
    bool trigger;
    bool dynamic;
    int layer;
  };
  static ObjInfo info(const btCollisionObject* o) {
    using namespace physics_detail;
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

  // ---- records (PhysicsWorld.cpp) ----
  physics_detail::ColliderRec* liveCollider(uint32_t slot, uint32_t gen) const {
    if (slot >= colliders.size()) return nullptr;
    physics_detail::ColliderRec* r = colliders[slot].get();
    return r->live && r->gen == gen ? r : nullptr;
  }

  static physics_detail::ColliderRec* colliderOf(const btCollisionObject* o, int index) {
    using namespace physics_detail;
    if (o->getUserIndex() == kKindBody) {
      auto* b = static_cast<const BodyRec*>(o->getUserPointer());
      if (index >= 0 && static_cast<size_t>(index) < b->solids.size())
        return b->solids[static_cast<size_t>(index)];
      return b->solids.size() == 1 ? b->solids[0] : nullptr;
    }
    return static_cast<ColliderRec*>(o->getUserPointer());
  }

  static SceneObject* bodyObject(const physics_detail::ColliderRec& r) {
    return r.body && r.body->rb ? &r.body->rb->object() : nullptr;
  }

  physics_detail::BodyRec* findBody(Component& c) const;
  // False (logged once) when the broadphase is full: `what` is then left out.
  bool roomFor(const SceneObject& what);
  bool fullLogged = false;

  void markPending(physics_detail::ColliderRec& r) {
    if (!r.needsResolve) {
      r.needsResolve = true;
      pendingColliders.push_back(&r);
    }
    anyPending = true;
  }
  void markPending(physics_detail::WheelRec& w) {
    if (!w.needsResolve) {
      w.needsResolve = true;
      pendingWheels.push_back(&w);
    }
    anyPending = true;
  }
  void markBody(physics_detail::BodyRec& b) {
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
  static btTransform objectPose(const physics_detail::BodyRec& b) {
    return b.body->getWorldTransform() *
           btTransform(btQuaternion::getIdentity(), physics_detail::toBt(-b.com));
  }

  // ---- colliders and bodies (PhysicsBodies.cpp) ----
  void detach(physics_detail::ColliderRec& r);
  void attach(physics_detail::ColliderRec& r);
  void wakeForOneStep(physics_detail::ColliderRec& r);
  void sleepWoken();
  void placeBodyTrigger(physics_detail::ColliderRec& r);
  void removeBodyFromWorld(physics_detail::BodyRec& b);
  void buildBody(physics_detail::BodyRec& b);
  Vec3 centerOfMass(const physics_detail::BodyRec& b) const;
  btCollisionShape* bodyShape(physics_detail::BodyRec& b, Vec3 com,
                              std::unique_ptr<btCompoundShape>& compound) const;
  static void startMotion(physics_detail::BodyRec& b, bool wasKinematic);
  void applyCheapParams(physics_detail::BodyRec& b);

  // ---- sync (PhysicsSync.cpp) ----
  void flush();
  void syncBeforeStep();
  void syncBodyParts(physics_detail::BodyRec& b);
  void placeBody(physics_detail::BodyRec& b);
  void syncStatic(physics_detail::ColliderRec& r);
  // A static collider moved by its transform: Bullet follows.
  void placeStatic(physics_detail::ColliderRec& r, Vec3 p, Quat q);
  void sortWriteOrder();
  void writeBack();
  void interpolate(float alpha);

  // ---- joints (Joint.cpp) ----
  void dropConstraint(physics_detail::JointRec& j);
  void buildJoint(physics_detail::JointRec& j);

  // ---- wheels (WheelCollider.cpp) ----
  void detachWheel(physics_detail::WheelRec& w);
  struct WheelFrame;
  void simulateWheels(physics_detail::BodyRec& b, float dt);
  // A wheel's ray this step: from the mount down its up axis.
  struct WheelRay {
    bool active;
    Vec3 mount, up, fwd;
    float radius, travel, length;
  };
  std::vector<WheelRay> wheelRays;  // scratch, one a wheel of the body
  void suspendWheel(physics_detail::BodyRec& b, physics_detail::WheelRec* w,
                    const WheelFrame& frame, const WheelRay& ray);

  // ---- queries (PhysicsQueries.cpp) ----
  bool castRay(const btVector3& from, const btVector3& to, RayCallback& cb);
  // What one box query found: an object and its leaf in the ray tree.
  struct RayCandidate {
    const btCollisionObject* object;
    btVector3 leafMin, leafMax;
  };
  // Everything whose ray-tree leaf meets the box, in the order rays visit them.
  void findRayCandidates(const btVector3& lo, const btVector3& hi, std::vector<RayCandidate>& out);
  // castRay over the candidates of a box holding the ray: the same objects
  // in the same order, so the same hit, without walking the tree again.
  bool castRayAmong(const btVector3& from, const btVector3& to, RayCallback& cb,
                    const std::vector<RayCandidate>& candidates);
  std::vector<RayCandidate> wheelCandidates;  // scratch
  void clampFastMotion(physics_detail::BodyRec& b);

  // ---- events (PhysicsEvents.cpp) ----
  void collectEvents();
  void compareTriggerPairs();
  void findNewContacts();
  void dispatchEvents();
  void dispatchTrigger(HookBit bit, const TriggerEvent& e);
  void dispatchExit(const ExitEvent& e);
  void dispatchCollision(const CollisionEvent& e);
  void purgePairs(uint32_t slot, std::vector<uint32_t>* announcedOthers);
  void removeCollider(Collider& c, bool notify);
};

}  // namespace engine
