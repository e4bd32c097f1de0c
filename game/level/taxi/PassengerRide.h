#pragma once
// The passenger's walk, beside its animation: from the kerb to the taxi's
// kerb-side door (the taxi is held with a gentle brake meanwhile, so one
// that rolled over the zone stops for its fare), into the back seat, and,
// when the fare is delivered or given up, out of the door and away along
// the pavement. The animation's states pace it: the boarding state walks
// until the door is reached ("AtDoor"), which ends it; the get-out state
// lifts the figure out while the walk takes it to the kerb.
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class VehicleControl;

class PassengerRide : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;
  float walkSpeed = 1.6f;     // m/s
  float hurrySpeed = 4.0f;    // m/s when the taxi stopped farther away
  float holdBrake = 0.35f;    // of the taxi's foot brake while boarding
  engine::Vec3 doorPoint{1.25f, 0.0f, -0.45f};  // taxi-local, kerb side
  engine::Vec3 seatPoint{0.42f, 0.12f, -0.45f};

  void onActivate() override;
  void onDeactivate() override;
  void onFrameTick() override;

  enum class Phase { ToTaxi, Aboard, GettingOut, Leaving };
  Phase phase() const { return phase_; }

 private:
  void walkTo(engine::Vec3 point, float speed, float dt);
  void release();

  Phase phase_ = Phase::ToTaxi;
  engine::Ref<VehicleControl> taxi_;
  // The walk off, once out: sideways to the pavement, then along it.
  engine::Vec3 away_, along_, outAt_;
  static constexpr float kKerbDistance = 2.5f;
};
