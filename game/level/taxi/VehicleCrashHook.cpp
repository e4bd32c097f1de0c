// Puts the taxi city's crash rule into the vehicle package's controller.
#include "game/level/taxi/VehicleCrashRule.h"
#include "platform/vehicles/VehicleControl.h"

namespace {

void taxiVehicleCrash(VehicleControl& vehicle, const engine::Collision& collision) {
  VehicleCrashParts parts;
  parts.owner = &vehicle;
  // The rule gets the addresses of the controller's flag and notice, so what it changes is the
  // controller's own state.
  parts.canman = &vehicle.canman;
  parts.adOB = &vehicle.adOB;
  const CarSounds& s = vehicle.carSounds;
  parts.voices = {s.CrashMan01.get(), s.CrashMan02.get(), s.CrashMan03.get(), s.CrashMan04.get(),
                  s.CrashMan05.get()};
  parts.crash = s.crash.get();
  // Without a rigidbody the speed stays 0, for which crashVolumeForSpeed gives its minimum, 0.1.
  if (engine::Rigidbody* body = vehicle.rigidbody()) parts.speed = body->velocity().length();
  applyVehicleCrashRule(parts, collision);
}

// Initialised for its side effect: the rule is installed during static initialisation.
const bool kInstalled = [] {
  VehicleControl::crashRule = &taxiVehicleCrash;
  return true;
}();

}  // namespace
