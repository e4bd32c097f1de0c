/*
 * Simulates vehicle wheels as rays cast from the body rather than as rolling bodies. For each
 * step, simulateWheels captures the body's pose, builds one ray per wheel, gathers what the rays
 * might hit with a single query, and then runs suspension, tyre friction and wheel spin in that
 * order. Suspension must come first because it sets the contact arms, effective masses and load
 * limits that the friction passes use. Results stay in each wheel's record, where the component's
 * getters read them between steps.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kRollInfluence = 0.2f;        // tyre forces act this far below the centre of mass
constexpr float kRollingResistance = 0.015f;  // times the wheel load
// Each pass corrects for what the other wheels' impulses did to the body in the meantime.
constexpr int kFrictionIterations = 4;

}  // namespace

bool WheelCollider::isGrounded() const {
  return rec_ && rec_->body && rec_->grounded;
}

float WheelCollider::rpm() const {
  // Radians per second to turns per minute: 10 rad/s is about 95.5 rpm.
  return rec_ ? rec_->omega * 60.0f / (2.0f * kPi) : 0.0f;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  Quat r = t.rotation();
  Vec3 up = r * Vec3::up();
  // Length runs from the mount to the contact, so the hub sits one radius short of it. Without
  // ground the suspension hangs fully extended.
  float length = rec_ && rec_->body && rec_->grounded ? rec_->length : suspensionDistance + radius;
  position = t.transformPoint(center) - up * (length - radius);
  float spin = rec_ ? rec_->spinRadians * kRad2Deg : 0.0f;
  // Steering is applied outside the spin, so the wheel rolls about its already steered axle.
  rotation = (r * Quat::angleAxis(steerAngle, Vec3::up()) * Quat::angleAxis(spin, Vec3::right()))
                 .normalized();
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
  // On false, `hit` is left untouched.
  if (!isGrounded()) return false;
  hit.point = rec_->point;
  hit.normal = rec_->normal;
  hit.forwardDir = rec_->forwardDir;
  hit.sidewaysDir = rec_->sidewaysDir;
  hit.force = rec_->force;
  hit.forwardSlip = rec_->forwardSlip;
  hit.sidewaysSlip = rec_->sidewaysSlip;
  hit.collider = rec_->ground.get();
  return true;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  if (rec_ && rec_->body) return rec_->body->rb;
  // Before the wheel is linked to a body record, the hierarchy gives the answer.
  return object().getComponentInParent<Rigidbody>();
}

void WheelCollider::onActivate() {
  PhysicsWorld::get().addWheel(*this);
}

void WheelCollider::onDeactivate() {
  if (rec_) rec_->world->removeWheel(*this);
}

WheelCollider::~WheelCollider() {
  // After a normal deactivation removeWheel has already cleared rec_, so this does nothing then.
  if (rec_) rec_->world->removeWheel(*this);
}

ENGINE_REGISTER_TYPE(WheelCollider, "WheelCollider") {
  type.field("mass", &WheelCollider::mass)
      .field("radius", &WheelCollider::radius)
      .field("suspensionDistance", &WheelCollider::suspensionDistance)
      .field("spring", &WheelCollider::spring)
      .field("damper", &WheelCollider::damper)
      .field("forwardFriction", &WheelCollider::forwardFriction)
      .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
      .field("center", &WheelCollider::center)
      .field("motorTorque", &WheelCollider::motorTorque)
      .field("brakeTorque", &WheelCollider::brakeTorque)
      .field("steerAngle", &WheelCollider::steerAngle);
}

bool physics_detail::BodyRec::wantsWake() const {
  // Without this, throttle on a sleeping vehicle would do nothing, as a sleeping body gets no
  // wheel impulses. Brakes and steering alone do not wake it.
  for (const WheelRec* w : wheels)
    if (w->wheel && w->wheel->motorTorque != 0.0f) return true;
  return false;
}

// ---- in the world ----
// Wheels: a ray per wheel finds the ground; the suspension pushes along the
// wheel's up axis, then a few Gauss-Seidel passes over the grounded wheels
// solve the tyre friction (sideways grip, brakes, rolling resistance) within
// the friction limits of each wheel's load.

// Where the body stands this step, as each wheel needs it.
struct PhysicsWorld::Impl::WheelFrame {
  btRigidBody& body;
  // The Transform's pose, used only to express each wheel's mount relative to the body.
  Vec3 rbPos;
  Quat rbInv;
  // The simulated pose of the same object; mounts are placed back onto this one, so rays start
  // where Bullet has the body even if the Transform differs.
  Vec3 objPos;
  Quat objRot;
  Vec3 comWorld;
  Vec3 bodyUp;
  // False for a kinematic or sleeping body: its rays are still cast and its records updated, but
  // no impulses are applied.
  bool simulate;
  float dt;
};

namespace {

PhysicsWorld::Impl::WheelRay wheelRay(const WheelCollider& wc, const Vec3& rbPos, const Quat& rbInv,
                                      const Vec3& objPos, const Quat& objRot) {
  // A disabled wheel still yields an entry, which keeps the rays in step with the body's wheel
  // list.
  if (!wc.isActiveAndEnabled()) return {false, {}, {}, {}, 0, 0, 0};
  Transform& wt = wc.transform();
  Vec3 mountRel = rbInv * (wt.transformPoint(wc.center) - rbPos);
  Quat rotRel = rbInv * wt.rotation();
  Vec3 mount = objPos + objRot * mountRel;
  Quat wrot = objRot * rotRel;
  Vec3 up = wrot * Vec3::up();
  Vec3 fwd = Quat::angleAxis(wc.steerAngle, up) * (wrot * Vec3::forward());
  // The floor keeps later divisions by radius finite.
  float radius = std::max(0.01f, wc.radius);
  float travel = std::max(0.0f, wc.suspensionDistance);
  return {true, mount, up, fwd, radius, travel, travel + radius};
}

// A few Gauss-Seidel passes over the grounded wheels, each impulse within
// the friction limits of its wheel's load.
void solveTyreFriction(btRigidBody& body, const std::vector<WheelRec*>& wheels) {
  for (int it = 0; it < kFrictionIterations; ++it) {
    for (WheelRec* w : wheels) {
      if (!w->grounded) continue;
      // Read afresh for each wheel, so it includes the impulses just applied for the others.
      Vec3 v = toVec(body.getVelocityInLocalPoint(toBt(w->rel)));
      float js = -dot(v, w->side) * w->massSide;
      // The running total is clamped, not the increment, so a later pass can take grip back. With
      // a limit of 100 and 80 so far, a wanted 50 adds only 20; a following -30 then brings the
      // total to 70.
      float ns = std::clamp(w->accSide + js, -w->limitSide, w->limitSide);
      float ds = ns - w->accSide;
      w->accSide = ns;
      // This also aims at zero speed, but limitFwd holds only braking and rolling resistance, so
      // an unbraked wheel is barely slowed.
      float jf = -dot(v, w->fwd) * w->massFwd;
      float nf = std::clamp(w->accFwd + jf, -w->limitFwd, w->limitFwd);
      float df = nf - w->accFwd;
      w->accFwd = nf;
      if (ds != 0.0f || df != 0.0f)
        body.applyImpulse(toBt(w->side * ds + w->fwd * df), toBt(w->rel));
    }
  }
}

}  // namespace

void PhysicsWorld::Impl::simulateWheels(BodyRec& b, float dt) {
  btRigidBody& body = *b.body;
  Transform& bt = b.rb->transform();
  const btTransform op = objectPose(b);
  const Quat objRot = toQuat(op.getRotation());
  // Must precede the frame below, whose simulate flag reads whether the body is active.
  if (!b.kinematic && b.wantsWake()) body.activate(true);
  const WheelFrame f{body,
                     bt.position(),
                     bt.rotation().inverse(),
                     toVec(op.getOrigin()),
                     objRot,
                     toVec(body.getCenterOfMassPosition()),
                     objRot * Vec3::up(),
                     !b.kinematic && body.isActive(),
                     dt};
  // One box query serves all the wheels' rays: the suspension moves no
  // object, so what it finds holds for every wheel of the step.
  std::vector<WheelRay>& rays = wheelRays;
  rays.clear();
  // An inside-out box: if no wheel is active it stays that way, and the query below is skipped.
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (WheelRec* w : b.wheels) {
    rays.push_back(wheelRay(*w->wheel, f.rbPos, f.rbInv, f.objPos, f.objRot));
    const WheelRay& r = rays.back();
    if (!r.active) continue;
    for (const btVector3& p : {toBt(r.mount), toBt(r.mount - r.up * r.length)}) {
      lo.setMin(p);
      hi.setMax(p);
    }
  }
  // A little slack: the per-ray leaf test decides, as Bullet's walk does.
  const btVector3 slack(0.01f, 0.01f, 0.01f);
  if (lo.x() <= hi.x()) findRayCandidates(lo - slack, hi + slack, wheelCandidates);
  for (size_t i = 0; i < b.wheels.size(); ++i) suspendWheel(b, b.wheels[i], f, rays[i]);
  if (f.simulate) solveTyreFriction(body, b.wheels);
  for (WheelRec* w : b.wheels) {
    if (!w->grounded) continue;
    Vec3 v = toVec(body.getVelocityInLocalPoint(toBt(w->rel)));
    // A grounded wheel rolls without slipping at the speed left after friction: 14 m/s on a 0.35 m
    // radius is 40 rad/s. Airborne wheels were already spun in suspendWheel.
    w->omega = dot(v, w->fwd) / std::max(0.01f, w->wheel->radius);
    w->spinRadians = std::fmod(w->spinRadians + w->omega * dt, 2.0f * kPi);
  }
}

// The wheel's ray finds the ground; the suspension pushes along the wheel's
// up axis and the tyre's friction limits are set from its load.
void PhysicsWorld::Impl::suspendWheel(BodyRec& b, WheelRec* w, const WheelFrame& frame,
                                      const WheelRay& ray) {
  WheelCollider& wc = *w->wheel;
  if (!ray.active) {
    w->grounded = false;
    return;
  }
  const Vec3 mount = ray.mount, up = ray.up, fwd = ray.fwd;
  const float radius = ray.radius, travel = ray.travel, length = ray.length;

  RayCallback cb;
  cb.exclude = &b;
  // What the ray may hit follows the layer matrix for the wheel's own layer.
  cb.matrixLayer = wc.object().layer();
  btVector3 from = toBt(mount), to = toBt(mount - up * length);
  w->grounded = castRayAmong(from, to, cb, wheelCandidates);
  w->force = 0.0f;
  if (!w->grounded) {
    w->length = length;
    w->ground.reset();
    // Half m r squared, a solid disc: 20 kg at 0.35 m gives 1.225. The floor keeps very light
    // wheels from spinning up without bound.
    float inertia = std::max(0.05f, 0.5f * wc.mass * radius * radius);
    w->omega += wc.motorTorque / inertia * frame.dt;
    float brake = std::max(0.0f, wc.brakeTorque) / inertia * frame.dt;
    // Braking stops the wheel but cannot reverse it: -10 with a brake of 3 becomes -7, and 2 with
    // a brake of 5 becomes 0.
    w->omega = std::fabs(w->omega) <= brake ? 0.0f : w->omega - std::copysign(brake, w->omega);
    w->omega *= 0.995f;
    w->spinRadians = std::fmod(w->spinRadians + w->omega * frame.dt, 2.0f * kPi);
    return;
  }
  float dist = cb.m_closestHitFraction * length;
  // Never shorter than the radius, so the drawn hub does not rise above the mount.
  w->length = std::max(dist, radius);
  w->point = toVec(from + (to - from) * cb.m_closestHitFraction);
  w->normal = toVec(cb.hitNormal.normalized());
  w->ground = cb.hitCollider->collider;
  // With travel 0.3 and radius 0.35, ground at 0.5 compresses the spring by 0.15. At 0.25 it is
  // capped at 0.3, and the bottoming term below adds the remaining 0.1 at four times the
  // stiffness.
  float compression = std::min(length - dist, travel);
  Vec3 v = toVec(frame.body.getVelocityInLocalPoint(toBt(mount - frame.comWorld)));
  float compressionSpeed = -dot(v, up);
  float force = wc.spring * compression + wc.damper * compressionSpeed;
  if (dist < radius) force += wc.spring * (radius - dist) * 4.0f;  // bottomed out
  // On a fast rebound the damper can outweigh the spring, but the ground can only push.
  force = std::max(0.0f, force);
  w->force = force;
  if (frame.simulate)
    frame.body.applyImpulse(toBt(up * (force * frame.dt)), toBt(mount - frame.comWorld));

  Vec3 n = w->normal;
  Vec3 f = (fwd - n * dot(fwd, n)).normalized();
  // When the wheel points along the normal, nothing is left after the projection, so the
  // unprojected direction is used.
  if (f.lengthSquared() < 0.5f) f = fwd;
  Vec3 s = cross(n, f).normalized();
  w->forwardDir = f;
  w->sidewaysDir = s;
  Vec3 rel = w->point - frame.comWorld;
  // Keeps only a fifth of the contact's height offset, which reduces body roll: a contact 0.5 m
  // below the centre of mass acts as if 0.1 m below.
  rel -= frame.bodyUp * (dot(rel, frame.bodyUp) * (1.0f - kRollInfluence));
  w->rel = rel;
  w->fwd = f;
  w->side = s;
  btVector3 at = toBt(frame.comWorld + rel);
  // The effective mass at the contact: the impulse needed to change its speed along this direction
  // by 1 m/s, body rotation included.
  w->massFwd = 1.0f / std::max(1e-6f, frame.body.computeImpulseDenominator(at, toBt(f)));
  w->massSide = 1.0f / std::max(1e-6f, frame.body.computeImpulseDenominator(at, toBt(s)));
  // An impulse, like the limits made from it: 4000 N over 0.02 s is 80, and a friction of 1.5
  // allows 120.
  float load = force * frame.dt;
  w->limitSide = wc.sidewaysFriction * load;
  float gripFwd = wc.forwardFriction * load;
  float drive = std::clamp(wc.motorTorque / radius * frame.dt, -gripFwd, gripFwd);
  w->limitFwd = std::min(
      gripFwd, std::max(0.0f, wc.brakeTorque) / radius * frame.dt + kRollingResistance * load);
  w->accSide = w->accFwd = 0.0f;
  // Drive goes in once, before the friction passes, so they work against the speed it produces.
  if (frame.simulate && drive != 0.0f) frame.body.applyImpulse(toBt(f * drive), toBt(rel));
  Vec3 vc = toVec(frame.body.getVelocityInLocalPoint(toBt(rel)));
  // Slip is the contact's speed in m/s, not a ratio, taken before the friction passes reduce it.
  w->forwardSlip = dot(vc, f);
  w->sidewaysSlip = dot(vc, s);
}

void PhysicsWorld::Impl::detachWheel(WheelRec& w) {
  if (w.body) {
    auto& list = w.body->wheels;
    list.erase(std::remove(list.begin(), list.end(), &w), list.end());
  }
  w.body = nullptr;
  w.grounded = false;
}

void PhysicsWorld::addWheel(WheelCollider& wc) {
  Impl& w = *impl_;
  if (wc.rec_) return;
  WheelRec* rec = nullptr;
  // Records of removed wheels are reused, so the pool grows only when every one is live.
  for (auto& r : w.wheels)
    if (!r->live) {
      rec = r.get();
      break;
    }
  if (!rec) {
    w.wheels.push_back(std::make_unique<WheelRec>());
    rec = w.wheels.back().get();
  }
  *rec = WheelRec{};
  rec->wheel = &wc;
  rec->world = this;
  rec->live = true;
  wc.rec_ = rec;
  // The body link is made later, when pending work is applied; until then the wheel does not count
  // as grounded.
  w.markPending(*rec);
}

void PhysicsWorld::removeWheel(WheelCollider& wc) {
  WheelRec* r = wc.rec_;
  if (!r) return;
  // Taken off the body's list first, so no step reaches a record whose wheel pointer is null.
  impl_->detachWheel(*r);
  r->live = false;
  r->wheel = nullptr;
  r->needsResolve = false;
  wc.rec_ = nullptr;
}

}  // namespace engine
