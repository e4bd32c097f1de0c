#include "app/citygen/Sky.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/gen/Shape.h"

namespace citygen {

using engine::Color;
using engine::Vec3;

namespace {

// A puff: a flat-bottomed dome, flattened, grey underneath.
void puff(gen::Shape& s, Vec3 base, float radius) {
  constexpr int kRings = 2;
  for (int k = 0; k < kRings; ++k) {
    float a0 = 1.5708f * float(k) / kRings, a1 = 1.5708f * float(k + 1) / kRings;
    float shade = 0.86f + 0.14f * float(k) / float(kRings - 1);
    // A lower ring's top lies under the ring above.
    s.cylinderY(base + Vec3{0, radius * 0.55f * std::sin(a0), 0}, radius * std::cos(a0), radius * std::cos(a1),
                radius * 0.55f * (std::sin(a1) - std::sin(a0)), 7, {shade, shade, shade * 1.02f, 1}, k + 1 == kRings);
  }
}

// Cells about 13 m square at the harbour's size, finer rows near the quay
// (its +z side), where the view looks down at the water most steeply. The
// water shader reads vertex alpha as foam: a band along the quay.
gen::Shape waterSurface() {
  constexpr int kColumns = 48;
  struct Row {
    float z, foam;
  };
  const Row rows[] = {{0.5f, 1.0f}, {0.49f, 0.7f}, {0.475f, 0.25f}, {0.455f, 0}, {0.42f, 0}, {0.36f, 0},
                      {0.27f, 0},   {0.16f, 0},    {0.02f, 0},     {-0.14f, 0}, {-0.32f, 0}, {-0.5f, 0}};
  gen::Shape s;
  for (int i = 0; i < kColumns; ++i) {
    float x0 = -0.5f + float(i) / kColumns, x1 = -0.5f + float(i + 1) / kColumns;
    for (size_t j = 0; j + 1 < std::size(rows); ++j) {
      const Row &a = rows[j], &b = rows[j + 1];
      Color ca{1, 1, 1, 1 - a.foam}, cb{1, 1, 1, 1 - b.foam};
      s.triangle({x0, 0.5f, a.z}, {x1, 0.5f, a.z}, {x1, 0.5f, b.z}, ca, ca, cb, {0, 0, 0});
      s.triangle({x0, 0.5f, a.z}, {x1, 0.5f, b.z}, {x0, 0.5f, b.z}, ca, cb, cb, {0, 0, 0});
    }
  }
  return s;
}

}  // namespace

void addSkyAndShore(J& scene, Materials& mats, Files& files) {
  files[kWaterSurfaceModel] = waterSurface().obj("the harbour's water surface, written by citygen");
  // Clouds go into a few pieces by where they float, so the renderer skips
  // the pieces out of view instead of every cloud's triangles each frame.
  constexpr int kCloudCells = 4;
  constexpr float kCloudLo = -180;
  const float edge = (kGrid - 1) * kSpacing, cell = (edge + 180 - kCloudLo) / kCloudCells;
  gen::Shape clouds[kCloudCells][kCloudCells];
  Rng rng(4242);
  for (int c = 0; c < 26; ++c) {
    Vec3 at{rng.uniform(kCloudLo, edge + 180), rng.uniform(85, 120), rng.uniform(-160, edge + 180)};
    auto cellOf = [&](float v) { return std::clamp(int((v - kCloudLo) / cell), 0, kCloudCells - 1); };
    gen::Shape& piece = clouds[cellOf(at.x)][cellOf(at.z)];
    float size = rng.uniform(9, 18);
    int puffs = rng.range(3, 6);
    for (int p = 0; p < puffs; ++p)
      puff(piece, at + Vec3{rng.uniform(-1.6f, 1.6f) * size, rng.uniform(-0.1f, 0.25f) * size, rng.uniform(-0.7f, 0.7f) * size},
           size * rng.uniform(0.55f, 1.0f));
  }
  const std::string material = mats.add("city/cloud", Color::white(), "Standard", {}, 0, Color::black(), 0.1f);
  for (int i = 0; i < kCloudCells; ++i)
    for (int j = 0; j < kCloudCells; ++j) {
      if (clouds[i][j].empty()) continue;
      std::string suffix = std::to_string(i) + "_" + std::to_string(j);
      std::string model = "models/city/clouds_" + suffix + ".obj";
      files[model] = clouds[i][j].obj("clouds over a part of the town, written by citygen");
      J sky = object("clouds" + suffix, "Clouds");
      place(sky, {});
      J renderer = meshRenderer(model, material, false);
      // Nothing stands high enough to shade them: their shadow lookups would
      // only ever read the lit border.
      renderer["receiveShadows"] = false;
      // High up, they show at the edges of the view out to its far plane.
      renderer["cullByFarPlane"] = true;
      add(sky, renderer);
      // Bright by day, dim grey shapes at night.
      J glow = comp("NightGlow");
      glow["day"] = rgba({0.45f, 0.45f, 0.47f, 1});
      glow["night"] = rgba({0.02f, 0.02f, 0.04f, 1});
      add(sky, glow);
      scene["objects"].push_back(sky);
    }
}

}  // namespace citygen
