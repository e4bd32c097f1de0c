/*
 * Turns the whole catalogue into file contents, keyed by path, without writing to disk itself.
 * `emitVehicles()` adds the shared beam and materials first, then builds each design near and far
 * and stores the shapes under the paths from `partFiles()`. Numbers in the materials pass through
 * `round3()`, and the ordered JSON type keeps keys as inserted, so unchanged input gives unchanged
 * text.
 */
#include "app/vehiclegen/Files.h"

#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/vehiclegen/Body.h"

namespace vehiclegen {

namespace {

using J = nlohmann::ordered_json;

double r3(float v) { return round3(v); }
J rgb(Color c) { return J::array({r3(c.r), r3(c.g), r3(c.b)}); }
J rgba(Color c) { return J::array({r3(c.r), r3(c.g), r3(c.b), r3(c.a)}); }

std::string material(Color color, float gloss, Color emission = Color::black()) {
  J m;
  m["shader"] = "Standard";
  m["color"] = rgba(color);
  // Black means no glow, and the key is then left out altogether.
  if (!(emission == Color::black())) m["emission"] = rgb(emission);
  m["glossiness"] = r3(gloss);
  return m.dump(2) + "\n";
}

}  // namespace

double round3(float v) {
  // Works in double so that the JSON shows short decimals: 0.1f becomes 0.1, not 0.10000000149.
  double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
  // -0.0004 rounds to -0.0, which equals 0.0 and so comes back as plain zero.
  return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

std::string paintMaterial(const BodyDesign& design) { return "materials/vehicles/" + design.name + "_paint.json"; }
std::string signMaterial(const BodyDesign& design) { return "materials/vehicles/" + design.name + "_sign.json"; }

// On the road from the bumper (z = 0) forward: brightest a few metres ahead,
// fading out sideways and at 11 m, by vertex alpha.
Shape headlightBeam() {
  struct Row {
    float z, halfWidth, alpha;
  };
  const Row rows[] = {{0, 0.8f, 0.08f}, {3, 1.6f, 0.34f}, {7, 2.4f, 0.2f}, {11, 3.0f, 0}};
  constexpr Color kWarm{1.0f, 0.95f, 0.82f, 1};
  Shape s;
  const Vec3 below{0, -1, 5};
  // Four rows bound three bands, each split at the middle line, which makes twelve triangles.
  for (size_t i = 0; i + 1 < std::size(rows); ++i) {
    const Row &a = rows[i], &b = rows[i + 1];
    Color ca = kWarm, cb = kWarm, edge = kWarm;
    // The outer edge is fully clear in each row, so the light fades from the middle line to both
    // sides.
    ca.a = a.alpha, cb.a = b.alpha, edge.a = 0;
    for (float side : {-1.0f, 1.0f}) {
      Vec3 a0{0, 0, a.z}, a1{side * a.halfWidth, 0, a.z}, b0{0, 0, b.z}, b1{side * b.halfWidth, 0, b.z};
      s.triangle(a0, a1, b1, ca, edge, edge, below);
      s.triangle(a0, b1, b0, ca, edge, cb, below);
    }
  }
  return s;
}

Files emitVehicles() {
  Files files;
  files[kBeamModel] = headlightBeam().obj("headlight beam on the road, written by vehiclegen");
  files[kBeamMaterial] = J{{"shader", "Transparent/Unlit"}, {"color", rgba(Color::white())}}.dump(2) + "\n";
  files[kGlassMaterial] = material({0.13f, 0.16f, 0.2f, 1}, 0.95f);
  files[kTrimMaterial] = material(Color::white(), 0.35f);
  files[kHeadlightMaterial] = material({0.95f, 0.95f, 0.9f, 1}, 0.9f, {0.25f, 0.25f, 0.22f, 1});
  files[kTaillightMaterial] = material({0.6f, 0.04f, 0.04f, 1}, 0.8f, {0.3f, 0.0f, 0.0f, 1});
  for (const BodyDesign& design : catalogue()) {
    Model m = buildModel(design), far = buildModel(design, Detail::Far);
    PartFiles p = partFiles(design);
    std::string what = design.name + ", written by vehiclegen";
    // Holds references only, so `p`, `m` and `far` must outlive the loop below.
    const std::pair<const std::string&, const Shape&> parts[] = {
        {p.body, m.body},       {p.glass, m.glass},         {p.trim, m.trim}, {p.headlights, m.headlights},
        {p.taillights, m.taillights}, {p.sign, m.sign}, {p.wheel, m.wheel},
        {p.farBody, far.body},  {p.farGlass, far.glass},    {p.farTrim, far.trim}, {p.farWheel, far.wheel}};
    for (const auto& [path, shape] : parts)
      if (!path.empty()) files[path] = shape.obj(what);
    if (design.roofSign) files[signMaterial(design)] = material(design.sign, 0.6f, design.sign * 0.8f);
    files[paintMaterial(design)] = material(design.paint, 0.75f);
  }
  return files;
}

}  // namespace vehiclegen
