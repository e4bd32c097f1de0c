// The sun's shadows. At the higher levels the shadow map is drawn every
// frame around the view. Below them the software rasteriser cannot afford
// that fill: the map covers a wider square, holds only casters that never
// moved, and is drawn again only when the view nears its edge or a still
// caster appears, moves or goes. Moving things (cars, people) cast soft
// blobs instead, at every level without a per-frame map.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/SceneObject.h"
#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderGpu.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shaders.h"

namespace engine {

using namespace render;

namespace {

// The kept map spans this much more ground than the view needs (same texel
// size), so it lasts while the view moves a sixth of its side.
constexpr float kKeptReach = 4.0f / 3.0f;
// Above the lowest point of the thing: clears pavements and kerbs that feet
// and wheels sink into by a few centimetres.
constexpr float kBlobLift = 0.09f;
constexpr float kBlobDarkness = 1.0f;  // of a shadow's darkening, in the middle

// The sun's view, `reach` metres either side of `focus` (snapped to whole
// texels so shadows do not shimmer as the view moves), and that centre in
// the sun's frame.
Mat4 sunView(Vec3 sunDir, Vec3 focus, float reach, int size, Vec3& centre) {
  Quat lr = Quat::lookRotation(-sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
  Mat4 lightRot = Mat4::trs({}, lr, Vec3::one());
  Vec3 fl = lightRot.inverse().transformPoint(focus);
  float texel = (2.0f * reach) / float(size);
  fl.x = std::floor(fl.x / texel) * texel;
  fl.y = std::floor(fl.y / texel) * texel;
  centre = fl;
  Vec3 snapped = lightRot.transformPoint(fl);
  Mat4 lightView = Mat4::trs(snapped - (-sunDir) * 300.0f, lr, Vec3::one()).inverse();
  return Mat4::orthographic(reach, 1.0f, 1.0f, 600.0f) * lightView;
}

Vec3 sunFrame(Vec3 sunDir, Vec3 p) {
  Quat lr = Quat::lookRotation(-sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
  return lr.inverse() * p;
}

// Display-space light as the lit shader works it out per vertex.
float toDisplay(float linear, float exposure) {
  return std::sqrt(linear * exposure / (1.0f + 0.12f * linear));
}

float luminance(Vec3 c) {
  return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
}

// The object a moving part's blob belongs to: the highest one up the tree
// with behaviour of its own that stands near the part (a car's body, glass
// and wheels share the car's; a person's limbs the person's), never a
// far-off holder of many things.
Transform* blobOwnerOf(MeshRenderer& r) {
  constexpr float kNear = 4.0f;
  Vec3 at = r.transform().position();
  Transform* owner = &r.transform();
  for (Transform* t = &r.transform(); t; t = t->parent()) {
    if ((t->position() - at).length() > kNear) continue;
    for (const auto& c : t->object().components())
      if (!dynamic_cast<MeshRenderer*>(c.get())) {
        owner = t;
        break;
      }
  }
  return owner;
}

}  // namespace

void Renderer::trackMotion(MeshRenderer& r, const Mat4& world) {
  if (!r.tracked_) {
    r.tracked_ = true;
    r.lastWorld_ = world;
    if (r.castShadows && !r.moving_) ++stillCasters_;
    return;
  }
  if (r.moving_ || std::memcmp(r.lastWorld_.m, world.m, sizeof world.m) == 0) return;
  r.moving_ = true;
  r.blobOwner_ = blobOwnerOf(r);
  if (r.castShadows) ++stillCasters_;
}

void Renderer::chooseShadowView(View& v) {
  const QualityLevel& q = v.q;
  bool sunCasts = v.sunShadows != LightShadows::None;
  v.keepShadows = v.shadows && q.staticShadowCache;
  v.blobs = sunCasts && (!v.shadows || v.keepShadows);
  v.shadowRange = std::max(40.0f, 70.0f * q.drawDistanceScale);
  v.drawShadowMap = false;
  if (!v.shadows) return;
  float range = v.shadowRange;
  Vec3 focus = v.camPos + v.camFwd * (range * 0.45f);
  Vec3 centre;
  if (!v.keepShadows) {
    v.lightViewProj = sunView(v.sunDir, focus, range, q.shadowMapSize, centre);
    v.drawShadowMap = true;
    return;
  }
  Gpu::KeptShadows& k = gpu_->kept;
  int size = int(std::lround(float(q.shadowMapSize) * kKeptReach));
  float reach = range * kKeptReach;
  Vec3 need = sunFrame(v.sunDir, focus);
  float slack = reach - range;
  bool holds = k.valid && k.stillCasters == stillCasters_ && k.size == size && k.reach == reach &&
               dot(k.sunDir, v.sunDir) > 0.999999f && std::fabs(need.x - k.centre.x) <= slack &&
               std::fabs(need.y - k.centre.y) <= slack;
  if (!holds) {
    k.lightViewProj = sunView(v.sunDir, focus, reach, size, k.centre);
    k.valid = true;
    k.stillCasters = stillCasters_;
    k.sunDir = v.sunDir;
    k.size = size;
    k.reach = reach;
    v.drawShadowMap = true;
  }
  v.lightViewProj = k.lightViewProj;
}

void Renderer::shadowPass(View& v) {
  if (!v.drawShadowMap) return;
  Gpu& g = *gpu_;
  const QualityLevel& q = v.q;
  int size = v.keepShadows ? g.kept.size : q.shadowMapSize;
  // Hard shadows compare one texel; soft ones filter 2 x 2 per lookup.
  g.ensureShadowMap(size, v.sunShadows != LightShadows::Hard && q.shadowFilterTaps > 1);
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  glViewport(0, 0, g.shadowSize, g.shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Back faces only: half the work, and no acne on lit faces.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  if (Gpu::DepthProgram* depth = g.depth()) {
    glUseProgram(depth->id);
    glUniformMatrix4fv(depth->viewProj, 1, GL_FALSE, v.lightViewProj.m);
    for (size_t i = 0; i < g.casters.size();) {
      size_t j = i + 1;
      while (j < g.casters.size() && g.casters[j].mesh == g.casters[i].mesh) ++j;
      drawInstances(*g.casters[i].mesh, v.casterBase + i, j - i);
      i = j;
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  bindFrameTarget();
  glViewport(v.vx, v.vy, v.vw, v.vh);
}

Renderer::Gpu::BlobProgram* Renderer::Gpu::blobProgram(bool shadowed) {
  BlobProgram& b = blob[shadowed ? 1 : 0];
  if (b.buildDue()) {
    std::string defs = shadowed ? "#version 330 core\n#define SHADOWS\n" : "#version 330 core\n";
    b.id = gl::buildProgram(defs + gl::kBlobVertex, defs + gl::kFogCurve + gl::kBlobFragment, "blob");
    if (!b.id) return nullptr;
    b.viewProj = glGetUniformLocation(b.id, "uViewProj");
    b.lightViewProj = glGetUniformLocation(b.id, "uLightViewProj");
    b.camPos = glGetUniformLocation(b.id, "uCamPos");
    b.camForward = glGetUniformLocation(b.id, "uCamForward");
    b.fogCurve = glGetUniformLocation(b.id, "uFogCurve");
    glUseProgram(b.id);
    glUniform1i(glGetUniformLocation(b.id, "uShadowMap"), 1);
  }
  if (!b.id) return nullptr;
  if (!blobVao) {
    glGenVertexArrays(1, &blobVao);
    glGenBuffers(1, &blobVbo);
    glBindVertexArray(blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
  }
  return &b;
}

void Renderer::blobPass(View& v) {
  Gpu& g = *gpu_;
  if (!v.blobs || g.blobCasters.empty()) return;
  // How much a shadow darkens ground facing up: the sun's share of its light.
  RenderSettings& rs = *v.rs;
  float amb = luminance(v.ambSky);
  float sun = luminance(v.sunColor) * std::max(v.sunDir.y, 0.0f);
  float darken = 1.0f - toDisplay(amb, rs.exposure) / std::max(toDisplay(amb + sun, rs.exposure), 1e-4f);
  float darkness = std::clamp(darken * v.sunShadowStrength * kBlobDarkness, 0.0f, 1.0f);
  if (darkness < 0.02f) return;
  // Shadows fall away from the sun, further the lower it stands.
  Vec3 away{-v.sunDir.x, 0.0f, -v.sunDir.z};
  float flat = away.length();
  away = flat > 1e-4f ? away * (1.0f / flat) : Vec3{};
  float lean = std::min(flat / std::max(v.sunDir.y, 0.2f), 2.5f);

  std::sort(g.blobCasters.begin(), g.blobCasters.end(), [&](uint32_t a, uint32_t b) {
    return renderers_[a]->blobOwner_ < renderers_[b]->blobOwner_;
  });
  g.blobVertices.clear();
  for (size_t i = 0; i < g.blobCasters.size();) {
    Transform* owner = renderers_[g.blobCasters[i]]->blobOwner_;
    // The owner's footprint: its parts' box corners along its own axes.
    Vec3 o = owner->position();
    Vec3 f = owner->forward();
    f.y = 0;
    f = f.length() > 1e-3f ? f.normalized() : Vec3{0, 0, 1};
    Vec3 rt{f.z, 0, -f.x};
    float a0 = 1e9f, a1 = -1e9f, b0 = 1e9f, b1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (; i < g.blobCasters.size() && renderers_[g.blobCasters[i]]->blobOwner_ == owner; ++i) {
      uint32_t idx = g.blobCasters[i];
      const Mesh& mesh = *renderers_[idx]->mesh;
      Vec3 c = mesh.boundsCenter(), e = mesh.boundsExtents();
      for (int k = 0; k < 8; ++k) {
        Vec3 p{c.x + ((k & 1) ? e.x : -e.x), c.y + ((k & 2) ? e.y : -e.y), c.z + ((k & 4) ? e.z : -e.z)};
        Vec3 w = g.world[idx].transformPoint(p) - o;
        float a = dot(w, rt), b = dot(w, f);
        a0 = std::min(a0, a), a1 = std::max(a1, a);
        b0 = std::min(b0, b), b1 = std::max(b1, b);
        y0 = std::min(y0, w.y), y1 = std::max(y1, w.y);
      }
    }
    float height = y1 - y0;
    if (height < 0.05f) continue;
    Vec3 shift = away * (0.5f * height * lean);
    float pad = 0.12f + 0.05f * height;
    float ha = 0.5f * (a1 - a0) + pad + 0.5f * std::fabs(dot(shift, rt));
    float hb = 0.5f * (b1 - b0) + pad + 0.5f * std::fabs(dot(shift, f));
    Vec3 mid = o + rt * (0.5f * (a0 + a1)) + f * (0.5f * (b0 + b1)) + shift * 0.5f;
    mid.y = o.y + y0 + kBlobLift;
    float dist = (mid - v.camPos).length();
    if (!sphereVisible(v.planes, mid, std::max(ha, hb))) continue;
    float fade = std::clamp((v.shadowRange - dist) / (0.25f * v.shadowRange), 0.0f, 1.0f);
    if (fade <= 0.0f) continue;
    const float corner[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& cr : corner) {
      Vec3 p = mid + rt * (cr[0] * ha) + f * (cr[1] * hb);
      g.blobVertices.insert(g.blobVertices.end(), {p.x, p.y, p.z, cr[0], cr[1], darkness * fade});
    }
  }
  Gpu::BlobProgram* bp = g.blobVertices.empty() ? nullptr : g.blobProgram(v.shadows);
  if (!bp) return;

  glBindVertexArray(g.blobVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.blobVbo);
  size_t bytes = g.blobVertices.size() * sizeof(float);
  if (bytes > g.blobCapacity) {
    g.blobCapacity = std::max(bytes, g.blobCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.blobCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), g.blobVertices.data());
  glUseProgram(bp->id);
  v.current = nullptr;
  glUniformMatrix4fv(bp->viewProj, 1, GL_FALSE, v.viewProj.m);
  glUniformMatrix4fv(bp->lightViewProj, 1, GL_FALSE, v.lightViewProj.m);
  glUniform3f(bp->camPos, v.camPos.x, v.camPos.y, v.camPos.z);
  glUniform3f(bp->camForward, v.camFwd.x, v.camFwd.y, v.camFwd.z);
  Vec4 fog = fogCurve(rs);
  glUniform4f(bp->fogCurve, fog.x, fog.y, fog.z, fog.w);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(g.blobVertices.size() / 6));
  ++stats_.drawCalls;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace engine
