#pragma once
// Vehicle AI and its traffic status. Every vehicle of the package carries
// one on its root: the player's car (status 3) as well as the traffic cars
// (status 2) that it drives along the road network: keeping to the right
// lane, wandering at junctions, giving way to vehicles already in a
// junction, and stopping behind whatever stands in its lane (the player
// included), with a honk when kept waiting. Held up long behind a car that
// does not move on (the player's, a parked one), it goes round it through
// the oncoming lane once that is clear.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "platform/vehicles/GapPath.h"
#include "platform/vehicles/RoadGraph.h"
#include "platform/vehicles/TrafficGrid.h"

namespace platform {

class NavMeshObstacle;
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
  // What it is holding back for (a registry owner: another AI, a pedestrian,
  // the player's car's AI), or null. Others use it to see who gives way.
  const void* yieldingTo() const { return yieldingTo_; }

 private:
  // What each traffic status means for the vehicle's own pieces (see AIVehicleStatus.cpp).
  void applyTrafficStatus();
  void planAhead();
  // Distance along its path to the nearest thing in its way; `who` gets its owner.
  float obstacleDistance(engine::Vec3 pos, const void** who);
  bool junctionBusy(engine::Vec3 lookPoint) const;
  bool givesWayTo(const AIVehicle& other) const;
  // Passing a standing car: whether to start, and the sideways shift.
  bool mayPass(const void* blocker, engine::Vec3 pos, engine::Vec3 heading);
  void updatePass(engine::Vec3 pos, engine::Vec3 heading, float dt);
  // `facing` turned `rate` of the way toward looking along `dir`.
  engine::Quat turnToward(engine::Quat facing, engine::Vec3 dir, float rate);

  engine::Ref<RoadNetwork> network_;
  engine::Ref<engine::Rigidbody> body_;
  int32_t lane_ = -1;
  int32_t nextLane_ = -1;
  float exitAlong_ = 0.0f;  // where the path ends on nextLane_
  GapPath path_;
  GapPath beyond_;                     // the look-ahead past the path's end
  std::vector<engine::Vec3> laying_;  // points for the next path laid (scratch)
  std::vector<int32_t> scratch_;
  size_t segment_ = 0;  // path_[segment_] -> path_[segment_ + 1]
  float segmentT_ = 0.0f;
  float speed_ = 0.0f;
  float waited_ = 0.0f;
  float nextHonk_ = 3.0f;
  bool inJunction_ = false;
  const void* yieldingTo_ = nullptr;
  const void* passing_ = nullptr;  // the standing car it is going round
  float passOffset_ = 0.0f;        // metres left of its lane while passing
  engine::Vec3 passUntil_;         // the junction ahead of the car passed
  struct Turn {
    bool valid = false;  // `to` answers `from`, `dir` and `rate`
    engine::Vec3 dir;
    engine::Quat want;  // looking along `dir`
    engine::Quat from, to;
    float rate = 0.0f;
  } turn_;              // the last turn worked out
  uint64_t serial_ = 0;  // registration order breaks ties between two cars
  int32_t appliedStatus_ = -1;
};

// Distance along a path (from point `from` + `t` of its segment on) to the
// first of the registry's entries lying within `halfWidth` of it, looking at
// most `reach` metres ahead; 1e9 when clear. Entries `skip` says to ignore
// are passed over; `who` gets the owner of the one found.
class TrafficRegistry;
float gapAlongPath(const GapPath& path, size_t from, float t, float reach,
                   const void* self, const std::function<bool(const void* owner, const AIVehicle* ai)>& skip,
                   const void** who);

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
    const AIVehicle* ai = nullptr;
    uint64_t serial = 0;
  };
  // Returns the entry's serial number (registration order).
  uint64_t add(const void* owner, engine::Transform& t, bool vehicle, const AIVehicle* ai = nullptr);
  void remove(const void* owner);
  // Positions as of this physics step (read once per step, not per query).
  const std::vector<Entry>& entries();
  // The entry of `owner` as of the last refresh, or null.
  const Entry* find(const void* owner);
  // Calls `fn` with each live entry within about `radius` of `p` on the
  // ground (a few more may come; callers test distances themselves), in
  // registration order. `fn` must not query the registry again.
  template <class Fn>
  void forEachNear(engine::Vec3 p, float radius, Fn&& fn) {
    refresh();
    grid_.near(p, radius, hits_);
    for (uint32_t i : hits_) fn(static_cast<const Entry&>(entries_[i]));
  }
  // The same for a ground rectangle (x0, z0)-(x1, z1).
  template <class Fn>
  void forEachWithin(float x0, float z0, float x1, float z1, Fn&& fn) {
    refresh();
    grid_.within(x0, z0, x1, z1, hits_);
    for (uint32_t i : hits_) fn(static_cast<const Entry&>(entries_[i]));
  }
  // The scene's navigation obstacles, inactive ones included: searched once
  // a frame, as the walkers of a new scene all start in the same one.
  const std::vector<engine::Ref<NavMeshObstacle>>& navObstacles();
  void sceneUnloading() override {
    entries_.clear();
    ownersStale_ = gridStale_ = true;
    obstacles_.clear();
    obstaclesFrame_ = -1;
  }

 private:
  void refresh();
  void index();

  std::vector<Entry> entries_;
  TrafficGrid grid_;
  std::vector<uint32_t> hits_;
  std::vector<engine::Ref<NavMeshObstacle>> obstacles_;
  int64_t obstaclesFrame_ = -1;
  std::vector<std::pair<const void*, uint32_t>> byOwner_;  // sorted, live entries only
  bool ownersStale_ = true;
  bool gridStale_ = true;
  int64_t refreshedStep_ = -1;
  int64_t refreshedFrame_ = -1;
  uint64_t nextSerial_ = 1;
};

}  // namespace platform
