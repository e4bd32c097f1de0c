/*
 * Turns the junctions and roads held in the component's fields into the graph, at creation and on
 * each rebuild. Every junction is added before the roads, so graph node indices equal those in
 * nodes.
 */
#include "platform/vehicles/RoadNetwork.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"

namespace platform {

void RoadNetwork::rebuild() {
  graph_.clear();
  graph_.laneOffset = laneOffset;
  for (engine::Vec3 n : nodes) graph_.addNode(n);
  auto count = static_cast<int32_t>(nodes.size());
  for (const RoadLink& l : links) {
    // addLink indexes by these values unchecked, so bad ones must stop here. A skipped road takes
    // no index, and later roads then have lower link indices in the graph than in links.
    if (l.a < 0 || l.b < 0 || l.a >= count || l.b >= count || l.a == l.b) {
      engine::Log::warning("RoadNetwork: road " + std::to_string(l.a) + "-" + std::to_string(l.b) +
                           " joins no two junctions; skipped");
      continue;
    }
    graph_.addLink(l.a, l.b);
  }
}

RoadNetwork* RoadNetwork::find() {
  if (!engine::Runtime::exists()) return nullptr;
  return engine::Runtime::current().scene().findComponent<RoadNetwork>();
}

void RoadNetwork::onCreate() { rebuild(); }

ENGINE_REGISTER_RECORD(RoadLink, "RoadLink") { type.field("a", &RoadLink::a).field("b", &RoadLink::b); }

ENGINE_REGISTER_TYPE(RoadNetwork, "RoadNetwork") {
  type.field("laneOffset", &RoadNetwork::laneOffset)
      .field("nodes", &RoadNetwork::nodes)
      .field("links", &RoadNetwork::links);
}

}  // namespace platform
