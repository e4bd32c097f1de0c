#pragma once
// The autopilot: drives the player's taxi through the taxi city like a
// careful driver. It is an input source (steering, accelerator and brake as
// a gamepad's stick and triggers) plus button presses through the panels'
// own bindings; it reads the mission from the scene, plans routes on the
// road network, parks over the zones, and prints one line per event.
#include <cstdint>
#include <string>

#include "engine/core/Runtime.h"

namespace autopilot {

struct Options {
  int missions = 0;      // deliveries before quitting with code 0; 0 = keep driving
  bool verbose = false;  // also print routes and manoeuvres
  bool quiet = false;    // print nothing (benchmarks)
  // Game seconds without progress (no pickup, delivery or getting closer)
  // before giving up with a non-zero exit code.
  float stuckSeconds = 120.0f;
  // Failed missions (countdown or crash) in a row before giving up.
  int maxFailuresInARow = 3;
};

// Exit codes when the autopilot gives up.
constexpr int kExitStuck = 3;
constexpr int kExitFailing = 4;
constexpr int kExitNoCity = 5;
constexpr int kExitUnfinished = 6;  // the run ended (frame limit, window closed) short of the goal

void install(engine::Runtime& runtime, const Options& options);

// The process exit code once the run is over: `runCode` (what Runtime::run
// returned) unless the autopilot was asked for N deliveries and the run ended
// before it had them.
int exitCode(engine::Runtime& runtime, int runCode);

}  // namespace autopilot
