#pragma once
// The road network as a graph: junctions joined by two-way roads, one lane
// each way, traffic keeps to the right. Used by the traffic AI to wander, by
// the city generator to size missions, and by the autopilot to plan routes.
// Pure geometry: no scene access.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace platform {

struct RoadLink {
  int32_t a = 0;
  int32_t b = 0;
};

// A place on the network: on road `lane` (a directed link, see RoadGraph),
// `along` metres from its start junction.
struct LanePosition {
  int32_t lane = -1;
  float along = 0.0f;
  float lateral = 0.0f;  // signed distance right of the lane centre line
  bool valid() const { return lane >= 0; }
};

class RoadGraph {
 public:
  // Distance of a lane's centre line right of the road's centre line.
  float laneOffset = 2.2f;

  void clear();
  int32_t addNode(engine::Vec3 position);
  // Two-way road; returns its link index. Lanes 2*i (a->b) and 2*i+1 (b->a).
  int32_t addLink(int32_t a, int32_t b);

  size_t nodeCount() const { return nodes_.size(); }
  size_t linkCount() const { return links_.size(); }
  size_t laneCount() const { return links_.size() * 2; }
  engine::Vec3 node(int32_t i) const { return nodes_[static_cast<size_t>(i)]; }
  const RoadLink& link(int32_t i) const { return links_[static_cast<size_t>(i)]; }
  const std::vector<engine::Vec3>& nodes() const { return nodes_; }
  const std::vector<RoadLink>& links() const { return links_; }

  // Directed lanes.
  int32_t laneFrom(int32_t lane) const;
  int32_t laneTo(int32_t lane) const;
  static int32_t reverseLane(int32_t lane) { return lane ^ 1; }
  float laneLength(int32_t lane) const { return lanes_[static_cast<size_t>(lane)].length; }
  engine::Vec3 laneDirection(int32_t lane) const {  // unit, horizontal
    return lanes_[static_cast<size_t>(lane)].direction;
  }
  // A point on the lane's centre line (offset right of the road's axis).
  engine::Vec3 lanePoint(int32_t lane, float along) const;
  // Lanes leaving `node`.
  const std::vector<int32_t>& lanesFrom(int32_t node) const { return out_[static_cast<size_t>(node)]; }
  // Lane that continues `lane` at its end junction: every lane out of it but
  // the way back, unless the junction is a dead end.
  void nextLanes(int32_t lane, std::vector<int32_t>& out) const;

  // The lane a vehicle at `position` heading along `heading` is driving on:
  // the nearest lane whose direction is within 90 degrees of the heading.
  LanePosition locate(engine::Vec3 position, engine::Vec3 heading) const;
  // The nearest lane to `position`, whatever the direction.
  LanePosition nearest(engine::Vec3 position) const;

  // Shortest drive from `from` to `to` without turning back on a road:
  // the lanes driven in order (first is from.lane, last is to.lane). Empty
  // when no drive exists. `length` gets the metres driven.
  std::vector<int32_t> route(const LanePosition& from, const LanePosition& to,
                             float* length = nullptr) const;

  // Waypoints along the lane centre lines for a route, from `from` to `to`,
  // with the corner at each junction cut where the two lanes' lines cross.
  // Points are spaced at most `spacing` apart.
  void waypoints(const std::vector<int32_t>& lanes, const LanePosition& from,
                 const LanePosition& to, std::vector<engine::Vec3>& out,
                 float spacing = 4.0f) const;

 private:
  std::vector<engine::Vec3> nodes_;
  std::vector<RoadLink> links_;
  std::vector<std::vector<int32_t>> out_;
  // Each lane's length and direction, worked out once: traffic asks for
  // them every step.
  struct LaneShape {
    float length;
    engine::Vec3 direction;
  };
  std::vector<LaneShape> lanes_;
};

}  // namespace platform
