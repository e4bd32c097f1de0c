#pragma once
// Colliders, rigid bodies and the physics events behaviours receive.
// (Interface agreed with game code; the physics module implements it.)
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;

class Collider : public Behaviour {
 public:
  // Solid or trigger volume; switchable at run time.
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  // The rigid body this collider belongs to (on its object or a parent), or null.
  Rigidbody* attachedRigidbody() const;

  // Public so scene files can fill them: "isTrigger", "center".
  bool isTrigger_ = false;
  Vec3 center_{};
};

class BoxCollider : public Collider {
 public:
  Vec3 size = Vec3::one();
};
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
};
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // 0 = X, 1 = Y, 2 = Z
};

struct ContactPoint {
  Vec3 point;
  Vec3 normal;
};

// Delivered with onCollisionEnter.
struct Collision {
  Collider* collider = nullptr;     // the other collider
  SceneObject* object = nullptr;    // its object
  Rigidbody* rigidbody = nullptr;   // its rigid body, if any
  Vec3 relativeVelocity;            // before the impact was resolved
  std::vector<ContactPoint> contacts;
};

class Rigidbody : public Behaviour {
 public:
  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  bool interpolate = false;
  float drag = 0.0f;
  float angularDrag = 0.05f;

  void setKinematic(bool kinematic);
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 v);
  void addForce(Vec3 force);
  void addTorque(Vec3 torque);
  void setCenterOfMass(Vec3 local);
  void setFreezeRotation(bool freeze);
  void wakeUp();
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
};

namespace physics {
constexpr int kDefaultRaycastLayers = ~(1 << 2);  // everything but "Ignore Raycast"
// Solid colliders only (trigger volumes never block rays).
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
             int layerMask = kDefaultRaycastLayers);
bool linecast(Vec3 from, Vec3 to, RaycastHit& hit, int layerMask = kDefaultRaycastLayers);
}  // namespace physics

}  // namespace engine
