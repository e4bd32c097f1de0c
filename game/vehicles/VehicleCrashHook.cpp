// Gives the car controller the taxi city's crash rule.
#include "game/level/taxi/VehicleCrashRule.h"
#include "platform/vehicles/VehicleControl.h"

namespace {

// Gathers the vehicle's parts for the shared rule; canman and adOB go in as addresses, so the rule
// works on the vehicle's own members, not on copies.
void taxiCrashRule(VehicleControl& v, const engine::Collision& collision) {
  VehicleCrashParts parts;
  parts.owner = &v;
  parts.canman = &v.canman;
  parts.adOB = &v.adOB;
  parts.voices = {v.carSounds.CrashMan01.get(), v.carSounds.CrashMan02.get(), v.carSounds.CrashMan03.get(),
                  v.carSounds.CrashMan04.get(), v.carSounds.CrashMan05.get()};
  parts.crash = v.carSounds.crash.get();
  engine::Rigidbody* rb = v.rigidbody();
  // Without a rigidbody the speed counts as 0; a velocity of (3, 0, 4) gives 5.
  parts.speed = rb ? rb->velocity().length() : 0.0f;
  applyVehicleCrashRule(parts, collision);
}

const bool kInstalled = [] {
  VehicleControl::crashRule = &taxiCrashRule;
  return true;
}();

}  // namespace
