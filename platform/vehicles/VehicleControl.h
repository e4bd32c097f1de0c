#pragma once
// The driven car's controller: four wheel colliders, an engine with an
// automatic gearbox, brakes and steering. Throttle is the touch-input
// "Vertical" axis, negated while the reverse gear is chosen (the `reverse`
// input below, fed from the game's gear buttons), steering "Horizontal",
// hand brake "Jump".
//
// The game adds its crash rule on top: `crashRule`, when installed, runs
// first on every collision enter with this controller's members (`carSounds`,
// the rigid body, `canman`, `adOB`); then the package's own response
// (impact damping) follows.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace engine {
class WheelCollider;
}

// The car's sounds: driver voices after a crash, the crash itself, the engine
// and tyres.
struct CarSounds {
  engine::Ref<engine::AudioSource> CrashMan01;
  engine::Ref<engine::AudioSource> CrashMan02;
  engine::Ref<engine::AudioSource> CrashMan03;
  engine::Ref<engine::AudioSource> CrashMan04;
  engine::Ref<engine::AudioSource> CrashMan05;
  engine::Ref<engine::AudioSource> crash;
  engine::Ref<engine::AudioSource> IdleEngine;  // looped; pitch follows engine speed
  engine::Ref<engine::AudioSource> skid;
};

// Puts a visible wheel where its collider's wheel is (suspension, steering, spin).
void poseWheelModel(engine::WheelCollider* wheel, engine::Transform* model);

class VehicleControl : public engine::Behaviour {
 public:
  // Wheels: front left, front right, rear left, rear right; the rear ones drive.
  engine::Ref<engine::WheelCollider> FrontLeft;
  engine::Ref<engine::WheelCollider> FrontRight;
  engine::Ref<engine::WheelCollider> RearLeft;
  engine::Ref<engine::WheelCollider> RearRight;
  // Visual wheels turned and spun to match the colliders.
  engine::Ref<engine::Transform> FrontLeftModel;
  engine::Ref<engine::Transform> FrontRightModel;
  engine::Ref<engine::Transform> RearLeftModel;
  engine::Ref<engine::Transform> RearRightModel;

  CarSounds carSounds;
  // Played by whoever opens and closes the driver's door.
  engine::Ref<engine::AudioSource> doorOpenSound;
  engine::Ref<engine::AudioSource> doorCloseSound;

  float maxSteerAngle = 32.0f;   // degrees at standstill
  float highSpeedSteer = 12.0f;  // degrees at topSpeed
  float motorTorque = 900.0f;    // per driven wheel, first gear
  float brakeTorque = 1600.0f;   // per wheel
  float handBrakeTorque = 5000.0f;
  float topSpeed = 30.0f;        // metres per second
  float reverseSpeed = 8.0f;
  int32_t gears = 5;
  // Body-local; well above the road so the fast-motion sweep never grazes it.
  engine::Vec3 centerOfMass{0.0f, 0.15f, 0.1f};
  bool activeControl = true;     // off: inputs are ignored (traffic, parked)
  // Set by the game while it holds the car (0 .. 1 of the foot brake, and
  // no drive): eases it to a stop whatever the pedals say.
  float holdBrake = 0.0f;

  // Crash rule state (see the game's rule).
  bool canman = false;
  engine::Ref<engine::SceneObject> adOB;

  // Installed by the game; runs first on every collision enter.
  using CrashRule = void (*)(VehicleControl& vehicle, const engine::Collision& collision);
  static inline CrashRule crashRule = nullptr;
  // Where the reverse-gear choice comes from (the game's gear buttons). Null: drive.
  using ReverseSource = bool (*)();
  static inline ReverseSource reverseGear = nullptr;

  void onCreate() override;
  void onActivate() override;
  void onPhysicsTick() override;
  void onFrameTick() override;
  void onCollisionEnter(const engine::Collision& collision) override;

  engine::Rigidbody* rigidbody() const { return body_.get(); }
  // Forward speed in metres per second (negative when rolling backwards).
  float speed() const { return speed_; }
  int32_t currentGear() const { return gear_; }
  float engineRpm() const { return rpm_; }
  // The values used last physics tick (after the reverse gear was applied).
  float throttleInput() const { return throttle_; }
  float steerInput() const { return steer_; }

 private:
  void updateWheelModels();
  void updateEngineSound();

  engine::Ref<engine::Rigidbody> body_;
  float speed_ = 0.0f;
  float throttle_ = 0.0f;
  float steer_ = 0.0f;
  float rpm_ = 0.0f;
  int32_t gear_ = 1;
};
