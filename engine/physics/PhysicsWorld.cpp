// The physics subsystem: its frame hooks, the world's settings and its
// records; the steps themselves live beside it (see PhysicsWorldImpl.h).
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

PhysicsWorld::Impl::Impl(PhysicsWorld* o) : owner(o) {
  // Set before the filter is installed, so it has its world by the time Bullet first calls it.
  filter.w = this;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Bullet then refreshes the bounds of active objects only. Code that moves a static or sleeping
  // object has to call updateSingleAabb itself, as placeStatic does.
  world.setForceUpdateAllAabbs(false);
  // `true` asks for the call before each tick rather than after it; `this` comes back in preTick
  // as the world's user info.
  world.setInternalTickCallback(&Impl::preTick, this, true);
  world.getDispatchInfo().m_useContinuous = true;
  // All bits set: each layer starts out colliding with each other and with itself.
  layerMatrix.fill(0xffffffffu);
}

// Constraints go first because they refer to the bodies. Clearing each rec_ keeps components that
// outlive the world from reaching freed records.
PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints) {
    if (j->constraint) world.removeConstraint(j->constraint.get());
    j->constraint.reset();
    if (j->joint) j->joint->rec_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) world.removeRigidBody(b->body.get());
    if (b->rb) b->rb->rec_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->object) world.removeCollisionObject(c->object.get());
    if (c->live && c->collider) c->collider->rec_ = nullptr;
  }
  for (auto& w : wheels)
    if (w->live && w->wheel) w->wheel->rec_ = nullptr;
}

// Stores where each body starts the tick. physicsStep runs a single tick per step, so
// clampFastMotion can measure the whole step's move from preOrigin.
void PhysicsWorld::Impl::preTick(btDynamicsWorld* w, btScalar) {
  auto* self = static_cast<Impl*>(w->getWorldUserInfo());
  for (auto& b : self->bodies)
    if (b->inWorld) {
      b->preVelocity = b->body->getLinearVelocity();
      b->preOrigin = b->body->getWorldTransform().getOrigin();
    }
}

// Bullet's pass is worth running only if some body has a continuous motion threshold. One is
// enough, since the base version goes through all bodies itself.
void PhysicsWorld::Impl::DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) {
      btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
      return;
    }
  // What Bullet's pass leaves behind when no body sweeps.
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
}

// Each kinematic body's velocity from its move this step (the order does not
// matter: each reads and writes only its own state).
void PhysicsWorld::Impl::DynamicsWorld::saveKinematicState(btScalar timeStep) {
  for (const auto& b : *bodies) {
    if (!b->inWorld) continue;
    btRigidBody& body = *b->body;
    if (body.getActivationState() != ISLAND_SLEEPING && body.isKinematicObject()) body.saveKinematicState(timeStep);
  }
}

// Logs only the first refusal, so a scene far over the limit does not flood the log.
bool PhysicsWorld::Impl::roomFor(const SceneObject& what) {
  if (world.getNumCollisionObjects() < kMaxObjects) return true;
  if (!fullLogged)
    Log::error("Physics: more than " + std::to_string(kMaxObjects) + " colliders; '" + what.name() +
               "' and any more are left out");
  fullLogged = true;
  return false;
}

// Starts at the component's own object and climbs, so the nearest body wins. A Rigidbody without a
// record is passed over and the search goes on upwards.
BodyRec* PhysicsWorld::Impl::findBody(Component& c) const {
  for (Transform* t = &c.transform(); t; t = t->parent())
    for (auto& comp : t->object().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_) return rb->rec_;
  return nullptr;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(this)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::get() {
  return Runtime::current().service<PhysicsWorld>();
}

void PhysicsWorld::beginFrame() {
  impl_->accumulator += Runtime::current().deltaTime();
}

// The order matters: transforms are synced into Bullet, wheels act before the bodies move, and
// fast bodies are clamped before writeBack copies poses out. Events are only collected here;
// afterPhysicsStep dispatches them.
void PhysicsWorld::physicsStep(float dt) {
  Impl& w = *impl_;
  // Clamped at zero so that rounding cannot leave a negative remainder for render.
  w.accumulator = std::max(0.0, w.accumulator - dt);
  w.syncBeforeStep();
  // Wheels of a sleeping dynamic body are skipped unless something wants it awake, which lets
  // parked vehicles stay asleep.
  for (auto& b : w.bodies)
    if (b->inWorld && !b->wheels.empty() && (b->kinematic || b->body->isActive() || b->wantsWake()))
      w.simulateWheels(*b, dt);
  // Equal step and substep lengths with at most one substep make Bullet advance by dt in one tick.
  w.world.stepSimulation(dt, 1, dt);
  for (auto& b : w.bodies)
    if (b->inWorld) w.clampFastMotion(*b);
  w.writeBack();
  w.collectEvents();
  w.sleepWoken();
}

void PhysicsWorld::afterPhysicsStep() {
  impl_->dispatchEvents();
}

void PhysicsWorld::render() {
  Impl& w = *impl_;
  // The time not yet stepped sets the blend: 0.01 s left of a 0.02 s step gives 0.5, halfway
  // between the last two poses.
  w.interpolate(static_cast<float>(std::clamp(w.accumulator / Time::kFixedDeltaTime, 0.0, 1.0)));
}

void PhysicsWorld::sceneUnloading() {
  impl_->unloading = true;
}
void PhysicsWorld::sceneLoaded() {
  impl_->unloading = false;
}

Vec3 PhysicsWorld::gravity() const {
  return toVec(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
  impl_->world.setGravity(toBt(g));
  // Each Bullet body keeps a gravity of its own, so those that use gravity are given the new value
  // directly.
  for (auto& b : impl_->bodies)
    if (b->inWorld && b->gravity) b->body->setGravity(toBt(g));
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::error("Layer numbers must be between 0 and 31");
    return;
  }
  // The matrix stays symmetric: ignoring 2 and 5 clears bit 5 in row 2 and bit 2 in row 5. That is
  // why comparing row a alone is enough to notice a change.
  auto& m = impl_->layerMatrix;
  uint32_t before = m[a];
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  // Existing pairs are not filtered again here; the next flush does it for all objects at once.
  if (m[a] != before) impl_->refilterAll = true;
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
  return !impl_->layersCollide(a, b);
}

void PhysicsWorld::flush() {
  impl_->flush();
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
  const Impl& w = *impl_;
  Stats s;
  for (auto& b : w.bodies) s.bodies += b->inWorld ? 1 : 0;
  // `statics` holds solid and trigger colliders alike; triggers riding on bodies are added from
  // the bodies below.
  for (ColliderRec* r : w.statics) (r->trigger ? s.triggers : s.staticColliders) += 1;
  for (auto& b : w.bodies) s.triggers += static_cast<int>(b->triggers.size());
  for (auto& wh : w.wheels) s.wheels += wh->live && wh->body ? 1 : 0;
  for (auto& j : w.joints) s.joints += j->constraint ? 1 : 0;
  s.manifolds = w.lastManifolds;
  s.triggerPairs = static_cast<int>(w.triggerPairs.size());
  s.contactPairs = static_cast<int>(w.contactPairs.size());
  return s;
}

}  // namespace engine
