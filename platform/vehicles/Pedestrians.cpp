/*
 * Steers a walker round its loop of points by setting its body's horizontal velocity on each
 * physics tick. The direction to the next point is first bent round nearby obstacles, then drives
 * both the velocity and the figure's facing. While active, the walker is listed in the traffic
 * registry.
 */
#include "platform/vehicles/Pedestrians.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/core/Scene.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/ThirdPersonCharacter.h"

namespace platform {

using engine::Vec3;

void PedestrianWalker::onCreate() {
  body_ = object().getComponent<engine::Rigidbody>();
  animator_ = object().getComponent<engine::Animator>();
  if (auto* rb = body_.get()) rb->freezeRotation = true;
}

void PedestrianWalker::onActivate() { TrafficRegistry::get().add(this, transform(), false); }

void PedestrianWalker::onFirstFrame() {
  obstacles_ = TrafficRegistry::get().navObstacles();
}

// Steps to the right round an obstacle (the on-foot player) just ahead.
Vec3 PedestrianWalker::avoidObstacles(Vec3 pos, Vec3 dir) const {
  for (const auto& ref : obstacles_) {
    const NavMeshObstacle* o = ref.get();
    if (!o || !o->isActiveAndEnabled()) continue;
    Vec3 to = o->transform().position() - pos;
    to.y = 0;
    float d = to.length();
    // Only obstacles within 1.6 m and 60 degrees of the walking direction count (cosine 0.5). The
    // lower bound on d keeps to / d from dividing by almost zero.
    if (d > 1.6f || d < 1e-3f || engine::dot(to / d, dir) < 0.5f) continue;
    Vec3 right{dir.z, 0, -dir.x};
    return (dir + right * 1.5f).normalized();
  }
  return dir;
}

void PedestrianWalker::onDeactivate() {
  // The registry is only touched while the runtime still exists, since deactivation can also come
  // during shutdown.
  if (engine::Runtime::exists()) TrafficRegistry::get().remove(this);
}

void PedestrianWalker::onPhysicsTick() {
  engine::Rigidbody* rb = body_.get();
  if (!rb || rb->isKinematic || points.empty()) return;
  Vec3 v = rb->velocity();
  // Without gravity a bump must not send it floating off; with gravity it falls as usual.
  float vy = rb->useGravity ? v.y : 0.0f;
  bool staggering = animator_ && animator_->getBool("HIT");
  if (staggering) {
    rb->setVelocity({0, vy, 0});
    return;
  }
  // next is a registered field that can be set from outside, so it is brought back into range
  // before it indexes points.
  if (next < 0 || next >= static_cast<int32_t>(points.size())) next = 0;
  Vec3 pos = transform().position();
  Vec3 to = points[static_cast<size_t>(next)] - pos;
  to.y = 0;
  // Within 0.4 m the point counts as reached and the walker heads for the following one in the
  // same tick; the modulo leads from the last point back to the first.
  if (to.length() < 0.4f) {
    next = (next + 1) % static_cast<int32_t>(points.size());
    to = points[static_cast<size_t>(next)] - pos;
    to.y = 0;
  }
  Vec3 dir = avoidObstacles(pos, to.normalized());
  rb->setVelocity({dir.x * speed, vy, dir.z * speed});
  if (auto* f = figure.get(); f && dir.lengthSquared() > 0.5f)
    f->setRotation(engine::Quat::lookRotation(dir));
}

ENGINE_REGISTER_TYPE(PedestrianWalker, "PedestrianWalker") {
  type.field("points", &PedestrianWalker::points)
      .field("next", &PedestrianWalker::next)
      .field("speed", &PedestrianWalker::speed)
      .field("figure", &PedestrianWalker::figure);
}

}  // namespace platform
