#pragma once
// The parking vehicles' driving behaviour: four wheel colliders (more on
// the rear axle for long vehicles), steering eased at a fixed rate, a
// governed engine for precise low-speed work, service and hand brakes.
// Move() hands it the driver's inputs every frame; the physics tick applies
// the latest ones. It also owns the back lights, the back-light material
// (its float "_Intensity"), the reverse alarm and the night lights.
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
class WheelCollider;
}

class ParkingCarController : public engine::Behaviour {
 public:
  // Front wheels steer; rear wheels drive. Extra wheels (a bus's or truck's
  // second rear axle) only carry and brake.
  engine::Ref<engine::WheelCollider> FrontLeft;
  engine::Ref<engine::WheelCollider> FrontRight;
  engine::Ref<engine::WheelCollider> RearLeft;
  engine::Ref<engine::WheelCollider> RearRight;
  std::vector<engine::Ref<engine::WheelCollider>> extraWheels;
  // Visual wheels, one per collider in the order above (extra ones last).
  std::vector<engine::Ref<engine::Transform>> wheelModels;

  std::vector<engine::Ref<engine::Light>> backLights;
  engine::Ref<engine::MeshRenderer> backLightRenderer;  // carries the back-light material
  engine::Ref<engine::AudioSource> reverseAlarm;
  engine::Ref<engine::AudioSource> engineSound;
  engine::Ref<engine::SceneObject> nightLights;

  float maxSteerAngle = 36.0f;  // degrees of the front wheels at full lock
  float steerSpeed = 110.0f;    // degrees per second the front wheels turn
  float motorTorque = 600.0f;   // per driven wheel
  float brakeTorque = 2500.0f;  // per wheel at full brake
  float handBrakeTorque = 4000.0f;
  float maxSpeed = 8.0f;         // metres per second forward
  float maxReverseSpeed = 3.5f;  // metres per second backward
  // With no pedal pressed the vehicle comes to rest on its own.
  float coastBrakeTorque = 500.0f;
  engine::Vec3 centerOfMass{0.0f, 0.3f, 0.0f};

  // The driver's inputs: steering -1..1, accelerator 0..1, foot brake (-1
  // drives backwards, above 0 brakes), hand brake 0..1 and whether the
  // vehicle is being driven backwards.
  void Move(float steering, float accelerator, float footBrake, float handBrake, bool reversing);

  engine::Material* backLightMaterial() const;
  engine::Rigidbody* rigidbody() const { return body_.get(); }
  // Forward speed, metres per second (negative backwards).
  float speed() const { return speed_; }
  // Front wheel angle now, degrees (positive right).
  float steerAngle() const { return steerAngle_; }
  float steeringInput() const { return steering_; }
  float acceleratorInput() const { return accelerator_; }
  float footBrakeInput() const { return footBrake_; }
  float handBrakeInput() const { return handBrake_; }
  bool reversingInput() const { return reversing_; }

  void onCreate() override;
  void onFirstFrame() override;
  void onPhysicsTick() override;
  void onFrameTick() override;

 private:
  engine::Ref<engine::Rigidbody> body_;
  float steering_ = 0.0f;
  float accelerator_ = 0.0f;
  float footBrake_ = 0.0f;
  float handBrake_ = 0.0f;
  bool reversing_ = false;
  float speed_ = 0.0f;
  float steerAngle_ = 0.0f;
};
