#pragma once
// Vehicle AI and its traffic status. Every vehicle of the package carries
// one on its root: the player's car (status 3) as well as the traffic cars
// (status 2) that it drives along the road network: keeping to the right
// lane, wandering at junctions, giving way to vehicles already in a
// junction, and stopping behind whatever stands in its lane (the player
// included), with a honk when kept waiting.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "platform/vehicles/RoadGraph.h"

namespace platform {

class RoadNetwork;

enum TrafficStatus : int32_t {
  kTrafficEmptyEngineOff = 0,
  kTrafficEmptyEngineOn = 1,
  kTrafficAI = 2,
  kTrafficPlayer = 3,
};

class AIVehicle final : public engine::Behaviour {
 public:
  int32_t trafficStatus = kTrafficEmptyEngineOff;
  float cruiseSpeed = 9.0f;  // m/s on a clear road
  float cornerSpeed = 5.0f;  // m/s through turns
  int32_t startLane = -1;    // -1: the lane nearest to where it stands
  float startAlong = 0.0f;
  engine::Ref<engine::AudioSource> horn;

  void onActivate() override;
  void onDeactivate() override;
  void onFirstFrame() override;
  void onPhysicsTick() override;

  float currentSpeed() const { return speed_; }
  int32_t lane() const { return lane_; }
  // Seconds spent stopped behind something since it last moved.
  float waitedSeconds() const { return waited_; }

 private:
  void planAhead();
  float obstacleDistance(engine::Vec3 pos, engine::Vec3 heading) const;
  bool junctionBusy(engine::Vec3 lookPoint) const;

  engine::Ref<RoadNetwork> network_;
  engine::Ref<engine::Rigidbody> body_;
  int32_t lane_ = -1;
  int32_t nextLane_ = -1;
  float exitAlong_ = 0.0f;  // where the path ends on nextLane_
  std::vector<engine::Vec3> path_;
  std::vector<int32_t> scratch_;
  size_t segment_ = 0;  // path_[segment_] -> path_[segment_ + 1]
  float segmentT_ = 0.0f;
  float speed_ = 0.0f;
  float waited_ = 0.0f;
  float nextHonk_ = 3.0f;
  bool inJunction_ = false;
};

// Who is on the roads: vehicles (by their AI) and pedestrians, so traffic can
// look ahead without a physics query.
class TrafficRegistry final : public engine::System {
 public:
  static TrafficRegistry& get();
  struct Entry {
    engine::Ref<engine::Transform> transform;
    const void* owner;
    bool vehicle;
    bool live = false;       // active in the scene at the last refresh
    engine::Vec3 position;   // world position at the last refresh
  };
  void add(const void* owner, engine::Transform& t, bool vehicle);
  void remove(const void* owner);
  // Positions as of this physics step (read once per step, not per query).
  const std::vector<Entry>& entries();
  void sceneUnloading() override { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  int64_t refreshedStep_ = -1;
  int64_t refreshedFrame_ = -1;
};

}  // namespace platform
