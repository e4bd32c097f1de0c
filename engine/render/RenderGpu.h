#pragma once
// The renderer's GL objects and per-frame scratch, and the view record each
// camera's passes share. Internal to engine/render.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class RenderSettings;
struct QualityLevel;

namespace render {

enum Variant : int {
  kVarShadows = 1,
  kVarSpecular = 2,
  kVarUnlit = 4,
  kVarTextured = 8,
  kVarPoints = 16,
  kVarWater = 32,
  kVarSoftShadows = 64,  // four filtered lookups instead of one
  kVariantCount = 128
};

// A program built the first time it is asked for. A failed build is
// remembered, so it is not tried again every draw.
struct LazyProgram {
  GLuint id = 0;
  bool tried = false;
  // True the first time only: the caller builds it then.
  bool buildDue() {
    if (tried) return false;
    tried = true;
    return true;
  }
};

struct LitProgram : LazyProgram {
  GLint viewProj, lightViewProj, uvST, worldUV, mainTex, shadowMap, color, emission, sunDir,
      sunColor, shadowStrength, shadowTexel, ambientSky, ambientGround, pointCount,
      pointPosRange, pointColor, pointSpot, camPos, camForward, fogColor, fogCurve, gloss, windowGlow,
      exposure, time, skyTop, skyHorizon;
};

struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0, samples = 0;
  bool ownsDepth = true;
  void release();
  // With `sharedDepth`, that depth buffer is attached instead of a new one
  // (and left to its owner).
  bool ensure(int width, int height, int s, GLuint sharedDepth = 0);
};

struct Plane {
  float a, b, c, d;
  float distance(Vec3 p) const { return a * p.x + b * p.y + c * p.z + d; }
};

void frustumPlanes(const Mat4& m, Plane out[6]);
bool sphereVisible(const Plane planes[6], Vec3 c, float r);
Vec3 toLinear(Color c, float scale = 1.0f);
// The fog factor of every mode in one form, so a pixel pays one exp2 and
// no choice: clamp(x d + y, 0, 1) * exp2(d (z + w d)) at depth d.
Vec4 fogCurve(const RenderSettings& rs);
// What the curve leaves of a surface at depth d, as the shaders' fogLeft.
inline float fogLeft(Vec4 curve, float d) {
  return std::clamp(curve.x * d + curve.y, 0.0f, 1.0f) * std::exp2(d * (curve.z + curve.w * d));
}

struct DrawItem {
  Material* material;
  Mesh* mesh;
  uint32_t index;  // into the frame's renderer list
  float distance;
  int band = 0;  // distance band for ordering opaque draws
  bool shadowed = false;  // receives the sun's shadow map and lies within its reach
  bool plain = false;     // far enough to draw in its texture's average colour
};

struct Batch {
  size_t begin, end;
  float order;
};

constexpr int kMaxPointLights = 8;

}  // namespace render

struct Renderer::Gpu {
  int generation = 0;
  render::LitProgram lit[render::kVariantCount];
  // Built on first use (see depth() and skyProgram()).
  struct DepthProgram : render::LazyProgram {
    GLint viewProj = -1;
  } depthProgram;
  // Day and night sky programs (the night one has stars and the moon).
  struct SkyProgram : render::LazyProgram {
    GLint basis = -1, spans = -1, top = -1, horizon = -1, ground = -1, sunDir = -1, sunColor = -1,
          sunSize = -1, stars = -1, moonDir = -1, moon = -1;
  } sky[2];
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  render::Target scene;    // drawn into (multisampled when anti-aliasing)
  render::Target resolve;  // single-sample copy for read-back
  render::Target view;     // the 3D view when drawn apart: scaled, or kept while paused
  // Frames shown by copy (see Renderer::presentByCopy): the frame drawn
  // before, until it is shown, with the fence that says it is finished, and
  // a third buffer to draw the next frame into.
  render::Target shownNext, spare;
  GLsync shownNextDone = nullptr;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  bool shadowSmooth = true;
  // What the kept shadow map holds (levels that keep it).
  struct KeptShadows {
    bool valid = false;
    uint64_t stillCasters = 0;
    Vec3 sunDir;
    int size = 0;
    float reach = 0;  // half its side, metres
    Vec3 centre;      // in the sun's frame
    Mat4 lightViewProj;
  } kept;
  // Blob programs without and with the kept shadow map.
  struct BlobProgram : render::LazyProgram {
    GLint viewProj = -1, lightViewProj = -1, camPos = -1, camForward = -1, fogCurve = -1;
  } blob[2];
  GLuint blobVao = 0, blobVbo = 0;
  size_t blobCapacity = 0;
  // A software rasteriser holds every triangle binned since its last flush
  // until that raster is done: a frame of the city is some ten megabytes of
  // bins. With a fence every kTrianglesPerFence, binning waits for the run
  // before last, so at most two runs are held while the next is binned, and
  // the raster of one overlaps the binning of the next. Much shorter runs
  // leave the raster idle while the game thread works between draws; a
  // fifth of a city frame costs no frame time.
  // Levels without shadows bin their lighter frames whole: each run makes
  // the raster load and store the frame's tiles again (at "Fast" some
  // 2.5 ms of raster a run, a third of the frame rate all told).
  static constexpr size_t kTrianglesPerFence = 5000;
  bool paceSubmissions = false;
  bool paceThisFrame = false;  // the level draws shadows
  size_t trianglesSinceFence = 0;
  GLsync fence = nullptr;

  // Per-frame scratch, kept to avoid allocations.
  std::vector<Mat4> world;
  std::vector<Vec4> sphere;  // centre, radius
  std::vector<render::DrawItem> opaque, transparent, casters;
  std::vector<uint32_t> blobCasters;  // renderer indices of moving casters near the camera
  std::vector<float> blobVertices;
  std::vector<render::Batch> batches;
  std::vector<float> instances;
  std::vector<Light*> points;
  std::unique_ptr<RenderSettings> fallback;

  ~Gpu();
  // Forgets the frame waiting to be shown and the buffers kept for showing
  // frames by copy (the window swaps again).
  void dropShownNext();
  render::LitProgram& program(int variant);
  void init();
  // The shadow casters' program, built on first use; null when it failed
  // to build.
  DepthProgram* depth();
  void ensureShadowMap(int size, bool smooth);
  BlobProgram* blobProgram(bool shadowed);
  // The day or night sky, built on first use; null when it failed to build.
  SkyProgram* skyProgram(bool night);
  // Uploads `instances` (the frame's instance matrices).
  void uploadInstances();
  void bindInstances(size_t firstInstance);
  // Counts triangles just submitted, fencing them in runs (see fence).
  void paceSubmission(size_t triangles);
};

// One camera's view of the frame: what the cull pass works out and every
// later pass reads.
struct Renderer::View {
  Camera& cam;
  const QualityLevel& q;
  RenderSettings* rs = nullptr;

  // Viewport in target pixels.
  int vx = 0, vy = 0, vw = 1, vh = 1;
  float aspect = 1;
  float farCull = 0;
  Mat4 viewProj;
  render::Plane planes[6];
  Vec3 camPos, camFwd;

  // The sun (the scene's brightest directional light, or the look's own).
  Vec3 sunDir;
  Color sunRgb;
  float sunIntensity = 0;
  Vec3 sunColor;
  LightShadows sunShadows = LightShadows::Soft;
  float sunShadowStrength = 0;
  bool shadows = false;
  bool drawShadowMap = false;  // this frame draws the map (else it is kept)
  bool keepShadows = false;    // the map holds only things that never moved
  bool blobs = false;          // moving things cast blobs
  float shadowRange = 0;       // half the side of the ground the shadows cover
  Mat4 lightViewProj;

  // First instance slot of each list in the frame's instance buffer.
  size_t casterBase = 0, transBase = 0;

  int pointCount = 0;
  float pointPos[render::kMaxPointLights * 4];
  float pointCol[render::kMaxPointLights * 3];
  float pointSpot[render::kMaxPointLights * 4];

  Vec3 ambSky, ambGround;
  // The sky's directions (right and up scaled to the frustum, forward), the
  // colour and strength of its sun and moon, and where it is drawn.
  Vec3 skyRight, skyUp, skyForward;
  Vec3 skySun, moonDir;
  float moon = 0;
  Vec2 skySpans[kSkyColumns];
  // The lit program bound last (its per-view uniforms are set).
  render::LitProgram* current = nullptr;

  // Binds the program of `variant`, setting the view's uniforms when it
  // changes; null when that program failed to build.
  render::LitProgram* useVariant(Gpu& g, int variant);
  int variantOf(const Material& m, bool shadowed, bool plain) const;
  int shadowVariant(bool shadowed) const;
};

}  // namespace engine
