/*
 * Moves the passenger through four phases, one switch case per frame: walking to the taxi's door,
 * sitting aboard, sliding out, and walking off. The animator and the parent transform drive the
 * later changes: the GetOut state ends the ride, and losing the taxi as parent ends the slide.
 * While walking to the door it holds the taxi's brake, which boarding or deactivation lets go.
 */
#include "game/level/taxi/PassengerRide.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/level/taxi/PlayerTaxi.h"

using engine::Vec3;

namespace {
Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }
}  // namespace

void PassengerRide::onActivate() {
  // Boarding starts when the passenger appears at the kerb.
  if (phase_ == Phase::Leaving) return;
  phase_ = Phase::ToTaxi;
  taxi_ = nullptr;
}

void PassengerRide::onDeactivate() { release(); }

// Without this, a passenger switched off on its way to the door would leave the taxi braked. In
// later phases boarding has already zeroed the brake.
void PassengerRide::release() {
  if (auto* t = taxi_.get(); t && phase_ == Phase::ToTaxi) t->holdBrake = 0.0f;
}

void PassengerRide::walkTo(Vec3 point, float speed, float dt) {
  engine::Transform& t = transform();
  Vec3 here = t.position();
  Vec3 to = flat(point - here);
  float d = to.length();
  if (d < 1e-4f) return;
  float step = std::min(d, speed * dt);
  Vec3 next = here + to / d * step;
  next.y = here.y + (point.y - here.y) * (step / d);
  t.setPosition(next);
  t.setRotation(engine::Quat::lookRotation(to / d));
}

void PassengerRide::onFrameTick() {
  const float dt = engine::Time::deltaTime();
  engine::Transform& t = transform();
  switch (phase_) {
    case Phase::ToTaxi: {
      if (!taxi_) taxi_ = findPlayerTaxi();
      VehicleControl* taxi = taxi_.get();
      if (!taxi) return;
      taxi->holdBrake = holdBrake;
      engine::Transform& car = taxi->transform();
      Vec3 door = car.transformPoint(doorPoint);
      float d = engine::distance(flat(door), flat(t.position()));
      walkTo(door, d > 4.0f ? hurrySpeed : walkSpeed, dt);
      // Both must hold to board: within 0.15 m of the door and the taxi at 0.5 or slower, in
      // either direction.
      if (d > 0.15f || std::fabs(taxi->speed()) > 0.5f) return;
      // In: the back seat, facing forward; the boarding state ends.
      taxi->holdBrake = 0.0f;
      t.setParent(&car, false);
      t.setLocalPosition(seatPoint);
      t.setLocalRotation(engine::Quat::identity());
      if (animator) animator->setBool("AtDoor", true);
      phase_ = Phase::Aboard;
      return;
    }
    case Phase::Aboard:
      // Delivered: out, as on a give-up (the animation's get-out state).
      if (GoalCom::LevelComPre && animator) animator->setBool("GetOut", true);
      // The state is tested, not the reason, so a give-up set by PassAn gets here too.
      if (animator && animator->isInState("GetOut")) phase_ = Phase::GettingOut;
      return;
    case Phase::GettingOut: {
      engine::Transform* car = t.parent();
      if (car) {
        // Still in the taxi's hands: slide out of the door.
        Vec3 local = t.localPosition();
        Vec3 step = flat(doorPoint - local);
        float d = step.length(), move = walkSpeed * dt;
        if (d > move) t.setLocalPosition(local + step / d * move);
        // Refreshed every frame while seated in the taxi, because the directions can no longer be
        // read from it once the parent is gone.
        away_ = flat(car->right()).normalized();
        along_ = flat(car->forward()).normalized();
        return;
      }
      outAt_ = t.position();
      // Let go of (upright, as the get-out rule leaves it): walk away.
      phase_ = Phase::Leaving;
      return;
    }
    case Phase::Leaving: {
      // Onto the pavement, then along it.
      Vec3 here = t.position();
      // Sideways until 2.5 m from where it was let go, about 1.6 s at the default walking speed,
      // then parallel to the taxi's last heading.
      bool onPavement = engine::distance(flat(here), flat(outAt_)) > kKerbDistance;
      walkTo(here + (onPavement ? along_ : away_), walkSpeed, dt);
      return;
    }
  }
}

ENGINE_REGISTER_TYPE(PassengerRide, "PassengerRide") {
  type.field("animator", &PassengerRide::animator)
      .field("walkSpeed", &PassengerRide::walkSpeed)
      .field("hurrySpeed", &PassengerRide::hurrySpeed)
      .field("holdBrake", &PassengerRide::holdBrake)
      .field("doorPoint", &PassengerRide::doorPoint)
      .field("seatPoint", &PassengerRide::seatPoint);
}
