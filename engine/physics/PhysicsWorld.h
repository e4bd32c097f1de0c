#pragma once
// The physics subsystem: one Bullet world per runtime, stepped at the fixed
// 0.02 s step. Components register themselves; game code rarely needs this
// class beyond the queries below (physics::raycast and friends forward here).
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/SystemOrder.h"

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;
class Joint;
struct RaycastHit;

class PhysicsWorld : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The current runtime's world (created on first use).
  static PhysicsWorld& get();

  // Colliders and bodies the world holds at most (the city at sixteen times
  // its traffic has under a thousand); past that they are left out, with an
  // error. Far out (past 20 km) things still collide, only less cheaply.
  static constexpr int kMaxObjects = 4096;

  int order() const override { return system_order::kPhysics; }
  void beginFrame() override;
  void physicsStep(float dt) override;
  void afterPhysicsStep() override;
  void render() override;
  void sceneUnloading() override;
  void sceneLoaded() override;

  Vec3 gravity() const;
  void setGravity(Vec3 g);
  void ignoreLayerCollision(int a, int b, bool ignore);
  bool getIgnoreLayerCollision(int a, int b) const;

  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask);

  // Applies pending registrations at once (queries and body calls do this).
  void flush();

  struct Stats {
    int bodies = 0;  // rigid bodies in the world
    int staticColliders = 0;
    int triggers = 0;  // trigger volumes (static and on bodies)
    int wheels = 0;
    int joints = 0;
    int manifolds = 0;     // contact manifolds after the last step
    int triggerPairs = 0;  // overlapping trigger pairs after the last step
    int contactPairs = 0;  // touching solid pairs after the last step
  };
  Stats stats() const;

  // --- called by the components ---
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  // Unregisters without events (the collider is being freed).
  void forgetCollider(Collider& c);
  void colliderChanged(Collider& c);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void bodyChanged(Rigidbody& rb);
  void addWheel(WheelCollider& w);
  void removeWheel(WheelCollider& w);
  void addJoint(Joint& j);
  void removeJoint(Joint& j);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
