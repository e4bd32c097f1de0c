#pragma once
// Internals of the physics world, shared by the physics module's sources
// only. Game code includes Collider.h and never sees Bullet.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

namespace engine::physics_detail {

inline btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat toQuat(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform makeTf(Vec3 p, Quat q) {
  return btTransform(toBt(q), toBt(p));
}

// What a btCollisionObject stands for (its user index); its user pointer is
// the matching record.
enum ObjectKind : int { kKindStatic = 1, kKindBodyTrigger = 2, kKindBody = 3 };

enum ShapeType : int { kShapeBox, kShapeSphere, kShapeCapsule, kShapeMesh, kShapeNone };

// Everything a collider's Bullet shape is made from; a change means rebuild.
struct ShapeSig {
  int type = kShapeNone;
  Vec3 size;
  float radius = 0.0f;
  float height = 0.0f;
  int direction = 0;
  uint32_t meshVersion = 0;
  const void* meshData = nullptr;
  Vec3 center;
  Vec3 scale;
  bool operator==(const ShapeSig&) const = default;
};

struct BodyRec;
struct ColliderRec;

// Shapes (PhysicsShapes.cpp). `type` is the collider's shape type (found
// once, when it attaches); a changed signature means the shape is rebuilt.
int shapeTypeOf(const Collider& c);
ShapeSig signatureOf(const Collider& c, Vec3 scale, int type);
// The mesh fields of a signature (signatureOf's kShapeMesh case).
inline bool sameMesh(const MeshCollider& m, const ShapeSig& sig) {
  return m.meshVersion() == sig.meshVersion && m.vertices.data() == sig.meshData &&
         static_cast<float>(m.vertices.size()) == sig.size.x && static_cast<float>(m.triangles.size()) == sig.size.y;
}
// The collider's own fields (everything but the scale) as in `sig`. Inline:
// every step asks it of every collider, and most of them are boxes.
inline bool sameFields(const Collider& c, const ShapeSig& sig) {
  if (!(c.center_ == sig.center)) return false;
  switch (sig.type) {
    case kShapeBox:
      return static_cast<const BoxCollider&>(c).size == sig.size;
    case kShapeSphere:
      return static_cast<const SphereCollider&>(c).radius == sig.radius;
    case kShapeCapsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      return cap.radius == sig.radius && cap.height == sig.height && cap.direction == sig.direction;
    }
    case kShapeMesh:
      return sameMesh(static_cast<const MeshCollider&>(c), sig);
    default:
      return true;
  }
}
// The same as signatureOf(c, scale, sig.type) == sig, without building one.
inline bool sameShape(const Collider& c, Vec3 scale, const ShapeSig& sig) {
  return scale == sig.scale && sameFields(c, sig);
}
// Builds the Bullet shape of `r` from its signature; false when it has none.
bool buildShape(ColliderRec& r, const Collider& c);

struct ColliderRec {
  PhysicsWorld* world = nullptr;
  Collider* collider = nullptr;
  uint32_t slot = 0;
  uint32_t gen = 0;
  bool live = false;
  bool needsResolve = false;
  bool inert = false;  // registered but not simulated (a mesh under a body)
  BodyRec* body = nullptr;
  bool trigger = false;  // role as built
  bool inCompound = false;
  std::unique_ptr<btCollisionObject> object;  // static collider or body trigger
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  ShapeSig sig;
  // World pose (static) or pose relative to the body's object (on a body).
  Vec3 pos;
  Quat rot;
  Vec3 offset;  // centre in world units, in the collider's frame
  float volume = 0.0f;
  int layer = 0;
  int listIndex = -1;  // in the statics or a body's trigger list
  uint64_t stamp = 0;  // transform chain stamp when the pose was last read
};

struct WheelRec {
  PhysicsWorld* world = nullptr;
  WheelCollider* wheel = nullptr;
  bool live = false;
  bool needsResolve = false;
  BodyRec* body = nullptr;
  // Last step.
  bool grounded = false;
  float length = 0.0f;  // mount to ground along the suspension (radius included)
  Vec3 point, normal, forwardDir, sidewaysDir;
  float force = 0.0f;
  float forwardSlip = 0.0f, sidewaysSlip = 0.0f;
  Ref<Collider> ground;
  float spinRadians = 0.0f;
  float omega = 0.0f;  // rad/s
  // Scratch for the friction solve.
  Vec3 rel, fwd, side;
  float massFwd = 0.0f, massSide = 0.0f, limitSide = 0.0f, limitFwd = 0.0f;
  float accSide = 0.0f, accFwd = 0.0f;
};

struct JointRec {
  PhysicsWorld* world = nullptr;
  Joint* joint = nullptr;
  bool live = false;
  bool needsBuild = true;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  uint32_t serialA = 0, serialB = 0;
  std::unique_ptr<btTypedConstraint> constraint;
  bool warned = false;
};

struct BodyRec {
  PhysicsWorld* world = nullptr;
  Rigidbody* rb = nullptr;
  bool needsBuild = true;
  bool inWorld = false;
  uint32_t serial = 0;  // bumped on every rebuild (joints follow)
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderRec*> solids;  // compound child i = solids[i]
  std::vector<ColliderRec*> triggers;
  std::vector<WheelRec*> wheels;
  // As applied to Bullet.
  bool kinematic = false;
  float mass = 1.0f;
  bool gravity = true;
  float drag = -1.0f, angularDrag = -1.0f;
  bool freeze = false;
  int layer = 0;
  Vec3 com;  // centre of mass in the object's frame (world units)
  btVector3 preVelocity{0, 0, 0};
  btVector3 preOrigin{0, 0, 0};
  // Continuous collision: a sphere swept over steps longer than the threshold.
  float ccdThreshold = 0.0f;
  float ccdRadius = 0.0f;
  bool firstBuild = true;
  // Pose last written to (or read from) the transform.
  bool written = false;
  Vec3 writtenPos;
  Quat writtenRot;
  // Transform chain stamp when it was last placed in Bullet or written:
  // not newer means the transform still holds that pose.
  uint64_t placedStamp = 0;
  // Interpolation.
  btTransform prevPose, currPose;
  int listIndex = -1;
  int depth = 0;  // in the hierarchy, for the write-back order

  // A sleeping car wakes when a wheel is driven.
  bool wantsWake() const;
};

}  // namespace engine::physics_detail
