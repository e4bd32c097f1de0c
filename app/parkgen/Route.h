#pragma once
// Builds a level's route from straights and arcs, forward or in reverse,
// for the rear axle of a vehicle, sampled every 20 cm.
#include <vector>

#include "app/parkgen/Levels.h"

namespace parkgen {

class RouteBuilder {
 public:
  RouteBuilder(const ParkingVehicle& v, Pose start);

  RouteBuilder& drive();    // the next moves go forward
  RouteBuilder& reverse();  // the next moves go backward
  RouteBuilder& straight(float metres);
  // Turns the heading by `degrees` (positive clockwise seen from above) on
  // an arc of `radius` metres, in the current gear.
  RouteBuilder& arc(float radius, float degrees);

  const Pose& axle() const { return pose_; }
  Pose centre() const;  // body centre now
  const std::vector<Segment>& segments() const { return segments_; }

 private:
  void step(float ds, float dyaw);
  const ParkingVehicle& v_;
  Pose pose_;
  std::vector<Segment> segments_;
};

// The trailer's pose (body centre) along a route, from its hitch.
struct TrailerTrack {
  std::vector<Pose> centres;  // one per route pose, in order
};
TrailerTrack trackTrailer(const ParkingVehicle& v, const std::vector<Segment>& route);

}  // namespace parkgen
