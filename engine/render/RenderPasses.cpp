// One camera's frame, pass by pass: the view is set up (viewport, matrices,
// sun, lights), the cull pass sorts what is seen into draw lists, then the
// shadow, opaque, sky and transparent passes draw them.
#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderGpu.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace engine {

using namespace render;

namespace {

bool byBatch(const DrawItem& a, const DrawItem& b) {
  if (a.material != b.material) return a.material < b.material;
  if (a.mesh != b.mesh) return a.mesh < b.mesh;
  return a.distance < b.distance;
}

// Lit windows: the glow added where the texture's alpha marks glass.
Vec3 windowGlowColor(const RenderSettings& rs) {
  return Vec3{1.0f, 0.78f, 0.45f} * rs.windowGlow;
}

// Far enough that its texture reads as its average colour, so it is drawn
// in that colour without a texel fetch per pixel (the software rasteriser's
// dearest step, whatever the filter): the fog leaves under a 32nd of the
// surface, or a pixel spans a quarter of the texture's repeat at its
// nearest point, where the mip level sampled averages whole quarters (a
// facade's window with its wall, a pavement's slab). Only world-mapped
// textures say how many repeats a metre holds. On a plate lying `plateDrop`
// below or above the eye a pixel stretches along the view by the nearest
// distance over that drop, as the sampled mip level does.
bool readsAsAverage(const Material& m, Vec4 fog, float pixelScale, float nearest, float nearestDepth,
                    float plateDrop) {
  if (fogLeft(fog, std::max(nearestDepth, 0.0f)) < 1.0f / 32.0f) return true;
  Vec2 scale = m.textureScale("_MainTex");
  float repeats = m.getFloat("_WorldUV", 0.0f) * std::max(std::fabs(scale.x), std::fabs(scale.y));
  if (repeats <= 0.0f || nearest <= 0.0f) return false;
  float footprint = nearest / pixelScale;
  if (plateDrop > 0.0f) footprint *= std::max(1.0f, nearest / plateDrop);
  return footprint * repeats >= 0.25f;
}

}  // namespace

Vec4 render::fogCurve(const RenderSettings& rs) {
  constexpr float kLog2e = 1.44269504f;
  switch (rs.fogMode) {
    case FogMode::Linear: {
      float span = std::max(rs.fogEndDistance - rs.fogStartDistance, 1e-3f);
      return {-1.0f / span, rs.fogEndDistance / span, 0, 0};
    }
    case FogMode::Exponential:
      return {0, 1, -rs.fogDensity * kLog2e, 0};
    case FogMode::ExponentialSquared:
      return {0, 1, 0, -rs.fogDensity * rs.fogDensity * kLog2e};
    case FogMode::Off:
      break;
  }
  return {0, 1, 0, 0};
}

void Renderer::drawCamera(Camera& cam) {
  View v{cam, Window::get().quality()};
  setUpView(v);
  placeRenderers();
  chooseShadowView(v);
  cullPass(v);
  shadowPass(v);
  opaquePass(v);
  blobPass(v);
  skyPass(v);
  transparentPass(v);
  glBindVertexArray(0);
}

void Renderer::setUpView(View& v) {
  Gpu& g = *gpu_;
  Camera& cam = v.cam;
  const QualityLevel& q = v.q;
  RenderSettings* rs = settings();
  if (!rs) {
    // The day look when the scene has none.
    if (!g.fallback) g.fallback = std::make_unique<RenderSettings>();
    rs = g.fallback.get();
  }
  v.rs = rs;

  v.vx = int(cam.rect.x * float(viewW_)), v.vy = int(cam.rect.y * float(viewH_));
  v.vw = std::max(1, int(cam.rect.z * float(viewW_)));
  v.vh = std::max(1, int(cam.rect.w * float(viewH_)));
  glViewport(v.vx, v.vy, v.vw, v.vh);

  v.farCull = cam.farClipPlane * q.drawDistanceScale;
  Mat4 view = cam.viewMatrix();
  v.aspect = cam.aspect();
  Mat4 proj = cam.orthographic
                  ? Mat4::orthographic(cam.orthographicSize, v.aspect, cam.nearClipPlane, v.farCull)
                  : Mat4::perspective(cam.fieldOfView, v.aspect, cam.nearClipPlane, v.farCull);
  v.viewProj = proj * view;
  frustumPlanes(v.viewProj, v.planes);
  v.camPos = cam.transform().position();
  v.camFwd = cam.transform().forward();

  // The sun: brightest enabled directional light.
  Light* sun = nullptr;
  for (Light* l : lights_)
    if (l->type == LightType::Directional && (!sun || l->intensity > sun->intensity)) sun = l;
  // Without one, the look's own sun (soft shadows) lights the scene.
  v.sunDir =
      sun ? -sun->transform().forward() : -(Quat::euler(rs->fallbackSunRotation) * Vec3::forward());
  v.sunRgb = sun ? sun->color : rs->fallbackSunColor;
  v.sunIntensity = sun ? sun->intensity : rs->fallbackSunIntensity;
  v.sunColor = toLinear(v.sunRgb, v.sunIntensity);
  v.sunShadows = sun ? sun->shadows : LightShadows::Soft;
  v.sunShadowStrength = sun ? sun->shadowStrength : 0.9f;
  v.shadows = v.sunShadows != LightShadows::None && q.shadows && q.shadowMapSize > 0;

  // Point lights nearest the camera that can touch the view.
  g.points.clear();
  for (Light* l : lights_) {
    if (l->type == LightType::Directional || l->intensity <= 0) continue;
    Vec3 p = l->transform().position();
    if (!sphereVisible(v.planes, p, l->range)) continue;
    g.points.push_back(l);
  }
  Vec3 camPos = v.camPos;
  std::sort(g.points.begin(), g.points.end(), [&](Light* a, Light* b) {
    return (a->transform().position() - camPos).lengthSquared() <
           (b->transform().position() - camPos).lengthSquared();
  });
  v.pointCount = std::min(int(g.points.size()), std::min(kMaxPointLights, q.maxPointLights));
  stats_.pointLights = v.pointCount;
  for (int i = 0; i < v.pointCount; ++i) {
    Light* l = g.points[size_t(i)];
    Vec3 p = l->transform().position();
    Vec3 c = toLinear(l->color, l->intensity);
    float* pos = v.pointPos + i * 4;
    float* col = v.pointCol + i * 3;
    float* spot = v.pointSpot + i * 4;
    pos[0] = p.x, pos[1] = p.y, pos[2] = p.z;
    pos[3] = std::max(0.01f, l->range);
    col[0] = c.x, col[1] = c.y, col[2] = c.z;
    Vec3 f = l->transform().forward();
    spot[0] = f.x, spot[1] = f.y, spot[2] = f.z;
    spot[3] = l->type == LightType::Spot
                  ? std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad)
                  : -2.0f;
  }

  v.ambSky = toLinear(rs->ambientSkyColor, rs->ambientIntensity);
  v.ambGround = toLinear(rs->ambientGroundColor, rs->ambientIntensity);

  glEnable(GL_SCISSOR_TEST);
  glScissor(v.vx, v.vy, v.vw, v.vh);
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
      // What the sky leaves plain is cleared to that colour: far cheaper
      // than its pass over those pixels.
      if (chooseSkySpans(v)) {
        glClearColor(rs->skyGroundColor.r, rs->skyGroundColor.g, rs->skyGroundColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      } else {
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      break;
    case CameraClearFlags::SolidColor:
      glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  glDisable(GL_SCISSOR_TEST);
}

// World poses, once per renderer, and what moved since the last frame.
void Renderer::placeRenderers() {
  Gpu& g = *gpu_;
  g.world.resize(renderers_.size());
  for (size_t i = 0; i < renderers_.size(); ++i) {
    MeshRenderer* r = renderers_[i];
    if (!r->mesh) continue;
    g.world[i] = r->transform().localToWorldMatrix();
    trackMotion(*r, g.world[i]);
  }
}

void Renderer::cullPass(View& v) {
  Gpu& g = *gpu_;
  Camera& cam = v.cam;
  // Pixels per world unit at distance 1.
  float pixelScale = float(v.vh) * 0.5f / std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);

  size_t n = renderers_.size();
  g.sphere.resize(n);
  g.opaque.clear();
  g.transparent.clear();
  g.casters.clear();
  g.blobCasters.clear();
  // The shadow map's sides: beyond them every lookup reads the lit border,
  // so what lies wholly outside is drawn by the variant without shadows. A
  // metre of slack covers the filter's texels and the normal offset.
  Plane lp[6];
  if (v.shadows) frustumPlanes(v.lightViewProj, lp);
  const Vec4 fog = fogCurve(*v.rs);
  auto inShadowReach = [&](Vec3 c, float radius) {
    for (int k = 0; k < 4; ++k)
      if (lp[k].distance(c) < -(radius + 1.0f)) return false;
    return true;
  };
  for (size_t i = 0; i < n; ++i) {
    MeshRenderer* r = renderers_[i];
    if (!r->mesh) continue;
    const Mat4& m = g.world[i];
    Vec3 c = m.transformPoint(r->mesh->boundsCenter());
    Vec3 e = r->mesh->boundsExtents();
    Vec3 sx{m.m[0], m.m[1], m.m[2]}, sy{m.m[4], m.m[5], m.m[6]}, sz{m.m[8], m.m[9], m.m[10]};
    float radius = (sx * e.x).length() + (sy * e.y).length() + (sz * e.z).length();
    radius = std::min(radius, e.length() * std::max({sx.length(), sy.length(), sz.length()}));
    g.sphere[i] = {c.x, c.y, c.z, radius};
    if (!(cam.cullingMask & (1 << r->object().layer()))) continue;
    Material* mat = r->sharedMaterial ? r->sharedMaterial.get() : Material::defaultMaterial().get();
    float dist = dot(c - v.camPos, v.camFwd);
    float range = (c - v.camPos).length();
    // Smaller than a couple of pixels: skipped (cheap detail culling; the
    // software rasteriser shades vertices on one thread).
    bool bigEnough = cam.orthographic || radius * pixelScale > 1.5f * std::max(range, 1e-3f);
    bool far = r->drawDistance > 0 && range - radius >= r->drawDistance * v.q.drawDistanceScale;
    Mesh* mesh = far ? r->farMesh.get() : r->mesh.get();
    bool inReach = r->cullByFarPlane || range - radius < v.farCull;
    bool visible = bigEnough && mesh && inReach && sphereVisible(v.planes, c, radius);
    // Flat plates lying about (ground, roads, pavements) would only add a
    // sliver of shadow and cost a whole shadow map fill.
    // A kept map holds only what never moved; moving things cast blobs.
    float height = std::fabs(sx.y * e.x) + std::fabs(sy.y * e.y) + std::fabs(sz.y * e.z);
    bool solid = height > 0.02f * radius;
    if (r->castShadows) {
      bool inMap = !v.keepShadows || !r->moving_;
      if (solid && inMap && v.drawShadowMap) g.casters.push_back({mat, mesh ? mesh : r->mesh.get(), uint32_t(i), 0, 0});
      if (solid && r->moving_ && v.blobs && range < v.shadowRange + radius) g.blobCasters.push_back(uint32_t(i));
    }
    if (!visible) {
      ++stats_.culled;
      continue;
    }
    ++stats_.visible;
    bool shadowed = v.shadows && r->receiveShadows && inShadowReach(c, radius);
    if (mat->transparent()) {
      g.transparent.push_back({mat, mesh, uint32_t(i), dist, 0, shadowed});
      continue;
    }
    bool plain = mat->mainTexture && !cam.orthographic &&
                 readsAsAverage(*mat, fog, pixelScale, range - radius, dist - radius,
                                solid ? 0.0f : std::fabs(v.camPos.y - c.y));
    g.opaque.push_back({mat, mesh, uint32_t(i), dist, 0, shadowed, plain});
  }
  // Opaque surfaces go near to far so the depth test rejects hidden pixels
  // before they are shaded (the software rasteriser is fill-bound): by
  // distance band, then batched by material and mesh within a band. Huge
  // ground pieces hide little and go last.
  auto band = [&](const DrawItem& d) {
    if (g.sphere[d.index].w > 60.0f) return 1000;
    return int(std::log2(std::max(d.distance, 4.0f)) * 3.0f);
  };
  for (DrawItem& d : g.opaque) d.band = band(d);
  std::sort(g.opaque.begin(), g.opaque.end(), [&](const DrawItem& a, const DrawItem& b) {
    if (a.band != b.band) return a.band < b.band;
    if (a.shadowed != b.shadowed) return a.shadowed;
    if (a.plain != b.plain) return a.plain;
    return byBatch(a, b);
  });
  std::sort(g.transparent.begin(), g.transparent.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

  // Shadow casters the sun's view holds.
  if (v.drawShadowMap) {
    size_t keep = 0;
    for (const DrawItem& d : g.casters) {
      const Vec4& s = g.sphere[d.index];
      if (sphereVisible(lp, {s.x, s.y, s.z}, s.w)) g.casters[keep++] = d;
    }
    g.casters.resize(keep);
    std::sort(g.casters.begin(), g.casters.end(), byBatch);
    stats_.shadowCasters = int(keep);
  } else {
    g.casters.clear();
  }

  // Instance matrices: opaque, then shadow casters, then transparent.
  g.instances.clear();
  auto push = [&](const DrawItem& d) {
    const float* m = g.world[d.index].m;
    g.instances.insert(g.instances.end(), m, m + 16);
  };
  for (const DrawItem& d : g.opaque) push(d);
  v.casterBase = g.opaque.size();
  for (const DrawItem& d : g.casters) push(d);
  v.transBase = v.casterBase + g.casters.size();
  for (const DrawItem& d : g.transparent) push(d);
  g.uploadInstances();
}

void Renderer::drawInstances(Mesh& mesh, size_t firstInstance, size_t count) {
  glBindVertexArray(mesh.glVertexArray());
  gpu_->bindInstances(firstInstance);
  glDrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh.indexCount()), mesh.glIndexType(), nullptr,
                          GLsizei(count));
  ++stats_.drawCalls;
  stats_.triangles += int(mesh.indexCount() / 3 * count);
  gpu_->paceSubmission(mesh.indexCount() / 3 * count);
}

LitProgram* Renderer::View::useVariant(Gpu& g, int variant) {
  LitProgram& p = g.program(variant);
  if (!p.id) return nullptr;
  if (&p == current) return current;
  current = &p;
  glUseProgram(p.id);
  glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, lightViewProj.m);
  glUniform3f(p.sunDir, sunDir.x, sunDir.y, sunDir.z);
  glUniform3f(p.sunColor, sunColor.x, sunColor.y, sunColor.z);

  glUniform1f(p.shadowStrength, sunShadowStrength);
  glUniform1f(p.shadowTexel, g.shadowSize > 0 ? 1.0f / float(g.shadowSize) : 0.0f);
  glUniform3f(p.ambientSky, ambSky.x, ambSky.y, ambSky.z);
  glUniform3f(p.ambientGround, ambGround.x, ambGround.y, ambGround.z);
  glUniform1i(p.pointCount, pointCount);
  if (pointCount) {
    glUniform4fv(p.pointPosRange, pointCount, pointPos);
    glUniform3fv(p.pointColor, pointCount, pointCol);
    glUniform4fv(p.pointSpot, pointCount, pointSpot);
  }
  glUniform3f(p.camPos, camPos.x, camPos.y, camPos.z);
  glUniform3f(p.camForward, camFwd.x, camFwd.y, camFwd.z);
  glUniform3f(p.fogColor, rs->fogColor.r, rs->fogColor.g, rs->fogColor.b);
  Vec4 fog = fogCurve(*rs);
  glUniform4f(p.fogCurve, fog.x, fog.y, fog.z, fog.w);
  Vec3 glow = windowGlowColor(*rs);
  glUniform3f(p.windowGlow, glow.x, glow.y, glow.z);
  glUniform1f(p.exposure, rs->exposure);
  if (p.time >= 0) {
    // The waves' speeds are whole multiples of a quarter radian a second,
    // so their clock can wrap every 8 pi seconds without a jump.
    glUniform1f(p.time, float(std::fmod(Time::timeAsDouble(), 8.0 * double(kPi))));
    glUniform3f(p.skyTop, rs->skyTopColor.r, rs->skyTopColor.g, rs->skyTopColor.b);
    glUniform3f(p.skyHorizon, rs->skyHorizonColor.r, rs->skyHorizonColor.g, rs->skyHorizonColor.b);
  }
  return current;
}

int Renderer::View::shadowVariant(bool shadowed) const {
  if (!shadowed) return 0;
  bool soft = sunShadows != LightShadows::Hard && q.shadowFilterTaps > 4;
  return kVarShadows | (soft ? int(kVarSoftShadows) : 0);
}

int Renderer::View::variantOf(const Material& m, bool shadowed, bool plain) const {
  const std::string& s = m.shader;
  // Untextured materials, and textured ones drawn plain, skip the texture
  // fetch entirely.
  int v = m.mainTexture && !plain ? int(kVarTextured) : 0;
  if (s.rfind("Unlit/", 0) == 0 || s == "Transparent/Unlit") return v | kVarUnlit;
  // Water reflects the sky per vertex at every level; per pixel (waves,
  // glints) where surfaces are lit per pixel.
  if (s == "Transparent/Water") {
    v |= kVarWater;
    if (!q.perPixelLighting) return v;
    return v | kVarSpecular | shadowVariant(shadowed);
  }
  // The cheap diffuse shader, and everything at the two lowest levels,
  // is lit per vertex: no specular, no shadows.
  if (pointCount > 0) v |= kVarPoints;
  if (s == "Mobile/Diffuse" || s == "Legacy Shaders/Diffuse" || !q.perPixelLighting) return v;
  v |= shadowVariant(shadowed);
  // Highlights only where they show: glossy paint, glass, water.
  if ((s == "Standard" || s == "Transparent/Diffuse") && m.getFloat("_Glossiness", 0.3f) >= 0.35f)
    v |= kVarSpecular;
  return v;
}

// Binds the material's program (with the view's uniforms) and its own
// uniforms; false when that program failed to build.
bool Renderer::useMaterial(View& v, Material& m, bool shadowed, bool plain) {
  LitProgram* p = v.useVariant(*gpu_, v.variantOf(m, shadowed, plain));
  if (!p) return false;
  Texture* tex = m.mainTexture ? m.mainTexture.get() : Texture::white().get();
  glBindTexture(GL_TEXTURE_2D, tex->glTexture());
  Vec2 off = m.textureOffset("_MainTex"), sc = m.textureScale("_MainTex");
  glUniform4f(p->uvST, sc.x, sc.y, off.x, off.y);
  glUniform1f(p->worldUV, m.getFloat("_WorldUV", 0.0f));
  // Drawn plain, the texture's average folds into the colour and its glass
  // (alpha below one) into the window glow's share of the emission: the
  // same sums the textured shader makes, over the whole picture.
  Color avg = plain ? tex->averageColor() : Color::white();
  glUniform4f(p->color, m.color.r * avg.r, m.color.g * avg.g, m.color.b * avg.b, m.color.a * avg.a);
  float k = m.getFloat("_Intensity", 1.0f) * m.getFloat("_EmissionScale", 1.0f);
  Vec3 glass = plain ? windowGlowColor(*v.rs) * (1.0f - avg.a) : Vec3{};
  glUniform3f(p->emission, m.emission.r * k + glass.x, m.emission.g * k + glass.y,
              m.emission.b * k + glass.z);
  glUniform1f(p->gloss, m.getFloat("_Glossiness", 0.3f));
  return true;
}

void Renderer::opaquePass(View& v) {
  Gpu& g = *gpu_;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, v.shadows ? g.shadowTex : 0);
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  // Runs of the same material and mesh within a band become one draw.
  g.batches.clear();
  for (size_t i = 0; i < g.opaque.size();) {
    size_t j = i + 1;
    const DrawItem& first = g.opaque[i];
    while (j < g.opaque.size() && g.opaque[j].material == first.material &&
           g.opaque[j].mesh == first.mesh && g.opaque[j].band == first.band &&
           g.opaque[j].shadowed == first.shadowed && g.opaque[j].plain == first.plain)
      ++j;
    g.batches.push_back({i, j, 0});
    i = j;
  }
  for (const Batch& b : g.batches) {
    const DrawItem& first = g.opaque[b.begin];
    if (useMaterial(v, *first.material, first.shadowed, first.plain))
      drawInstances(*first.mesh, b.begin, b.end - b.begin);
  }
}

// Transparent surfaces, far to near.
void Renderer::transparentPass(View& v) {
  Gpu& g = *gpu_;
  if (g.transparent.empty()) return;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (size_t i = 0; i < g.transparent.size(); ++i) {
    const DrawItem& d = g.transparent[i];
    if (useMaterial(v, *d.material, d.shadowed, false))
      drawInstances(*d.mesh, v.transBase + i, 1);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
