/*
 * Rides a two-wheeled body on wheel colliders. Each physics step turns the player's input, or a
 * held brake when nobody rides, into steering, motor and brake torque, then corrects the body's
 * spin so it stays upright and works out a lean angle. The frame step only shows the result: it
 * poses the lean pivot, wheels and handlebar and sets the engine pitch from the speed, steering
 * and lean stored by the physics step.
 */
#include "platform/vehicles/Bike.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "platform/touch_input/TouchInput.h"
#include "platform/vehicles/VehicleControl.h"

namespace platform {

using engine::Vec3;

void BikeControl::onCreate() {
  body_ = object().getComponent<engine::Rigidbody>();
  if (auto* rb = body_.get()) rb->setCenterOfMass(centerOfMass);
}

// Roll is taken out of the body every step: two wheels in line cannot stand
// by themselves, and the lean is shown by the visible bike instead.
void BikeControl::keepUpright(engine::Rigidbody& rb) {
  Vec3 fwd = transform().forward();
  Vec3 up = transform().up();
  Vec3 side = transform().right();
  float rollError =
      std::asin(std::clamp(engine::dot(side, Vec3::up()), -1.0f, 1.0f));  // radians, + rolled left
  float pitchError = std::asin(std::clamp(-engine::dot(fwd, Vec3::up()), -1.0f, 1.0f));
  Vec3 w = rb.angularVelocity();
  // All existing roll spin goes first, then a spin against the error is put in: 0.1 rad of roll
  // gives 0.8 rad/s back toward upright. Yaw is left alone, so the wheels can still turn the bike.
  w -= fwd * engine::dot(w, fwd);
  w -= fwd * (rollError * 8.0f);
  // Wheelies and stoppies are not part of this bike.
  if (engine::dot(up, Vec3::up()) > 0.5f)
    w -= side * (engine::dot(w, side) * 0.5f + pitchError * 2.0f);
  rb.setAngularVelocity(w);
}

void BikeControl::onPhysicsTick() {
  engine::Rigidbody* rb = body_.get();
  // A kinematic body, as in AI traffic, is not driven from here; speed, steering and lean then
  // keep their last values.
  if (!rb || rb->isKinematic) return;
  const float dt = engine::Time::deltaTime();
  Vec3 fwd = transform().forward();
  speed_ = engine::dot(rb->velocity(), fwd);
  float throttle = 0.0f, steer = 0.0f;
  bool handBrake = !activeControl;
  if (activeControl) {
    auto& in = TouchInput::get();
    throttle = std::clamp(in.getAxis("Vertical"), -1.0f, 1.0f);
    steer = std::clamp(in.getAxis("Horizontal"), -1.0f, 1.0f);
    handBrake = in.getButton("Jump");
    // The hook is optional, so it is tested before the call; in reverse gear a forward push asks
    // for backward drive.
    if (VehicleControl::reverseGear && VehicleControl::reverseGear()) throttle = -throttle;
  }
  steer_ = steer;
  float speedFrac = std::clamp(std::fabs(speed_) / topSpeed, 0.0f, 1.0f);
  // The steering limit narrows with speed: by default 28 degrees at rest, 18 at 12 m/s and 8 at 24
  // m/s.
  float angle = (maxSteerAngle + (highSpeedSteer - maxSteerAngle) * speedFrac) * steer;
  float motor = 0.0f, brake = 0.0f;
  if (throttle > 0.05f) {
    // Throttle against the direction of travel brakes until the bike is within 0.3 m/s of
    // standing, and only then drives it. Forward torque fades from 1.4 times motorTorque at rest
    // to 0.6 near topSpeed, where it cuts out.
    if (speed_ < -0.3f)
      brake = brakeTorque * throttle;
    else if (speed_ < topSpeed)
      motor = motorTorque * (1.4f - 0.8f * speedFrac) * throttle;
  } else if (throttle < -0.05f) {
    if (speed_ > 0.3f)
      brake = brakeTorque * -throttle;
    else if (speed_ > -reverseSpeed)
      motor = motorTorque * 0.5f * throttle;
  } else {
    brake = brakeTorque * 0.05f;
  }
  // Replaces the pedal braking worked out above rather than adding to it, and holds a bike nobody
  // rides.
  if (handBrake) brake = brakeTorque * 2.0f;
  if (auto* f = FrontWheel.get()) {
    f->steerAngle = angle;
    f->motorTorque = 0.0f;
    f->brakeTorque = brake;
  }
  if (auto* r = RearWheel.get()) {
    r->motorTorque = motor;
    r->brakeTorque = brake;
  }
  keepUpright(*rb);
  // Lean into the turn, the faster the further; on its stand when parked.
  float wantLean = activeControl || std::fabs(speed_) > 1.0f
                       ? -steer * maxLean * std::clamp(std::fabs(speed_) / 10.0f, 0.0f, 1.0f)
                       : standLean;
  // At most 60 degrees a second, so a swing from full lean on one side to the other takes about a
  // second. A riderless bike still rolling above 1 m/s stays upright and tips onto its stand once
  // slower.
  lean_ = engine::mathf::moveTowards(lean_, wantLean, 60.0f * dt);
}

void BikeControl::onFrameTick() {
  if (auto* pivot = leanPivot.get()) pivot->setLocalRotation(engine::Quat::euler(0, 0, lean_));
  poseWheelModel(FrontWheel.get(), FrontWheelModel.get());
  poseWheelModel(RearWheel.get(), RearWheelModel.get());
  if (auto* bar = handlebar.get())
    bar->setLocalRotation(engine::Quat::euler(0, steer_ * maxSteerAngle * 0.6f, 0));
  // A disabled source is left alone, otherwise the loop would restart on a bike whose engine is
  // switched off.
  if (auto* e = engineSound.get(); e && e->isActiveAndEnabled()) {
    if (!e->isPlaying()) {
      e->loop = true;
      e->play();
    }
    // Pitch runs from 0.9 at rest to 2.0 at topSpeed, in reverse as well.
    e->pitch = 0.9f + std::clamp(std::fabs(speed_) / topSpeed, 0.0f, 1.0f) * 1.1f;
  }
}

ENGINE_REGISTER_TYPE(BikeComponents, "BikeComponents") {
  type.field("handleTrigger", &BikeComponents::handleTrigger)
      .field("sitPoint", &BikeComponents::sitPoint)
      .field("cameraViewSetting", &BikeComponents::cameraViewSetting)
      .field("driving", &BikeComponents::driving);
}

ENGINE_REGISTER_TYPE(BikeControl, "BikeControl") {
  type.field("FrontWheel", &BikeControl::FrontWheel)
      .field("RearWheel", &BikeControl::RearWheel)
      .field("FrontWheelModel", &BikeControl::FrontWheelModel)
      .field("RearWheelModel", &BikeControl::RearWheelModel)
      .field("leanPivot", &BikeControl::leanPivot)
      .field("handlebar", &BikeControl::handlebar)
      .field("maxSteerAngle", &BikeControl::maxSteerAngle)
      .field("highSpeedSteer", &BikeControl::highSpeedSteer)
      .field("motorTorque", &BikeControl::motorTorque)
      .field("brakeTorque", &BikeControl::brakeTorque)
      .field("topSpeed", &BikeControl::topSpeed)
      .field("reverseSpeed", &BikeControl::reverseSpeed)
      .field("maxLean", &BikeControl::maxLean)
      .field("standLean", &BikeControl::standLean)
      .field("centerOfMass", &BikeControl::centerOfMass)
      .field("activeControl", &BikeControl::activeControl)
      .field("engineSound", &BikeControl::engineSound);
}

}  // namespace platform
