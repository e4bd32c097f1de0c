/*
 * Moves a walking character from player input. Each frame the input driver turns the axes into a
 * world direction relative to the view and hands it to the motor, which holds it until the physics
 * tick. There the motor approaches the wanted velocity, turns the body and sets the animation
 * amount. The obstacle component separately lists its object in the traffic registry while active.
 */
#include "platform/vehicles/ThirdPersonCharacter.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "platform/touch_input/TouchInput.h"
#include "platform/vehicles/AIVehicle.h"

namespace platform {

using engine::Vec3;

void ThirdPersonCharacter::onCreate() {
  body_ = object().getComponent<engine::Rigidbody>();
  animator_ = object().getComponent<engine::Animator>();
  if (auto* rb = body_.get()) rb->freezeRotation = true;
}

void ThirdPersonCharacter::Move(Vec3 move, bool run) {
  move.y = 0;
  float len = move.length();
  // Only longer vectors are shortened, so a half-pushed stick still gives half speed while a
  // diagonal of length 1.41 is no faster than straight ahead.
  move_ = len > 1.0f ? move / len : move;
  run_ = run;
}

void ThirdPersonCharacter::onPhysicsTick() {
  engine::Rigidbody* rb = body_.get();
  const float dt = engine::Time::deltaTime();
  float amount = move_.length();
  Vec3 want = move_ * (run_ ? runSpeed : walkSpeed);
  Vec3 flat{velocity_.x, 0, velocity_.z};
  // On a dynamic body, speed up from what the last step left: whatever held
  // the character back (a wall, a parked car) keeps holding it, so a walker
  // leans on a car with a person's push instead of shoving it along.
  if (rb && !rb->isKinematic) {
    Vec3 v = rb->velocity();
    flat = {v.x, 0, v.z};
  }
  // The change per tick is capped: at 14 m/s² and a 0.02 s step, speed moves by at most 0.28 m/s.
  // The same cap brings the character to a halt when the input is zero.
  flat = engine::moveTowards(flat, want, acceleration * dt);
  velocity_ = flat;
  if (amount > 0.05f) {
    engine::Quat face = engine::Quat::lookRotation(move_.normalized());
    engine::Quat turned = engine::rotateTowards(transform().rotation(), face, turnSpeed * dt);
    if (rb && !rb->isKinematic)
      rb->moveRotation(turned);
    else
      transform().setRotation(turned);
  }
  if (rb && !rb->isKinematic) {
    Vec3 v = rb->velocity();
    // The vertical speed is passed through unchanged so that falling goes on under the motor.
    rb->setVelocity({flat.x, v.y, flat.z});
  }
  float speed = flat.length();
  // Maps standing to 0, walkSpeed to 0.5 and runSpeed to 1. With the defaults, 3.4 m/s gives 0.5 +
  // 0.5 * (1.6 / 3.2) = 0.75.
  forward_ = speed < 0.05f ? 0.0f
             : speed <= walkSpeed
                 ? 0.5f * speed / walkSpeed
                 : 0.5f + 0.5f * std::min(1.0f, (speed - walkSpeed) / (runSpeed - walkSpeed));
  if (auto* a = animator_.get(); a && a->hasParameter("Forward")) a->setFloat("Forward", forward_);
}

// Switched off (getting into a vehicle): stand still from here on.
void ThirdPersonCharacter::onDeactivate() {
  move_ = {};
  velocity_ = {};
  forward_ = 0.0f;
  if (auto* a = animator_.get(); a && a->hasParameter("Forward")) a->setFloat("Forward", 0.0f);
}

void ThirdPersonUserControl::onFirstFrame() {
  auto& input = engine::Input::get();
  // An existing "Run" button is left as it is, so this is only a default binding.
  if (!input.hasButton("Run"))
    input.defineButton({.name = "Run",
                        .keys = {"left shift", "right shift"},
                        .gamepadButton = engine::GamepadButton::X});
  character_ = object().getComponent<ThirdPersonCharacter>();
  if (!cameraTransform)
    if (auto* cam = engine::Camera::main()) cameraTransform = &cam->transform();
}

void ThirdPersonUserControl::onFrameTick() {
  ThirdPersonCharacter* c = character_.get();
  if (!c) return;
  auto& in = TouchInput::get();
  float h = in.getAxis("Horizontal");
  float v = in.getAxis("Vertical");
  Vec3 forward{0, 0, 1}, right{1, 0, 0};
  if (auto* cam = cameraTransform.get()) {
    forward = cam->forward();
    forward.y = 0;
    // A view straight down or up has almost no horizontal part to normalise, so world +z stands in
    // for it.
    forward = forward.lengthSquared() > 1e-6f ? forward.normalized() : Vec3{0, 0, 1};
    right = {forward.z, 0, -forward.x};
  }
  bool run = in.getButton("Run");
  c->Move(forward * v + right * h, run);
}

void ThirdPersonUserControl::onDeactivate() {
  // The motor keeps its last move, so without this the character would walk on after control is
  // switched off.
  if (auto* c = character_.get()) c->Move({}, false);
}

void NavMeshObstacle::onActivate() {
  TrafficRegistry::get().add(this, transform(), false);
}

void NavMeshObstacle::onDeactivate() {
  if (engine::Runtime::exists()) TrafficRegistry::get().remove(this);
}

ENGINE_REGISTER_TYPE(ThirdPersonCharacter, "ThirdPersonCharacter") {
  type.field("walkSpeed", &ThirdPersonCharacter::walkSpeed)
      .field("runSpeed", &ThirdPersonCharacter::runSpeed)
      .field("turnSpeed", &ThirdPersonCharacter::turnSpeed)
      .field("acceleration", &ThirdPersonCharacter::acceleration);
}

ENGINE_REGISTER_TYPE(ThirdPersonUserControl, "ThirdPersonUserControl") {
  type.field("cameraTransform", &ThirdPersonUserControl::cameraTransform);
}

ENGINE_REGISTER_TYPE(NavMeshObstacle, "NavMeshObstacle") {
  (void)type;
}

}  // namespace platform
