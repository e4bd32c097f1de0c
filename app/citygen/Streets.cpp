#include "app/citygen/Streets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "app/gen/Shape.h"

namespace citygen {

using engine::Color;
using engine::Vec3;
using gen::Shape;

namespace {

constexpr Color kKerb{0.74f, 0.73f, 0.70f, 1};
constexpr Color kPaint{0.93f, 0.93f, 0.90f, 1};
constexpr Color kMetal{0.22f, 0.23f, 0.25f, 1};
constexpr Color kWood{0.52f, 0.34f, 0.2f, 1};
constexpr Color kBinGreen{0.16f, 0.3f, 0.2f, 1};
constexpr Color kBark{0.36f, 0.25f, 0.16f, 1};
constexpr Color kGravel{0.35f, 0.35f, 0.36f, 1};
constexpr Color kDoor{0.26f, 0.17f, 0.1f, 1};
constexpr Color kStone{0.76f, 0.72f, 0.63f, 1};
constexpr Color kCopper{0.36f, 0.6f, 0.52f, 1};
const Color kAwnings[] = {{0.72f, 0.12f, 0.12f, 1}, {0.1f, 0.45f, 0.25f, 1}, {0.12f, 0.22f, 0.5f, 1},
                          {0.85f, 0.5f, 0.1f, 1},   {0.45f, 0.15f, 0.4f, 1}};
const Color kSigns[] = {{0.9f, 0.8f, 0.2f, 1}, {0.15f, 0.15f, 0.16f, 1}, {0.8f, 0.25f, 0.2f, 1}, {0.2f, 0.5f, 0.7f, 1}};
const Color kLeaves[] = {{0.2f, 0.45f, 0.18f, 1}, {0.26f, 0.5f, 0.2f, 1}, {0.17f, 0.38f, 0.16f, 1}};

// A flat patch on the road or pavement, facing up.
void decal(Shape& s, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) {
  s.quad(a, b, c, d, col, (a + c) * 0.5f - Vec3{0, 1, 0});
}

// A pool of lamplight on the ground: brightest under the lamp and fading
// to nothing at `radius`, by vertex alpha (no texture, no per-pixel light).
void lightPool(Shape& s, Vec3 centre, float radius) {
  constexpr int kSegments = 10;
  constexpr Color kCore{1.0f, 0.8f, 0.48f, 0.5f}, kMid{1.0f, 0.76f, 0.42f, 0.22f}, kRim{1.0f, 0.72f, 0.38f, 0.0f};
  Vec3 below = centre - Vec3{0, 1, 0};
  auto at = [&](int k, float r) {
    float a = 2.0f * engine::kPi * float(k) / kSegments;
    return centre + Vec3{std::cos(a), 0, std::sin(a)} * r;
  };
  for (int k = 0; k < kSegments; ++k) {
    Vec3 m0 = at(k, radius * 0.45f), m1 = at(k + 1, radius * 0.45f);
    Vec3 r0 = at(k, radius), r1 = at(k + 1, radius);
    s.triangle(centre, m0, m1, kCore, kMid, kMid, below);
    s.triangle(m0, r0, r1, kMid, kRim, kRim, below);
    s.triangle(m0, r1, m1, kMid, kRim, kMid, below);
  }
}

// One side of a block or a building: points by distance `t` along it,
// `d` out from its line (towards the road for buildings, into the block for
// pavements) and height `y`.
struct Side {
  Vec3 origin, along, out;
  float length;
  Vec3 at(float t, float d, float y = 0) const { return origin + along * t + out * d + Vec3{0, y, 0}; }
  // A box on the side, given by its ranges along, out and up; one standing
  // on the ground has no bottom face.
  void block(Shape& s, float t0, float t1, float d0, float d1, float y0, float y1, Color c) const {
    Vec3 lo = at(t0, d0, y0), hi = at(t1, d1, y1);
    Vec3 centre = (lo + hi) * 0.5f;
    s.orientedBox(centre, along, {0, 1, 0}, out, {std::fabs(t1 - t0) * 0.5f, (y1 - y0) * 0.5f, std::fabs(d1 - d0) * 0.5f}, c,
                  y0 > 0);
  }
  // A flat panel facing out at `d` (windows, doors: two triangles, not a box).
  void panel(Shape& s, float t0, float t1, float d, float y0, float y1, Color c) const {
    s.quad(at(t0, d, y0), at(t1, d, y0), at(t1, d, y1), at(t0, d, y1), c, at(0.5f * (t0 + t1), d - 1, 0.5f * (y0 + y1)));
  }
};

// Benches, bins and tree pits of a square are drawn while the camera is
// within this of the square (90 m at the cheapest levels, which scale it
// down). One piece a square: every piece is a draw. Road markings, which a
// driver looks out for, are drawn as far as the rest.
constexpr float kDetailDrawDistance = 150;

class Dresser {
 public:
  Dresser(const City& city, J& scene, Materials& mats, Files& files)
      : city_(city), scene_(scene), mats_(mats), files_(files), rng_(7771) {
    for (const Mission& m : city.missions)
      for (Spot s : {m.pickup, m.destination}) {
        Vec3 p = city.roads.lanePoint(s.lane, s.along), d = city.roads.laneDirection(s.lane);
        keepClear_.push_back(p + Vec3{d.z, 0, -d.x} * 3.6f);
      }
    keepClear_.push_back(city.roads.lanePoint(city.taxiStart.lane, city.taxiStart.along));
  }

  void run() {
    kerbsAndFurniture();
    markings();
    for (size_t i = 0; i < city_.buildings.size(); ++i) building(i);
    landmarks();
    write();
  }

 private:
  Shape& solid(Vec3 p) { return solid_[chunk(p)]; }
  // What is not drawn from afar.
  Shape& detail(Vec3 p) { return detail_[chunk(p)]; }
  // Lit windows and lamps are few triangles: four squares of town share a model, so fewer draws.
  Shape& glow(Vec3 p) {
    auto [i, j] = chunk(p);
    return glow_[{i >= 0 ? i / 2 : -1, j >= 0 ? j / 2 : -1}];
  }
  // Light pools: like the glow, four squares a model.
  Shape& pool(Vec3 p) {
    auto [i, j] = chunk(p);
    return pools_[{i >= 0 ? i / 2 : -1, j >= 0 ? j / 2 : -1}];
  }
  static std::pair<int, int> chunk(Vec3 p) {
    return {int(std::floor(p.x / kSpacing)), int(std::floor(p.z / kSpacing))};
  }

  bool clearSpot(Vec3 p, float radius) const {
    for (Vec3 k : keepClear_)
      if (std::hypot(p.x - k.x, p.z - k.z) < radius) return false;
    for (const Walker& w : city_.walkers)
      for (size_t i = 0; i < w.loop.size(); ++i) {
        Vec3 a = w.loop[i], b = w.loop[(i + 1) % w.loop.size()];
        Vec3 ab = b - a, ap = p - a;
        float t = std::clamp(engine::dot(ap, ab) / std::max(1e-4f, engine::dot(ab, ab)), 0.0f, 1.0f);
        Vec3 q = a + ab * t;
        if (std::hypot(p.x - q.x, p.z - q.z) < 0.8f) return false;
      }
    return true;
  }

  // A box standing at `pos`, `length` along the side and `depth` across it.
  // Boxes share static triangle meshes (far cheaper for the physics world
  // than hundreds of separate colliders): one for each line of them along a
  // street side (kerbside lamps and bins; trees and benches further in), and
  // one for each box that stands `alone` (a bus shelter, a monument). Walkers
  // keep to the middle of the pavement, between the lines, and cars to the
  // road, so they come within a mesh's bounds only where they pass its boxes;
  // with a mesh for a whole square of town every walker was in one all the
  // time, a pair for the physics world to collide every step.
  void collider(Vec3 pos, const Side& s, float length, float height, float depth, bool alone = false) {
    const bool alongX = s.along.x != 0.0f;
    const float across = engine::dot(pos - s.origin, s.out);
    const CollisionGroup group{alongX ? 0 : 1, int(std::lround(alongX ? s.origin.z : s.origin.x)),
                               (alongX ? s.out.z : s.out.x) > 0.0f ? 1 : -1,
                               across < kRoadHalfWidth + kPavementWidth / 2 ? 0 : 1,
                               alone ? int(std::lround(engine::dot(pos - s.origin, s.along))) : -1};
    Collision& c = collision_[group];
    Vec3 x = s.out * (depth * 0.5f), z = s.along * (length * 0.5f);
    int32_t base = int32_t(c.vertices.size());
    for (float sy : {0.0f, height})
      for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) c.vertices.push_back(pos + x * sx + z * sz + Vec3{0, sy, 0});
    // Corner i = y * 4 + x * 2 + z; twelve triangles, any winding (static mesh).
    const int32_t faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces)
      for (int32_t k : {f[0], f[1], f[2], f[0], f[2], f[3]}) c.triangles.push_back(base + k);
  }

  // Kerbs round every block, and lamps, bins, trees, benches and bus stops
  // on its pavements.
  void kerbsAndFurniture() {
    for (int bj = 0; bj < kGrid - 1; ++bj)
      for (int bi = 0; bi < kGrid - 1; ++bi) {
        Vec3 c00{bi * kSpacing, 0, bj * kSpacing};
        const Side sides[4] = {{c00, {1, 0, 0}, {0, 0, 1}, kSpacing},
                               {c00 + Vec3{kSpacing, 0, 0}, {0, 0, 1}, {-1, 0, 0}, kSpacing},
                               {c00 + Vec3{kSpacing, 0, kSpacing}, {-1, 0, 0}, {0, 0, -1}, kSpacing},
                               {c00 + Vec3{0, 0, kSpacing}, {0, 0, -1}, {1, 0, 0}, kSpacing}};
        for (int k = 0; k < 4; ++k) pavementSide(sides[k], (bi + bj + k) % 4, bi * 7 + bj * 3 + k);
      }
  }

  void pavementSide(const Side& s, int kind, int seed) {
    Shape& sh = solid(s.at(30, 6));
    s.block(sh, 5, 55, 5.0f, 5.22f, 0, 0.075f, kKerb);
    for (float t : {14.0f, 30.0f, 46.0f}) lamp(s, t, seed);
    if (kind == 0) busStop(s, 22);
    if (kind == 1 || kind == 3) bench(s, 22);
    streetTree(s, 38.0f, seed);
  }

  void lamp(const Side& s, float t, int seed) {
    Vec3 base = s.at(t, 5.55f);
    if (!clearSpot(base, 6.0f)) return;
    Shape& sh = solid(base);
    s.block(sh, t - 0.07f, t + 0.07f, 5.48f, 5.62f, 0, 6.4f, kMetal);
    s.block(sh, t - 0.05f, t + 0.05f, 4.2f, 5.62f, 6.3f, 6.4f, kMetal);
    s.block(glow(base), t - 0.26f, t + 0.26f, 4.05f, 4.6f, 6.18f, 6.32f, Color::white());
    // Just above the kerbs and road markings.
    lightPool(pool(base), s.at(t, 4.35f, 0.09f), 4.5f);
    collider(base, s, 0.3f, 6.4f, 0.3f);
    if ((int(t) + seed) % 4 == 0) {
      Vec3 b = s.at(t + 1.1f, 5.6f);
      detail(b).cylinderY(b, 0.27f, 0.3f, 0.95f, 6, kBinGreen);
      collider(b, s, 0.6f, 1.0f, 0.6f);
    }
  }

  void bench(const Side& s, float t) {
    Vec3 p = s.at(t, 7.55f);
    if (!clearSpot(p, 6.0f)) return;
    Shape& sh = detail(p);
    s.block(sh, t - 0.9f, t + 0.9f, 7.3f, 7.75f, 0.42f, 0.48f, kWood);
    s.block(sh, t - 0.9f, t + 0.9f, 7.72f, 7.78f, 0.55f, 0.92f, kWood);
    for (float e : {-0.8f, 0.8f}) s.block(sh, t + e - 0.04f, t + e + 0.04f, 7.32f, 7.76f, 0, 0.45f, kMetal);
    collider(p, s, 1.8f, 0.95f, 0.5f);
  }

  void busStop(const Side& s, float t) {
    Vec3 p = s.at(t, 7.4f);
    if (!clearSpot(p, 7.0f)) return;
    Shape& sh = solid(p);
    s.block(sh, t - 1.6f, t + 1.6f, 6.8f, 8.0f, 2.35f, 2.45f, kMetal);
    s.block(sh, t - 1.6f, t + 1.6f, 7.9f, 7.96f, 0.15f, 2.35f, {0.42f, 0.52f, 0.58f, 1});
    for (float e : {-1.6f, 1.6f}) {
      s.block(sh, t + e - 0.04f, t + e + 0.04f, 6.85f, 7.96f, 0.15f, 2.35f, {0.42f, 0.52f, 0.58f, 1});
      s.block(sh, t + e - 0.05f, t + e + 0.05f, 7.9f, 8.0f, 0, 2.4f, kMetal);
    }
    s.block(detail(p), t - 1.2f, t + 1.2f, 7.45f, 7.85f, 0.42f, 0.48f, kWood);
    s.block(sh, t + 2.35f, t + 2.45f, 5.5f, 5.6f, 0, 2.7f, kMetal);
    s.block(sh, t + 2.15f, t + 2.65f, 5.47f, 5.5f, 2.2f, 2.7f, {0.15f, 0.3f, 0.7f, 1});
    collider(p, s, 3.3f, 2.45f, 1.25f, true);  // reaches the walkers' line
    collider(s.at(t + 2.4f, 5.55f), s, 0.2f, 2.7f, 0.2f);
  }

  void streetTree(const Side& s, float t, int seed) {
    Vec3 p = s.at(t, 7.35f);
    if (!clearSpot(p, 5.0f)) return;
    Shape& sh = solid(p);
    Color leaves = kLeaves[(seed + int(t)) % 3];
    decal(detail(p), s.at(t - 0.5f, 6.85f, 0.066f), s.at(t + 0.5f, 6.85f, 0.066f), s.at(t + 0.5f, 7.85f, 0.066f),
          s.at(t - 0.5f, 7.85f, 0.066f), {0.25f, 0.2f, 0.15f, 1});
    float h = 2.6f + float((seed + int(t)) % 3) * 0.4f;
    // The trunk's top lies inside the crown, the crown's lower cone's top
    // under its upper one.
    sh.cylinderY(p, 0.14f, 0.11f, h, 5, kBark, false);
    sh.cylinderY(p + Vec3{0, h - 0.6f, 0}, 0.5f, 1.7f, 1.1f, 6, leaves, false);
    sh.cylinderY(p + Vec3{0, h + 0.5f, 0}, 1.7f, 0.0f, 2.4f, 6, leaves * 1.1f);
    collider(p, s, 0.35f, h, 0.35f);
  }

  // Stop lines and zebra crossings where each road meets a junction.
  void markings() {
    const auto& g = city_.roads;
    for (const auto& l : g.links())
      for (int end = 0; end < 2; ++end) {
        Vec3 n = g.node(end == 0 ? l.a : l.b), m = g.node(end == 0 ? l.b : l.a);
        Vec3 u = (m - n).normalized(), side{u.z, 0, -u.x};
        auto at = [&](float along, float across) { return n + u * along + side * across + Vec3{0, 0.05f, 0}; };
        Shape& sh = solid(at(7, 0));
        for (int k = 0; k < 9; ++k) {
          float c = -4.0f + float(k);
          decal(sh, at(5.8f, c - 0.25f), at(8.2f, c - 0.25f), at(8.2f, c + 0.25f), at(5.8f, c + 0.25f), kPaint);
        }
        // Cars coming in drive on the right of -u, which is the left of u.
        decal(sh, at(8.8f, -4.7f), at(9.2f, -4.7f), at(9.2f, -0.3f), at(8.8f, -0.3f), kPaint);
      }
  }

  void building(size_t index) {
    const Box& b = city_.buildings[index];
    Vec3 lo = b.center - b.size * 0.5f, hi = b.center + b.size * 0.5f;
    float h = b.size.y;
    Shape& sh = solid(b.center);
    bool shops = b.name == "Building";
    // Roof: gravel inside a parapet.
    decal(sh, {lo.x, h + 0.015f, lo.z}, {hi.x, h + 0.015f, lo.z}, {hi.x, h + 0.015f, hi.z}, {lo.x, h + 0.015f, hi.z},
          kGravel * rng_.uniform(0.85f, 1.1f));
    float lip = shops ? 0.7f : 0.35f;
    Color edge = b.color * 0.78f;
    sh.box({lo.x - 0.08f, h - 0.2f, lo.z - 0.08f}, {hi.x + 0.08f, h + lip, lo.z + 0.3f}, edge);
    sh.box({lo.x - 0.08f, h - 0.2f, hi.z - 0.3f}, {hi.x + 0.08f, h + lip, hi.z + 0.08f}, edge);
    sh.box({lo.x - 0.08f, h - 0.2f, lo.z + 0.3f}, {lo.x + 0.3f, h + lip, hi.z - 0.3f}, edge);
    sh.box({hi.x - 0.3f, h - 0.2f, lo.z + 0.3f}, {hi.x + 0.08f, h + lip, hi.z - 0.3f}, edge);
    if (shops) {
      raiseFacade(index, 4.3f);
      sh.box({lo.x - 0.1f, 0, lo.z - 0.1f}, {hi.x + 0.1f, 4.3f, hi.z + 0.1f}, b.color * 0.62f, false);
      sh.box({lo.x - 0.25f, 4.3f, lo.z - 0.25f}, {hi.x + 0.25f, 4.55f, hi.z + 0.25f}, kStone * 1.05f);
      const Side faces[4] = {{{lo.x, 0, lo.z}, {1, 0, 0}, {0, 0, -1}, b.size.x},
                             {{hi.x, 0, lo.z}, {0, 0, 1}, {1, 0, 0}, b.size.z},
                             {{hi.x, 0, hi.z}, {-1, 0, 0}, {0, 0, 1}, b.size.x},
                             {{lo.x, 0, hi.z}, {0, 0, -1}, {-1, 0, 0}, b.size.z}};
      for (const Side& f : faces) shopFronts(f);
    }
    if (h > 12) roofPlant(lo, hi, h, b.color);
  }

  // The shop band covers the ground floor, so the textured facade starts
  // above it (the renderer is bound by pixels: no facade drawn behind the
  // shops); its collider still reaches the ground.
  void raiseFacade(size_t index, float from) {
    const Box& b = city_.buildings[index];
    float h = b.size.y, visible = h - from;
    for (J& group : scene_["objects"])
      if (group["id"] == "buildings")
        for (J& o : group["children"])
          if (o["id"] == "bld" + std::to_string(index)) {
            o["position"][1] = r3(from + visible * 0.5f);
            o["scale"][1] = r3(visible);
            for (J& c : o["components"])
              if (c["type"] == "BoxCollider") {
                c["size"] = v3({1, h / visible, 1});
                c["center"] = v3({0, -0.5f * from / visible, 0});
              }
          }
  }

  void shopFronts(const Side& f) {
    int units = std::max(1, int(f.length / 7.0f));
    float w = f.length / float(units);
    for (int u = 0; u < units; ++u) {
      float t0 = float(u) * w, t1 = t0 + w;
      Shape& sh = solid(f.at(t0 + w * 0.5f, 0));
      f.panel(glow(f.at(t0, 0)), t0 + 0.5f, t1 - 1.9f, 0.12f, 0.55f, 3.25f, Color::white());
      f.panel(sh, t1 - 1.55f, t1 - 0.45f, 0.12f, 0, 2.4f, kDoor);
      if (rng_.range(0, 100) < 55) {
        // A striped awning sloping out over the window.
        Color a = kAwnings[rng_.range(0, 5)];
        int stripes = 3;
        for (int k = 0; k < stripes; ++k) {
          float s0 = t0 + 0.3f + (w - 0.6f) * float(k) / float(stripes);
          float s1 = t0 + 0.3f + (w - 0.6f) * float(k + 1) / float(stripes);
          Vec3 p0 = f.at(s0, 0.1f, 3.6f), p1 = f.at(s1, 0.1f, 3.6f), p2 = f.at(s1, 1.4f, 3.05f), p3 = f.at(s0, 1.4f, 3.05f);
          Color c = k % 2 == 0 ? a : Color{0.93f, 0.92f, 0.88f, 1};
          sh.quad(p0, p1, p2, p3, c, f.at((s0 + s1) * 0.5f, 0.0f, 2.0f));
        }
        sh.quad(f.at(t0 + 0.3f, 0.1f, 3.58f), f.at(t1 - 0.3f, 0.1f, 3.58f), f.at(t1 - 0.3f, 1.4f, 3.03f),
                f.at(t0 + 0.3f, 1.4f, 3.03f), a * 0.6f, f.at((t0 + t1) * 0.5f, 2.0f, 5.0f));
      } else {
        f.block(sh, t0 + 0.5f, t1 - 0.5f, 0.1f, 0.2f, 3.45f, 3.95f, kSigns[rng_.range(0, 4)]);
      }
    }
  }

  void roofPlant(Vec3 lo, Vec3 hi, float h, Color facade) {
    Shape& sh = solid((lo + hi) * 0.5f);
    int units = rng_.range(1, 4);
    for (int k = 0; k < units; ++k) {
      float x = rng_.uniform(lo.x + 2.5f, hi.x - 2.5f), z = rng_.uniform(lo.z + 2.5f, hi.z - 2.5f);
      sh.box({x - 0.7f, h, z - 0.5f}, {x + 0.7f, h + 0.9f, z + 0.5f}, {0.62f, 0.63f, 0.64f, 1}, false);
      sh.box({x - 0.4f, h + 0.9f, z - 0.4f}, {x + 0.4f, h + 0.95f, z + 0.4f}, kMetal, false);
    }
    float sx = rng_.uniform(lo.x + 3, hi.x - 3), sz = rng_.uniform(lo.z + 3, hi.z - 3);
    sh.box({sx - 1.5f, h, sz - 1.2f}, {sx + 1.5f, h + 2.6f, sz + 1.2f}, facade * 0.7f, false);
    if (h > 20 && rng_.range(0, 2) == 0) {
      Vec3 t{rng_.uniform(lo.x + 3, hi.x - 3), h, rng_.uniform(lo.z + 3, hi.z - 3)};
      for (float dx : {-0.8f, 0.8f})
        for (float dz : {-0.8f, 0.8f})
          sh.box(t + Vec3{dx - 0.06f, 0, dz - 0.06f}, t + Vec3{dx + 0.06f, 1.0f, dz + 0.06f}, kMetal, false);
      sh.cylinderY(t + Vec3{0, 1.0f, 0}, 1.2f, 1.2f, 2.2f, 10, {0.45f, 0.35f, 0.28f, 1});
      sh.cylinderY(t + Vec3{0, 3.2f, 0}, 1.25f, 0.1f, 0.6f, 10, {0.3f, 0.25f, 0.2f, 1});
    }
    if (h > 34) {
      Vec3 a{sx, h + 2.6f, sz};
      sh.bar(a, a + Vec3{0, 7, 0}, {1, 0, 0}, 0.1f, 0.1f, kMetal);
    }
  }

  // The tallest tower in glass with a spire; a domed town hall; a clock
  // tower in the first park.
  void landmarks() {
    size_t tallest = 0, hall = 0;
    float hallArea = 0;
    for (size_t i = 0; i < city_.buildings.size(); ++i) {
      const Box& b = city_.buildings[i];
      if (b.size.y > city_.buildings[tallest].size.y) tallest = i;
    }
    for (size_t i = 0; i < city_.buildings.size(); ++i) {
      const Box& b = city_.buildings[i];
      if (i != tallest && b.name == "Building" && b.size.y >= 10 && b.size.y <= 24 && b.size.x * b.size.z > hallArea) {
        hall = i;
        hallArea = b.size.x * b.size.z;
      }
    }
    const Box& t = city_.buildings[tallest];
    Vec3 top{t.center.x, t.size.y, t.center.z};
    Shape& ts = solid(t.center);
    ts.box(top + Vec3{-2.5f, 0, -2.5f}, top + Vec3{2.5f, 2.5f, 2.5f}, {0.7f, 0.74f, 0.78f, 1}, false);
    ts.cylinderY(top + Vec3{0, 2.5f, 0}, 0.9f, 0.05f, 14, 8, {0.8f, 0.82f, 0.85f, 1});
    std::string glassFacade =
        mats_.add("facade_glass", {0.55f, 0.68f, 0.82f, 1}, "Standard", "builtin/facade", 0.1f, Color::black(), 0.95f);
    for (J& group : scene_["objects"])
      if (group["id"] == "buildings")
        for (J& c : group["children"])
          if (c["id"] == "bld" + std::to_string(tallest)) c["components"][0]["material"] = glassFacade;

    const Box& hb = city_.buildings[hall];
    float r = std::min(hb.size.x, hb.size.z) * 0.22f;
    Vec3 base{hb.center.x, hb.size.y + 0.6f, hb.center.z};
    Shape& hs = solid(hb.center);
    hs.cylinderY(base, r * 1.08f, r * 1.08f, 0.5f, 16, kStone);
    hs.cylinderY(base + Vec3{0, 0.5f, 0}, r, r, 3.0f, 16, kStone);
    float y = 3.5f;
    for (int k = 0; k < 5; ++k) {
      float a0 = 1.5708f * float(k) / 5, a1 = 1.5708f * float(k + 1) / 5;
      hs.cylinderY(base + Vec3{0, y + r * std::sin(a0), 0}, r * std::cos(a0), r * std::cos(a1),
                   r * (std::sin(a1) - std::sin(a0)), 16, kCopper);
    }
    hs.bar(base + Vec3{0, y + r, 0}, base + Vec3{0, y + r + 4, 0}, {1, 0, 0}, 0.08f, 0.08f, kMetal);

    if (city_.parks.empty()) return;
    Vec3 c = city_.parks.front().center;
    c.y = 0;
    Shape& cs = solid(c);
    cs.box(c + Vec3{-2.2f, 0, -2.2f}, c + Vec3{2.2f, 1.0f, 2.2f}, kStone * 0.85f, false);
    cs.box(c + Vec3{-2, 0, -2}, c + Vec3{2, 20, 2}, kStone, false);
    cs.box(c + Vec3{-2.3f, 15.5f, -2.3f}, c + Vec3{2.3f, 16.0f, 2.3f}, kStone * 0.85f);
    for (const Side& f : {Side{c + Vec3{-2, 0, -2}, {1, 0, 0}, {0, 0, -1}, 4}, Side{c + Vec3{2, 0, -2}, {0, 0, 1}, {1, 0, 0}, 4},
                          Side{c + Vec3{2, 0, 2}, {-1, 0, 0}, {0, 0, 1}, 4}, Side{c + Vec3{-2, 0, 2}, {0, 0, -1}, {-1, 0, 0}, 4}}) {
      f.block(cs, 0.9f, 3.1f, 0, 0.08f, 17.0f, 19.2f, {0.95f, 0.94f, 0.88f, 1});
      f.block(cs, 1.95f, 2.05f, 0.08f, 0.11f, 18.1f, 19.0f, kMetal);
      f.block(cs, 2.0f, 2.7f, 0.08f, 0.11f, 18.05f, 18.15f, kMetal);
    }
    cs.cylinderY(c + Vec3{0, 20, 0}, 3.0f, 0.0f, 6.0f, 4, {0.3f, 0.32f, 0.36f, 1});
    collider(c, Side{c, {0, 0, 1}, {1, 0, 0}, 4}, 4.4f, 20.0f, 4.4f, true);
    // Park trees make room for it.
    for (J& group : scene_["objects"])
      if (group["id"] == "parks") {
        J kept = J::array();
        for (J& o : group["children"]) {
          bool near = false;
          if (o.contains("position") && std::string(o["name"]) == "Tree") {
            float dx = o["position"][0].get<float>() - c.x, dz = o["position"][2].get<float>() - c.z;
            near = std::hypot(dx, dz) < 6.5f;
          }
          if (!near) kept.push_back(std::move(o));
        }
        group["children"] = kept;
      }
  }

  void write() {
    std::string dressing = mats_.add("city/dressing", Color::white(), "Standard", {}, 0, Color::black(), 0.2f);
    std::string lit = mats_.add("city/glow", {0.32f, 0.36f, 0.42f, 1}, "Standard", {}, 0, Color::black(), 0.85f);
    J root = object("streets", "Streets");
    place(root, {});
    auto name = [](std::pair<int, int> k, const char* what) {
      return "models/city/" + std::string(what) + "_" + std::to_string(k.first) + "_" + std::to_string(k.second) + ".obj";
    };
    // One object and model file per piece of town: `file` and `id` name
    // them; `drawDistance` 0 draws them as far as the camera sees; a
    // NightGlow `glow` (when not null) lights them at night.
    auto pieces = [&](const std::map<std::pair<int, int>, Shape>& shapes, const char* file, const std::string& id,
                      const char* objectName, const std::string& comment, const std::string& material,
                      float drawDistance, const J& glow) {
      for (auto& [k, shape] : shapes) {
        if (shape.empty()) continue;
        std::string path = name(k, file);
        files_[path] = shape.obj(comment + ", written by citygen");
        J o = object(id + std::to_string(k.first + 1) + "_" + std::to_string(k.second + 1), objectName);
        place(o, {});
        J r = meshRenderer(path, material, false);
        if (drawDistance > 0) r["drawDistance"] = drawDistance;
        add(o, r);
        if (!glow.is_null()) add(o, glow);
        child(root, o);
      }
    };
    pieces(solid_, "block", "dress", "Dressing", "a square of town", dressing, 0, nullptr);
    pieces(detail_, "detail", "detail", "Detail", "benches, bins and tree pits of a square of town", dressing,
           kDetailDrawDistance, nullptr);
    // What shines at night, one model per four squares.
    J windows = comp("NightGlow");
    windows["day"] = rgba(Color::black());
    windows["night"] = rgba({0.8f, 0.6f, 0.32f, 1});
    pieces(glow_, "glow", "glow", "NightLights", "shop windows and lamps of a square of town", lit, 0, windows);
    J pools = comp("NightGlow");
    pools["day"] = rgba(Color::black());
    pools["night"] = rgba(Color::black());
    pools["hideByDay"] = true;
    pieces(pools_, "pools", "pools", "LampLight", "pools of lamplight of a square of town",
           mats_.add("city/lamp_pool", Color::white(), "Transparent/Unlit"), 0, pools);
    J furniture = object("furniture", "StreetFurniture");
    place(furniture, {});
    int n = 0;
    for (auto& [k, c] : collision_) {
      J o = object("solid" + std::to_string(++n), "Furniture");
      place(o, {});
      J mc = comp("MeshCollider");
      J verts = J::array(), tris = J::array();
      for (Vec3 v : c.vertices) verts.push_back(v3(v));
      for (int32_t t : c.triangles) tris.push_back(t);
      mc["vertices"] = verts;
      mc["triangles"] = tris;
      add(o, mc);
      child(furniture, o);
    }
    child(root, furniture);
    scene_["objects"].push_back(root);
  }

  const City& city_;
  J& scene_;
  Materials& mats_;
  Files& files_;
  Rng rng_;
  std::vector<Vec3> keepClear_;
  struct Collision {
    std::vector<Vec3> vertices;
    std::vector<int32_t> triangles;
  };
  // Street axis (0: along x), the street's line, the side of it, the line of
  // boxes on that side (0: kerbside), and where along it for a box alone (else -1).
  using CollisionGroup = std::tuple<int, int, int, int, int>;
  std::map<CollisionGroup, Collision> collision_;
  std::map<std::pair<int, int>, Shape> solid_, detail_, glow_, pools_;
};

}  // namespace

void dressStreets(const City& city, J& scene, Materials& mats, Files& files) {
  Dresser(city, scene, mats, files).run();
}

}  // namespace citygen
