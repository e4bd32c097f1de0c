#pragma once
// A wheel on a rigid body, as a ray-cast suspension: a ray from the wheel's
// mount point (its transform plus `center`) straight down the wheel's up
// axis finds the ground; a spring and damper push the body up, and tyre
// friction drives, brakes and holds the body sideways. Put it on a child of
// the body's object with the wheel's rest orientation; four of them make a car.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
namespace physics_detail {
struct WheelRec;
}

struct WheelHit {
  Vec3 point;
  Vec3 normal;
  Vec3 forwardDir;
  Vec3 sidewaysDir;
  float force = 0.0f;         // suspension force, newtons
  float forwardSlip = 0.0f;   // m/s the tyre slides along itself
  float sidewaysSlip = 0.0f;  // m/s it slides across
  Collider* collider = nullptr;
};

class WheelCollider : public Behaviour {
 public:
  float mass = 20.0f;               // kg, for the wheel's spin in the air
  float radius = 0.5f;              // m
  float suspensionDistance = 0.3f;  // m of travel below the mount point
  float spring = 35000.0f;          // N per m of compression
  float damper = 4500.0f;           // N per m/s of compression speed
  float forwardFriction = 1.0f;     // grip along the tyre (times the load)
  float sidewaysFriction = 1.0f;    // grip across it
  Vec3 center{};                    // mount point in the wheel's local space

  // Set by driving code every step as needed.
  float motorTorque = 0.0f;  // N·m, positive drives forward
  float brakeTorque = 0.0f;  // N·m, >= 0
  float steerAngle = 0.0f;   // degrees about the wheel's up axis, positive turns right

  bool isGrounded() const;
  // Revolutions per minute, positive rolling forward.
  float rpm() const;
  // Where the visible wheel goes: centre on the suspension, steered and spun.
  void getWorldPose(Vec3& position, Quat& rotation) const;
  bool getGroundHit(WheelHit& hit) const;
  Rigidbody* attachedRigidbody() const;

  void onActivate() override;
  void onDeactivate() override;
  ~WheelCollider() override;

 private:
  friend class PhysicsWorld;
  physics_detail::WheelRec* rec_ = nullptr;
};

}  // namespace engine
