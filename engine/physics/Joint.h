#pragma once
// Joints between the rigid body on this object and `connectedBody` (or the
// world when it is empty). The joint keeps the two bodies as they were when
// it was made: a fixed joint welds them, a hinge lets them turn about `axis`
// through `anchor` (a trailer hitch is a hinge about the up axis).
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct JointRec;
}

class Joint : public Behaviour {
 public:
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{};                 // in this object's local space
  bool enableCollision = false;  // the joined bodies collide with each other
  float breakForce = INFINITY;   // newtons; the joint breaks (disables itself) above it

  bool isBroken() const { return broken_; }
  void onActivate() override;
  void onDeactivate() override;
  ~Joint() override;

 protected:
  Joint() = default;
  friend class PhysicsWorld;
  physics_detail::JointRec* rec_ = nullptr;
  bool broken_ = false;
};

class FixedJoint : public Joint {};

class HingeJoint : public Joint {
 public:
  Vec3 axis{0, 1, 0};  // in this object's local space
  bool useLimits = false;
  float minAngle = -45.0f;  // degrees
  float maxAngle = 45.0f;
  // Current angle of the hinge in degrees.
  float angle() const;
};

}  // namespace engine
