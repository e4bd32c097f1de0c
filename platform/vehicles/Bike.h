#pragma once
// Bikes of the vehicle package: the fittings on an enterable bike's root
// (as a car's, without a door) and the bike controller. The controller
// rides on two wheel colliders; it keeps the body upright itself (a rider
// balancing, a stand when parked) and leans the visible bike into turns,
// more the faster it goes.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "platform/vehicles/VehiclePackage.h"

namespace engine {
class AudioSource;
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace platform {

class BikeComponents final : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> handleTrigger;
  engine::Ref<engine::Transform> sitPoint;
  CameraViewSetting cameraViewSetting;
  bool driving = true;  // as on a car's fittings
};

class BikeControl final : public engine::Behaviour {
 public:
  engine::Ref<engine::WheelCollider> FrontWheel;
  engine::Ref<engine::WheelCollider> RearWheel;
  engine::Ref<engine::Transform> FrontWheelModel;
  engine::Ref<engine::Transform> RearWheelModel;
  // The visible bike (and its rider) turned about the bike's length to lean.
  engine::Ref<engine::Transform> leanPivot;
  engine::Ref<engine::Transform> handlebar;
  float maxSteerAngle = 28.0f;  // degrees at standstill
  float highSpeedSteer = 8.0f;  // degrees at topSpeed
  float motorTorque = 420.0f;   // at the rear wheel
  float brakeTorque = 900.0f;   // per wheel
  float topSpeed = 24.0f;       // m/s
  float reverseSpeed = 2.5f;
  float maxLean = 32.0f;   // degrees, at speed with full lock
  float standLean = 9.0f;  // degrees, parked on its stand
  engine::Vec3 centerOfMass{0.0f, 0.35f, 0.0f};
  bool activeControl = false;  // the player rides it
  engine::Ref<engine::AudioSource> engineSound;

  void onCreate() override;
  void onPhysicsTick() override;
  void onFrameTick() override;

  float speed() const { return speed_; }
  float lean() const { return lean_; }
  engine::Rigidbody* rigidbody() const { return body_.get(); }

 private:
  void keepUpright(engine::Rigidbody& rb);

  engine::Ref<engine::Rigidbody> body_;
  float speed_ = 0.0f;
  float steer_ = 0.0f;
  float lean_ = 0.0f;
};

}  // namespace platform
