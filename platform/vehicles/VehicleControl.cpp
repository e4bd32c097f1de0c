/*
 * Turns the driver's input into wheel torques and steer angles on each physics tick, and turns the
 * results into wheel poses and engine sound on each frame. The physics tick leaves speed_,
 * throttle_, steer_, gear_ and rpm_ behind, and the sound code reads throttle_ and rpm_ from there
 * without touching the input again. The body is looked up once at creation, and a tick without one
 * returns before it writes to the wheels. Within a tick the order matters: pedals choose motor and
 * brake first, then holdBrake and the parked state override them, and only then are the wheels
 * written.
 */
#include "platform/vehicles/VehicleControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/WheelCollider.h"
#include "platform/touch_input/TouchInput.h"

using engine::Vec3;

namespace {
constexpr float kRollingDecel = 0.8f;          // m/s²
constexpr float kEngineBrakePerSpeed = 0.2f;   // m/s² per m/s
}  // namespace

void VehicleControl::onCreate() {
  body_ = object().getComponent<engine::Rigidbody>();
  // The field is read only here, so changing centerOfMass later does not reach the body through
  // this class.
  if (auto* rb = body_.get()) rb->setCenterOfMass(centerOfMass);
}

void VehicleControl::onActivate() { gear_ = 1; }

void VehicleControl::onPhysicsTick() {
  engine::Rigidbody* rb = body_.get();
  if (!rb) return;
  Vec3 fwd = transform().forward();
  // Signed projection on the car's nose: sideways sliding adds nothing, and rolling backwards is
  // negative, which the pedal logic below relies on.
  speed_ = engine::dot(rb->velocity(), fwd);

  float throttle = 0.0f, steer = 0.0f;
  bool handBrake = false;
  if (activeControl) {
    auto& in = platform::TouchInput::get();
    throttle = in.getAxis("Vertical");
    steer = in.getAxis("Horizontal");
    handBrake = in.getButton("Jump");
  }
  // Negated before it is stored, so from here on the sign of throttle_ is the wanted direction of
  // travel, whichever gear was chosen.
  if (reverseGear && reverseGear()) throttle = -throttle;
  throttle_ = std::clamp(throttle, -1.0f, 1.0f);
  steer_ = std::clamp(steer, -1.0f, 1.0f);

  // Less lock at speed keeps the car controllable.
  float speedFrac = std::clamp(std::fabs(speed_) / std::max(1.0f, topSpeed), 0.0f, 1.0f);
  // Blends linearly between the two locks. With the default 32 and 12 degrees and a topSpeed of
  // 30, 15 m/s gives 32 - 20 * 0.5 = 22 degrees at full steer.
  float angle = (maxSteerAngle + (highSpeedSteer - maxSteerAngle) * speedFrac) * steer_;

  // Automatic gearbox: more torque low down, less as the gears go up.
  int32_t n = std::max<int32_t>(1, gears);
  // Splits 0..topSpeed into n equal bands. With 5 gears, half of topSpeed gives 2.5, so gear 3,
  // halfway through it, at 3500 rpm. At topSpeed the sum is 6, and the clamp keeps it at gear 5
  // with inGear 1.
  gear_ = std::clamp<int32_t>(1 + static_cast<int32_t>(speedFrac * n), 1, n);
  float inGear = speedFrac * n - static_cast<float>(gear_ - 1);  // 0..1 within the gear
  rpm_ = 900.0f + 5200.0f * std::clamp(inGear, 0.0f, 1.0f);
  // Falls evenly from 1.5 in first to 0.6 in top gear; gear 3 of 5 gets 1.05. The inner max avoids
  // dividing by zero when there is one gear.
  float gearFactor = 1.5f - 0.9f * static_cast<float>(gear_ - 1) / static_cast<float>(std::max(1, n - 1));

  float motor = 0.0f, brake = 0.0f, engineBrake = 0.0f;
  if (throttle_ > 0.05f) {
    // A pedal against the motion brakes until the car is within 0.5 m/s of rest, and then drives.
    // Past topSpeed neither branch applies, so the car coasts.
    if (speed_ < -0.5f)
      brake = brakeTorque * throttle_;
    else if (speed_ < topSpeed)
      motor = motorTorque * gearFactor * throttle_;
  } else if (throttle_ < -0.05f) {
    if (speed_ > 0.5f)
      brake = brakeTorque * -throttle_;
    else if (speed_ > -reverseSpeed)
      motor = motorTorque * 1.2f * throttle_;
  } else {
    // Off the pedals: rolling resistance on every wheel and engine braking
    // through the driven ones, which grows with speed (about 2 m/s² at
    // 30 km/h all told), so the car slows as a real one.
    float radius = RearLeft ? RearLeft->radius : 0.36f;
    // Torque is mass times deceleration times radius, shared by four wheels here and by the two
    // rear ones below. For 1200 kg and 0.36 m that is 86.4 per wheel, and at 10 m/s another 432 on
    // each rear wheel.
    brake = rb->mass * kRollingDecel * radius / 4.0f;
    engineBrake = rb->mass * kEngineBrakePerSpeed * std::fabs(speed_) * radius / 2.0f;
  }
  // Taking the larger brake means a harder press on the pedal still counts. A hold of 0.5 with the
  // default torque gives at least 800 per wheel.
  if (holdBrake > 0.0f) {
    motor = 0.0f;
    brake = std::max(brake, brakeTorque * std::min(holdBrake, 1.0f));
    engineBrake = 0.0f;
  }
  // Input was not read in this case, so throttle_ and motor are already zero and only the brakes
  // need setting. Coming last, it replaces a partial hold with the full brake.
  if (!activeControl) {  // parked: nobody at the wheel
    brake = brakeTorque;
    engineBrake = 0.0f;
  }

  // Writes the torques on every tick, zeros included, so none lingers from the tick before. The
  // hand brake adds to the rear wheels alone, on top of whatever brake was chosen above.
  auto set = [&](engine::WheelCollider* w, bool front) {
    if (!w) return;
    if (front) w->steerAngle = angle;
    w->motorTorque = front ? 0.0f : motor;
    w->brakeTorque = brake + (front ? 0.0f : engineBrake + (handBrake ? handBrakeTorque : 0.0f));
  };
  set(FrontLeft.get(), true);
  set(FrontRight.get(), true);
  set(RearLeft.get(), false);
  set(RearRight.get(), false);

  // A little downforce keeps the car planted in fast turns.
  rb->addForce(transform().up() * (-speed_ * speed_ * 2.5f));
}

void VehicleControl::onFrameTick() {
  updateWheelModels();
  updateEngineSound();
}

void poseWheelModel(engine::WheelCollider* wheel, engine::Transform* model) {
  if (!wheel || !model) return;
  Vec3 p;
  engine::Quat q;
  wheel->getWorldPose(p, q);
  model->setPositionAndRotation(p, q);
}

void VehicleControl::updateWheelModels() {
  poseWheelModel(FrontLeft.get(), FrontLeftModel.get());
  poseWheelModel(FrontRight.get(), FrontRightModel.get());
  poseWheelModel(RearLeft.get(), RearLeftModel.get());
  poseWheelModel(RearRight.get(), RearRightModel.get());
}

void VehicleControl::updateEngineSound() {
  if (auto* e = carSounds.IdleEngine.get(); e && e->isActiveAndEnabled()) {
    if (!e->isPlaying()) {
      e->loop = true;
      e->play();
    }
    float load = std::fabs(throttle_);
    // Once a tick has run, rpm_ lies in 900..6100, so pitch goes from 0.7 to 1.6, plus up to 0.1
    // for a full pedal in either direction.
    e->pitch = 0.7f + (rpm_ - 900.0f) / 5200.0f * 0.9f + load * 0.1f;
  }
  if (auto* s = carSounds.skid.get()) {
    engine::WheelHit hit;
    bool sliding = false;
    // One slipping rear wheel is enough. The hit is read only after getGroundHit succeeds, so a
    // wheel in the air cannot count with the values of the other.
    for (engine::WheelCollider* w : {RearLeft.get(), RearRight.get()})
      if (w && w->getGroundHit(hit) && std::fabs(hit.sidewaysSlip) > 4.0f) sliding = true;
    if (sliding && !s->isPlaying()) s->play();
  }
}

// The crash rule sees the spin as it was before the damping below, which keeps 40 percent: 5 rad/s
// becomes 2.
void VehicleControl::onCollisionEnter(const engine::Collision& collision) {
  if (crashRule) crashRule(*this, collision);
  // The package's own response to a hit with another vehicle: shed most of
  // the spin so cars do not pirouette off a bump.
  if (collision.object && collision.object->compareTag("Vehicle"))
    if (auto* rb = body_.get()) rb->setAngularVelocity(rb->angularVelocity() * 0.4f);
}

ENGINE_REGISTER_RECORD(CarSounds, "CarSounds") {
  type.field("CrashMan01", &CarSounds::CrashMan01)
      .field("CrashMan02", &CarSounds::CrashMan02)
      .field("CrashMan03", &CarSounds::CrashMan03)
      .field("CrashMan04", &CarSounds::CrashMan04)
      .field("CrashMan05", &CarSounds::CrashMan05)
      .field("crash", &CarSounds::crash)
      .field("IdleEngine", &CarSounds::IdleEngine)
      .field("skid", &CarSounds::skid);
}

ENGINE_REGISTER_TYPE(VehicleControl, "VehicleControl") {
  type.field("FrontLeft", &VehicleControl::FrontLeft)
      .field("FrontRight", &VehicleControl::FrontRight)
      .field("RearLeft", &VehicleControl::RearLeft)
      .field("RearRight", &VehicleControl::RearRight)
      .field("FrontLeftModel", &VehicleControl::FrontLeftModel)
      .field("FrontRightModel", &VehicleControl::FrontRightModel)
      .field("RearLeftModel", &VehicleControl::RearLeftModel)
      .field("RearRightModel", &VehicleControl::RearRightModel)
      .field("carSounds", &VehicleControl::carSounds)
      .field("doorOpenSound", &VehicleControl::doorOpenSound)
      .field("doorCloseSound", &VehicleControl::doorCloseSound)
      .field("maxSteerAngle", &VehicleControl::maxSteerAngle)
      .field("highSpeedSteer", &VehicleControl::highSpeedSteer)
      .field("motorTorque", &VehicleControl::motorTorque)
      .field("brakeTorque", &VehicleControl::brakeTorque)
      .field("handBrakeTorque", &VehicleControl::handBrakeTorque)
      .field("topSpeed", &VehicleControl::topSpeed)
      .field("reverseSpeed", &VehicleControl::reverseSpeed)
      .field("gears", &VehicleControl::gears)
      .field("centerOfMass", &VehicleControl::centerOfMass)
      .field("activeControl", &VehicleControl::activeControl)
      .field("adOB", &VehicleControl::adOB);
}
