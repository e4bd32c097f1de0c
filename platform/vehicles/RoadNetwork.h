#pragma once
// The scene's road network: junction positions and the roads between them,
// filled from the scene file. Traffic, pedestrians and the autopilot read
// the graph through the first active RoadNetwork of the scene.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "platform/vehicles/RoadGraph.h"

namespace platform {

class RoadNetwork final : public engine::Behaviour {
 public:
  float laneOffset = 2.2f;
  std::vector<engine::Vec3> nodes;
  std::vector<RoadLink> links;

  // Rebuilt from the fields at creation (and by rebuild() after edits).
  const RoadGraph& graph() const { return graph_; }
  void rebuild();

  // The first active network of the current scene, or null.
  static RoadNetwork* find();

  void onCreate() override;

 private:
  RoadGraph graph_;
};

}  // namespace platform
