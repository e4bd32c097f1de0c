/*
 * Builds a directed lane graph from junctions and two-way roads, and answers position, routing and
 * waypoint queries on it. A lane index carries its road in the upper bits and its direction in the
 * lowest bit, and the tables of links, lane shapes and outgoing lanes all rely on that numbering.
 * A typical drive goes from locate or nearest to route, whose lane list waypoints then turns into
 * points. Nodes must be added before the links that join them.
 */
#include "platform/vehicles/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <utility>

namespace platform {

using engine::Vec3;

namespace {

Vec3 rightOf(Vec3 d) { return {d.z, 0.0f, -d.x}; }

Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }

float flatLength(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Where the lines p + s*d and q + t*e cross (horizontal plane); false when
// they are (nearly) parallel.
bool crossing(Vec3 p, Vec3 d, Vec3 q, Vec3 e, Vec3& out) {
  // This is the cross product of the two directions; for unit vectors it is the sine of the angle
  // between them, so near zero there is no usable crossing.
  float den = d.x * e.z - d.z * e.x;
  if (std::fabs(den) < 1e-4f) return false;
  Vec3 w = q - p;
  float s = (w.x * e.z - w.z * e.x) / den;
  out = p + d * s;
  return true;
}

// Fills the gap from the last point so that no step exceeds spacing: 10 m at spacing 4 gives
// ceil(2.5) = 3 steps of 3.33 m. Points closer than 5 cm to the last one are dropped.
void appendSpaced(std::vector<Vec3>& out, Vec3 p, float spacing) {
  if (!out.empty()) {
    Vec3 last = out.back();
    float len = flatLength(p - last);
    if (len < 0.05f) return;
    int steps = static_cast<int>(std::ceil(len / spacing));
    for (int i = 1; i < steps; ++i) out.push_back(engine::lerp(last, p, static_cast<float>(i) / steps));
  }
  out.push_back(p);
}

}  // namespace

void RoadGraph::clear() {
  nodes_.clear();
  links_.clear();
  out_.clear();
  lanes_.clear();
}

int32_t RoadGraph::addNode(Vec3 position) {
  nodes_.push_back(position);
  out_.emplace_back();
  return static_cast<int32_t>(nodes_.size() - 1);
}

int32_t RoadGraph::addLink(int32_t a, int32_t b) {
  auto i = static_cast<int32_t>(links_.size());
  links_.push_back({a, b});
  out_[static_cast<size_t>(a)].push_back(2 * i);
  out_[static_cast<size_t>(b)].push_back(2 * i + 1);
  // The order matters: a to b lands at index 2 * i of lanes_ and b to a at 2 * i + 1, matching
  // out_. Lengths and directions are fixed here from the node positions.
  for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
    Vec3 d = node(to) - node(from);
    lanes_.push_back({flatLength(d), flat(d).normalized()});
  }
  return i;
}

int32_t RoadGraph::laneFrom(int32_t lane) const {
  const RoadLink& l = links_[static_cast<size_t>(lane >> 1)];
  return (lane & 1) ? l.b : l.a;
}

int32_t RoadGraph::laneTo(int32_t lane) const {
  const RoadLink& l = links_[static_cast<size_t>(lane >> 1)];
  return (lane & 1) ? l.a : l.b;
}

Vec3 RoadGraph::lanePoint(int32_t lane, float along) const {
  Vec3 d = laneDirection(lane);
  return node(laneFrom(lane)) + d * along + rightOf(d) * laneOffset;
}

void RoadGraph::nextLanes(int32_t lane, std::vector<int32_t>& out) const {
  out.clear();
  int32_t end = laneTo(lane);
  for (int32_t l : lanesFrom(end))
    if (l != reverseLane(lane)) out.push_back(l);
  if (out.empty()) out.push_back(reverseLane(lane));  // dead end: turn round
}

LanePosition RoadGraph::locate(Vec3 position, Vec3 heading) const {
  LanePosition best;
  float bestDist = std::numeric_limits<float>::max();
  Vec3 h = flat(heading).normalized();
  for (int32_t lane = 0; lane < static_cast<int32_t>(laneCount()); ++lane) {
    Vec3 d = laneDirection(lane);
    // Without a usable heading the direction test is skipped, which is how nearest gets any lane.
    if (flatLength(h) > 0.5f && engine::dot(d, h) <= 0.0f) continue;
    Vec3 start = lanePoint(lane, 0.0f);
    Vec3 w = flat(position - start);
    float len = laneLength(lane);
    // Clamping keeps the match on the lane itself, so a position beyond a junction is measured
    // from the lane's end.
    float along = std::clamp(engine::dot(w, d), 0.0f, len);
    Vec3 onLine = start + d * along;
    float dist = flatLength(position - onLine);
    if (dist < bestDist) {
      bestDist = dist;
      best.lane = lane;
      best.along = along;
      best.lateral = engine::dot(flat(position - onLine), rightOf(d));
    }
  }
  return best;
}

LanePosition RoadGraph::nearest(Vec3 position) const { return locate(position, Vec3{}); }

// Dijkstra's search over lanes, where dist is the metres driven from the start position to the
// beginning of a lane. length is written only when a route is found.
std::vector<int32_t> RoadGraph::route(const LanePosition& from, const LanePosition& to,
                                      float* length) const {
  std::vector<int32_t> result;
  if (!from.valid() || !to.valid()) return result;
  // A target ahead on the same lane needs no search. One behind the start does, and the lane then
  // appears both first and last in the result.
  if (from.lane == to.lane && to.along >= from.along) {
    result.push_back(from.lane);
    if (length) *length = to.along - from.along;
    return result;
  }
  constexpr int32_t kFromStart = -2;
  const size_t n = laneCount();
  std::vector<float> dist(n, std::numeric_limits<float>::max());
  std::vector<int32_t> prev(n, -1);
  using Item = std::pair<float, int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  std::vector<int32_t> next;
  // Only the remainder of the start lane is driven: starting at 30 on a 100 m lane, each following
  // lane begins at distance 70.
  float rest = laneLength(from.lane) - from.along;
  nextLanes(from.lane, next);
  for (int32_t l : next) {
    if (rest < dist[static_cast<size_t>(l)]) {
      dist[static_cast<size_t>(l)] = rest;
      prev[static_cast<size_t>(l)] = kFromStart;
      open.push({rest, l});
    }
  }
  std::vector<bool> done(n, false);
  while (!open.empty()) {
    auto [d, lane] = open.top();
    open.pop();
    auto li = static_cast<size_t>(lane);
    // A lane is pushed again whenever a shorter way to it is found, so older entries are skipped
    // here.
    if (done[li]) continue;
    done[li] = true;
    if (lane == to.lane) break;
    float through = d + laneLength(lane);
    nextLanes(lane, next);
    for (int32_t l : next) {
      auto ni = static_cast<size_t>(l);
      if (!done[ni] && through < dist[ni]) {
        dist[ni] = through;
        prev[ni] = lane;
        open.push({through, l});
      }
    }
  }
  auto ti = static_cast<size_t>(to.lane);
  if (!done[ti]) return result;
  // Walk back to a first hop (marked kFromStart), then put the start lane first.
  std::vector<int32_t> rev;
  for (int32_t cur = to.lane; cur != kFromStart; cur = prev[static_cast<size_t>(cur)]) {
    rev.push_back(cur);
    if (rev.size() > n) return {};
  }
  rev.push_back(from.lane);
  result.assign(rev.rbegin(), rev.rend());
  // Starting with 70 m left, crossing a 50 m lane and stopping 10 m into the target lane gives 120
  // + 10 = 130.
  if (length) *length = dist[ti] + to.along;
  return result;
}

void RoadGraph::waypoints(const std::vector<int32_t>& lanes, const LanePosition& from,
                          const LanePosition& to, std::vector<Vec3>& out, float spacing) const {
  out.clear();
  if (lanes.empty()) return;
  constexpr float kCornerCut = 8.0f;
  float startAlong = from.along;
  appendSpaced(out, lanePoint(lanes.front(), startAlong), spacing);
  for (size_t i = 0; i + 1 < lanes.size(); ++i) {
    int32_t a = lanes[i];
    int32_t b = lanes[i + 1];
    float lenA = laneLength(a);
    float lenB = laneLength(b);
    // The cut is at most half the lane, so the exit of one corner never lies past the entry to the
    // next: on a 10 m lane both meet at 5.
    float cutA = std::min(kCornerCut, lenA * 0.5f);
    float cutB = std::min(kCornerCut, lenB * 0.5f);
    // A start already inside the corner zone becomes the entry itself; otherwise the path would
    // first run backwards.
    float entryAlong = std::max(i == 0 ? startAlong : 0.0f, lenA - cutA);
    bool last = i + 2 == lanes.size();
    // On the final lane the curve must not overshoot a target that lies close to the junction.
    float exitAlong = last ? std::min(cutB, to.along) : cutB;
    Vec3 entry = lanePoint(a, entryAlong);
    Vec3 exit = lanePoint(b, exitAlong);
    appendSpaced(out, entry, spacing);
    Vec3 da = laneDirection(a);
    Vec3 db = laneDirection(b);
    Vec3 corner;
    if (b == reverseLane(a)) {
      // Turning round at a dead end: swing out past the junction.
      Vec3 nodeP = node(laneTo(a));
      appendSpaced(out, lanePoint(a, lenA), spacing);
      appendSpaced(out, nodeP + da * laneOffset, spacing);
      appendSpaced(out, lanePoint(b, 0.0f), spacing);
    } else if (crossing(lanePoint(a, 0.0f), da, lanePoint(b, 0.0f), db, corner)) {
      // Quadratic curve from entry through the corner's pull to exit.
      constexpr int kSteps = 6;
      for (int s = 1; s < kSteps; ++s) {
        float t = static_cast<float>(s) / kSteps;
        // The weights sum to 1: at t = 0.5 they are 0.25, 0.5 and 0.25. Parallel lanes have no
        // corner and get a straight run to exit.
        Vec3 p = entry * ((1 - t) * (1 - t)) + corner * (2 * (1 - t) * t) + exit * (t * t);
        appendSpaced(out, p, spacing);
      }
    }
    appendSpaced(out, exit, spacing);
    startAlong = exitAlong;
  }
  appendSpaced(out, lanePoint(lanes.back(), to.along), spacing);
}

}  // namespace platform
