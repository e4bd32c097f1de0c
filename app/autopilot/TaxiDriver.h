#pragma once
// The taxi autopilot's driver: each frame it finds the city, answers the
// mission panels, picks the zone to drive to (Autopilot.cpp) and drives
// there along a planned route, keeping clear of traffic, and parks on it
// (TaxiDriving.cpp).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/autopilot/Autopilot.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/level/taxi/GOALGO.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/LevelMananger.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/GapPath.h"
#include "platform/vehicles/RoadNetwork.h"
#include "platform/vehicles/VehicleControl.h"

namespace autopilot {

inline engine::Vec3 flat(engine::Vec3 v) {
  return {v.x, 0.0f, v.z};
}

// Where the taxi is to stop: the middle of a zone, facing its forward.
struct Zone {
  bool valid = false;
  engine::Vec3 centre;
  engine::Vec3 forward;
};

class TaxiDriver {
 public:
  TaxiDriver(engine::Runtime& rt, Options options) : rt_(rt), opt_(options) {
    realStart_ = std::chrono::steady_clock::now();
    laying_.reserve(256);
  }

  // Called by the input source at the start of each frame.
  void writeInput(engine::Input& in);

  void afterFrame();

 private:
  enum class Phase { Drive, Park, Reverse, Recover };
  void enterPhase(Phase p) {
    phase_ = p;
    phaseTime_ = 0;
  }

  void say(const std::string& line) {
    if (opt_.quiet) return;
    std::printf("autopilot: [%7.1f s] %s\n", engine::Time::timeAsDouble(), line.c_str());
    std::fflush(stdout);
  }
  void detail(const std::string& line) {
    if (opt_.verbose) say(line);
  }
  void finish(int code, const std::string& why);
  void idle() {
    steer_ = 0;
    throttle_ = 0;
    hold_ = true;
  }
  bool findScene();
  void handlePanels();
  void chooseTarget();
  void plan();
  // One frame of driving, by the phase it is in.
  void drive(float dt);
  void recover();
  void reverseOut(engine::Vec3 fwd, float speed, float along);
  void holdOnZone(float dt, float speed, float along, float lateral);
  void followPath(float dt, engine::Vec3 pos, engine::Vec3 fwd, float speed, float along);
  float targetSpeed(engine::Vec3 pos, engine::Vec3 fwd, float speed, float remaining);
  float pursuitSteer(engine::Vec3 pos, engine::Vec3 fwd, float speed);
  float obstacleGap();
  float junctionTaken(engine::Vec3 pos, engine::Vec3 fwd);

  engine::Runtime& rt_;
  Options opt_;
  std::chrono::steady_clock::time_point realStart_;

  engine::Ref<VehicleControl> taxi_;
  engine::Ref<platform::AIVehicle> taxiAi_;  // the taxi's own, found with it (null when it has none)
  engine::Ref<platform::RoadNetwork> roads_;
  engine::Ref<LevelMananger> manager_;
  engine::Ref<engine::SceneObject> targetObject_;
  const engine::Scene* zonesScene_ = nullptr;
  std::vector<engine::Ref<GOALGO>> pickups_;
  std::vector<engine::Ref<GoalCom>> destinations_;
  bool targetIsPickup_ = false;
  Zone zone_;

  platform::GapPath path_;
  std::vector<engine::Vec3> laying_;  // points for the next route laid (scratch)
  std::vector<int32_t> lanes_;
  size_t nearest_ = 0;
  Phase phase_ = Phase::Drive;
  float phaseTime_ = 0.0f;
  float heldAtZone_ = 0.0f;
  float blocked_ = 0.0f;
  float sinceProgress_ = 0.0f;
  float bestDistance_ = 1e9f;
  float panelTime_ = 0.0f;
  float noCity_ = 0.0f;

  float steer_ = 0.0f;
  float throttle_ = 0.0f;
  bool hold_ = false;

  int delivered_ = 0;
  int failuresInARow_ = 0;
  int failures_ = 0;
  int32_t lastMoney_ = -1;
  bool sawComplete_ = false;
  bool sawFail_ = false;
  bool done_ = false;
};

}  // namespace autopilot
