#pragma once
// The parking bot: plays parking levels through the same controls a player
// uses (W, S and R keys, the steering axis as a gamepad stick, the finish
// panel's buttons). It follows the route written for each level by the
// level generator (content/parking/routes.json) with a pure-pursuit
// steering controller, holds the vehicle in the spot, records the result
// and goes on to the next level. One line per level, a summary at the end.
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace autopilot {

struct ParkingOptions {
  int series = 0;  // VehicleType: 0 car, 1 bus, 2 truck
  std::vector<int>
      levels;  // level indices to play in order; empty: from the stored level to the end
  bool quiet = false;
  float levelSeconds = 240.0f;  // game seconds a level may take before it counts as not finished
};

constexpr int kExitParkingFailed = 7;  // a level was not finished

// Parses "all", "N", "A-B" or "A,B,C" against `count` levels.
bool parseLevels(const std::string& text, int count, std::vector<int>& out);
// Series by name: "car", "bus", "truck".
bool parseSeries(const std::string& text, int& out);
// Levels in the routes file for a series (0 when it cannot be read).
int routeCount(const std::string& contentDir, int series);

void installParking(engine::Runtime& runtime, const ParkingOptions& options);
int parkingExitCode(engine::Runtime& runtime, int runCode);

// How the bot's run went so far (benchmarks, tools).
struct ParkingSummary {
  bool over = false;  // every level asked for has been played
  int played = 0;
  int parked = 0;  // finished with at most one hit
  int hits = 0;
};
ParkingSummary parkingSummary(engine::Runtime& runtime);

}  // namespace autopilot
