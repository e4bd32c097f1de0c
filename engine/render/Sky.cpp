// The sky where nothing was drawn. Below the horizon it fades into its
// ground colour, and further down (where the view mostly looks at streets)
// it is that colour alone: there the view is cleared to it, and the sky's
// pass covers only the columns' stretches where it is more. The software
// rasteriser pays for every pixel a draw covers, even one that fails the
// depth test.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderGpu.h"
#include "engine/render/RenderSettings.h"

namespace engine {

using namespace render;

namespace {

// The sine of the elevation below which the sky program gives its ground
// colour alone (its clamp(-h * 4.0, 0, 1)).
constexpr float kGroundBelow = -0.25f;
// Rows tried down each column; a span reaches a row past the last one in it.
constexpr int kRows = 64;
// Less than this, added to a colour, rounds to the same display value.
constexpr float kUnseen = 0.5f / 255.0f;

float smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The cosine of the smallest angle between `dir` and any direction of the
// plain ground part of the sky.
float nearestGroundCosine(Vec3 dir) {
  float gap = std::asin(std::clamp(dir.y, -1.0f, 1.0f)) - std::asin(kGroundBelow);
  return std::cos(std::clamp(gap, 0.0f, kPi));
}

}  // namespace

void Renderer::skySpans(Vec3 r, Vec3 u, Vec3 f, Vec2 spans[kSkyColumns]) {
  auto shows = [&](float x, float y) {
    Vec3 d = r * x + u * y + f;
    return d.y > kGroundBelow * d.length();
  };
  const float step = 2.0f / kRows;
  for (int c = 0; c < kSkyColumns; ++c) {
    // Both sides of the column and its middle.
    float lo = 2.0f, hi = -2.0f;
    for (int k = 0; k < 3; ++k) {
      float x = -1.0f + 2.0f * (float(c) + 0.5f * float(k)) / kSkyColumns;
      for (int j = 0; j <= kRows; ++j) {
        float y = -1.0f + float(j) * step;
        if (!shows(x, y)) continue;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
    }
    spans[c] = lo > hi ? Vec2{0, 0} : Vec2{std::max(-1.0f, lo - step), std::min(1.0f, hi + step)};
  }
}

bool Renderer::chooseSkySpans(View& v) {
  Camera& cam = v.cam;
  RenderSettings& rs = *v.rs;
  const Transform& ct = cam.transform();
  float ty = cam.orthographic ? 0.0f : std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
  v.skyRight = ct.right() * (ty * v.aspect);
  v.skyUp = ct.up() * ty;
  v.skyForward = ct.forward();
  // With the moon up, the directional light is its light: no second disc.
  v.moon = std::clamp(rs.moonIntensity, 0.0f, 1.0f);
  v.skySun = Vec3{v.sunRgb.r, v.sunRgb.g, v.sunRgb.b} * (std::min(1.0f, v.sunIntensity) * (1.0f - v.moon));
  for (Vec2& s : v.skySpans) s = {-1, 1};

  // The sun's disc and glow and the moon's halo, as the sky program adds
  // them, where they come nearest the ground part.
  float sd = nearestGroundCosine(v.sunDir);
  float s8 = std::pow(std::max(sd, 0.0f), 8.0f);
  float sunGlow = smoothstep(1.0f - rs.sunSize * 0.02f, 1.0f - rs.sunSize * 0.015f, sd) +
                  std::pow(s8, 8.0f) * 0.35f + s8 * 0.12f;
  float brightest = std::max({v.skySun.x, v.skySun.y, v.skySun.z});
  v.moonDir = -(Quat::euler(rs.moonRotation) * Vec3::forward());
  bool moonReaches = v.moon > 0.0f && nearestGroundCosine(v.moonDir) > 0.975f;
  if (sunGlow * brightest >= kUnseen || moonReaches) return false;

  skySpans(v.skyRight, v.skyUp, v.skyForward, v.skySpans);
  for (const Vec2& s : v.skySpans)
    if (s.x > -1.0f || s.y < 1.0f) return true;
  return false;
}

void Renderer::skyPass(View& v) {
  Camera& cam = v.cam;
  if (cam.clearFlags != CameraClearFlags::Skybox) return;
  RenderSettings* rs = v.rs;
  Gpu::SkyProgram* p = gpu_->skyProgram(v.moon > 0.0f || rs->starIntensity > 0.0f);
  if (!p) return;
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(p->id);
  Vec3 r = v.skyRight, u = v.skyUp, f = v.skyForward;
  float basis[9] = {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z};
  glUniformMatrix3fv(p->basis, 1, GL_FALSE, basis);
  glUniform2fv(p->spans, kSkyColumns, &v.skySpans[0].x);
  glUniform3f(p->top, rs->skyTopColor.r, rs->skyTopColor.g, rs->skyTopColor.b);
  glUniform3f(p->horizon, rs->skyHorizonColor.r, rs->skyHorizonColor.g, rs->skyHorizonColor.b);
  glUniform3f(p->ground, rs->skyGroundColor.r, rs->skyGroundColor.g, rs->skyGroundColor.b);
  glUniform3f(p->sunDir, v.sunDir.x, v.sunDir.y, v.sunDir.z);
  glUniform3f(p->sunColor, v.skySun.x, v.skySun.y, v.skySun.z);
  glUniform1f(p->sunSize, rs->sunSize);
  glUniform1f(p->stars, rs->starIntensity);
  glUniform3f(p->moonDir, v.moonDir.x, v.moonDir.y, v.moonDir.z);
  glUniform1f(p->moon, v.moon);
  glBindVertexArray(gpu_->emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 6 * kSkyColumns);
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  v.current = nullptr;
}

}  // namespace engine
