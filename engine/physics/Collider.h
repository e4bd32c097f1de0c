#pragma once
// Colliders, rigid bodies and the physics events behaviours receive.
//
// A collider with no active rigid body on its object or a parent is static:
// it does not move by physics but follows its transform when moved. The
// solid colliders at or below a rigid body's object (down to the next rigid
// body) form that body's compound shape; its trigger volumes ride along.
//
// Trigger events (onTriggerEnter/Stay/Exit) happen for each overlapping pair
// of colliders where one is a trigger and at least one side has a rigid body.
// Enter comes on the first physics step of an overlap, stay on each later
// step, exit on the step it ends. Events are collected during the step and
// delivered right after it; within one step all enters come first, then all
// stays, then all exits. Each event goes to the hook-overriding, active and
// enabled behaviours on: the trigger's object, the trigger's rigid body's
// object (if another object), the other collider's object and its rigid
// body's object (if another object); each side receives the opposite collider.
// When either collider is deactivated, disabled or destroyed, the exit is
// delivered at once, from inside that deactivation, while both still exist
// (not while a scene is being replaced: those pairs just end). Every event is
// checked against the colliders still being registered before each call, so
// handlers may deactivate, destroy or spawn freely.
//
// Collision enter comes on the first step two solid colliders touch (at least
// one side dynamic), to the same four objects, each with a Collision that
// describes the other side. Kinematic and static colliders never touch each
// other. Layer pairs set to ignore each other (physics::ignoreLayerCollision)
// neither touch nor raise events; a body's solid colliders use its object's
// layer for that, ray casts use each collider's own layer.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct ColliderRec;
struct BodyRec;
}  // namespace physics_detail

class Collider : public Behaviour {
 public:
  // Solid or trigger volume; switchable at run time.
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  // The rigid body this collider belongs to (on its object or a parent), or null.
  Rigidbody* attachedRigidbody() const;

  // Public so scene files can fill them: "isTrigger", "center". Shape fields
  // changed from code are picked up at the next physics step.
  bool isTrigger_ = false;
  Vec3 center_{};

  void onActivate() override;
  void onDeactivate() override;
  ~Collider() override;

 protected:
  Collider() = default;

 private:
  friend class PhysicsWorld;
  physics_detail::ColliderRec* rec_ = nullptr;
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

// Triangle mesh for static geometry (roads, terrain, buildings): triangles
// given in code ("vertices", "triangles": three indices each) or loaded from
// a Wavefront OBJ file under content/ ("mesh": only v and f lines are read).
// Under a rigid body it would need a convex shape, so there it is ignored
// with a warning.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int32_t> triangles;
  std::string mesh;

  void setMesh(std::vector<Vec3> verts, std::vector<int32_t> tris);
  // Bumped whenever the triangles change, so the physics world rebuilds.
  uint32_t meshVersion() const { return meshVersion_; }
  // Loads `mesh` into vertices/triangles; false (logged) on failure.
  bool loadMeshFile();
  void onActivate() override;

 private:
  uint32_t meshVersion_ = 0;
};

struct ContactPoint {
  Vec3 point;
  Vec3 normal;  // points from the other collider toward the receiving one
};

// Delivered with onCollisionEnter.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  SceneObject* object = nullptr;   // its object
  Rigidbody* rigidbody = nullptr;  // its rigid body, if any
  Vec3 relativeVelocity;  // other's minus own linear velocity, before the impact was resolved
  std::vector<ContactPoint> contacts;
};

enum class ForceMode {
  Force,           // newtons, over the step
  Acceleration,    // m/s², over the step, mass ignored
  Impulse,         // N·s, at once
  VelocityChange,  // m/s, at once, mass ignored
};

class Rigidbody : public Behaviour {
 public:
  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  // Between physics steps the transform shows the pose interpolated from the
  // previous step to the last one (so it trails by up to one step).
  bool interpolate = false;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool freezeRotation = false;

  // A kinematic body follows its transform and is not moved by physics.
  void setKinematic(bool kinematic);
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(Vec3 v);
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Velocity of a world point moving with the body.
  Vec3 pointVelocity(Vec3 worldPoint) const;

  // Centre of mass in the body object's local space; by default the
  // volume-weighted centre of its solid colliders.
  void setCenterOfMass(Vec3 local);
  void resetCenterOfMass();
  Vec3 centerOfMass() const;
  Vec3 worldCenterOfMass() const;

  void setFreezeRotation(bool freeze);
  void wakeUp();
  void sleep();
  bool isSleeping() const;

  // Pose as the physics world has it (not interpolated).
  Vec3 position() const;
  Quat rotation() const;
  // Moves the body (a teleport for dynamic bodies; kinematic ones follow).
  void movePosition(Vec3 p);
  void moveRotation(Quat q);

  void onActivate() override;
  void onDeactivate() override;
  ~Rigidbody() override;

 private:
  friend class PhysicsWorld;
  physics_detail::BodyRec* rec_ = nullptr;
  // Kept while the body is not in a world yet.
  Vec3 pendingVelocity_{};
  Vec3 pendingAngularVelocity_{};
  Vec3 customCenter_{};
  bool hasCustomCenter_ = false;
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

namespace physics {
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kDefaultRaycastLayers =
    ~(1 << kIgnoreRaycastLayer);  // everything but "Ignore Raycast"
constexpr int kAllLayers = ~0;
// Rays longer than this are cut: single-precision hit points would lose
// centimetres beyond it.
constexpr float kMaxRayLength = 5000.0f;
// Solid colliders only (trigger volumes never block rays).
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
             int layerMask = kDefaultRaycastLayers);
bool raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f,
             int layerMask = kDefaultRaycastLayers);
bool linecast(Vec3 from, Vec3 to, RaycastHit& hit, int layerMask = kDefaultRaycastLayers);
bool linecast(Vec3 from, Vec3 to, int layerMask = kDefaultRaycastLayers);
// Layer-pair filtering: colliders on ignored layer pairs pass through each
// other and raise no events.
void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool getIgnoreLayerCollision(int layerA, int layerB);
}  // namespace physics

}  // namespace engine

#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WheelCollider.h"
