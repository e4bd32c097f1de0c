#include "app/citygen/Sky.h"

#include <algorithm>
#include <cmath>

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
    s.cylinderY(base + Vec3{0, radius * 0.55f * std::sin(a0), 0}, radius * std::cos(a0), radius * std::cos(a1),
                radius * 0.55f * (std::sin(a1) - std::sin(a0)), 7, {shade, shade, shade * 1.02f, 1});
  }
}

}  // namespace

void addSkyAndShore(J& scene, Materials& mats, Files& files) {
  Rng rng(4242);
  gen::Shape clouds;
  const float edge = (kGrid - 1) * kSpacing;
  for (int c = 0; c < 26; ++c) {
    Vec3 at{rng.uniform(-180, edge + 180), rng.uniform(85, 120), rng.uniform(-160, edge + 180)};
    float size = rng.uniform(9, 18);
    int puffs = rng.range(3, 6);
    for (int p = 0; p < puffs; ++p)
      puff(clouds, at + Vec3{rng.uniform(-1.6f, 1.6f) * size, rng.uniform(-0.1f, 0.25f) * size, rng.uniform(-0.7f, 0.7f) * size},
           size * rng.uniform(0.55f, 1.0f));
  }
  files["models/city/clouds.obj"] = clouds.obj("clouds over the town, written by citygen");
  J sky = object("clouds", "Clouds");
  place(sky, {});
  add(sky, meshRenderer("models/city/clouds.obj",
                        mats.add("city/cloud", Color::white(), "Standard", {}, 0, Color::black(), 0.1f), false));
  // Bright by day, dim grey shapes at night.
  J glow = comp("NightGlow");
  glow["day"] = rgba({0.45f, 0.45f, 0.47f, 1});
  glow["night"] = rgba({0.02f, 0.02f, 0.04f, 1});
  add(sky, glow);
  scene["objects"].push_back(sky);

  // Foam along the foot of the quay.
  J foam = visualBox("shoreFoam", "ShoreFoam", {edge / 2, kWaterTop + 0.03f, kQuayZ - 1.0f}, {edge + 80, 0.02f, 1.5f},
                     mats.add("foam", {1.0f, 1.0f, 1.0f, 0.8f}, "Transparent/Diffuse", "builtin/noise", 0.6f),
                     {}, "builtin/box", false);
  J scroll = comp("TextureScroll");
  scroll["speed"] = J::array({0.05, 0.0});
  add(foam, scroll);
  scene["objects"].push_back(foam);
}

}  // namespace citygen
