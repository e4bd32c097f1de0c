#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"

namespace engine {

// ---- images ----
Color PixelImage::at(int x, int y) const {
  if (rgba.empty()) return Color::clear();
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color PixelImage::average(int x, int y, int w, int h) const {
  int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
  int x1 = std::clamp(x + w, 0, width), y1 = std::clamp(y + h, 0, height);
  double r = 0, g = 0, b = 0, a = 0;
  int n = 0;
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) {
      Color c = at(xx, yy);
      r += c.r, g += c.g, b += c.b, a += c.a;
      ++n;
    }
  if (!n) return Color::clear();
  return {float(r / n), float(g / n), float(b / n), float(a / n)};
}

bool writePng(const PixelImage& image, const std::string& path, std::string& error) {
  if (image.empty()) {
    error = "no frame was captured";
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4)) {
    error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

// ---- GPU state ----
namespace {

enum Variant : int {
  kVarShadows = 1,
  kVarSpecular = 2,
  kVarUnlit = 4,
  kVarTextured = 8,
  kVarPoints = 16,
  kVariantCount = 32
};

struct LitProgram {
  GLuint id = 0;
  GLint viewProj, lightViewProj, uvST, worldUV, mainTex, shadowMap, color, emission, sunDir,
      sunColor, shadowStrength, shadowTexel, shadowTaps, ambientSky, ambientGround, pointCount,
      pointPosRange, pointColor, pointSpot, camPos, camForward, fogColor, fog, gloss, windowGlow,
      exposure, receive;
};

struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0, samples = 0;
  void release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    fbo = color = depth = 0;
    w = h = samples = 0;
  }
  bool ensure(int width, int height, int s) {
    if (fbo && w == width && h == height && samples == s) return true;
    release();
    w = width, h = height, samples = s;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    if (s > 0)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    if (s > 0)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) Log::error("Renderer: incomplete frame buffer");
    return ok;
  }
};

struct Plane {
  float a, b, c, d;
  float distance(Vec3 p) const { return a * p.x + b * p.y + c * p.z + d; }
};

void frustumPlanes(const Mat4& m, Plane out[6]) {
  auto row = [&](int i) { return Plane{m.m[i], m.m[4 + i], m.m[8 + i], m.m[12 + i]}; };
  Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Plane p, Plane q, float s) {
    return Plane{p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d};
  };
  out[0] = add(r3, r0, 1);
  out[1] = add(r3, r0, -1);
  out[2] = add(r3, r1, 1);
  out[3] = add(r3, r1, -1);
  out[4] = add(r3, r2, 1);
  out[5] = add(r3, r2, -1);
  for (int i = 0; i < 6; ++i) {
    float l = std::sqrt(out[i].a * out[i].a + out[i].b * out[i].b + out[i].c * out[i].c);
    if (l > 0) out[i] = {out[i].a / l, out[i].b / l, out[i].c / l, out[i].d / l};
  }
}

bool sphereVisible(const Plane planes[6], Vec3 c, float r) {
  for (int i = 0; i < 6; ++i)
    if (planes[i].distance(c) < -r) return false;
  return true;
}

Vec3 toLinear(Color c, float scale = 1.0f) {
  return {std::pow(c.r, 2.2f) * scale, std::pow(c.g, 2.2f) * scale, std::pow(c.b, 2.2f) * scale};
}

struct DrawItem {
  Material* material;
  Mesh* mesh;
  uint32_t index;  // into the frame's renderer list
  float distance;
  int band = 0;  // distance band for ordering opaque draws
};

struct Batch {
  size_t begin, end;
  float order;
};

}  // namespace

struct Renderer::Gpu {
  int generation = 0;
  LitProgram lit[kVariantCount];
  GLuint depthProgram = 0;
  GLint depthViewProj = -1;
  GLuint skyProgram = 0;
  GLint skyBasis, skyTop, skyHorizon, skyGround, skySunDir, skySunColor, skySunSize, skyStars;
  GLuint emptyVao = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  Target scene;    // drawn into (multisampled when anti-aliasing)
  Target resolve;  // single-sample copy for read-back
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  bool shadowSmooth = true;
  bool failed = false;

  // Per-frame scratch, kept to avoid allocations.
  std::vector<Mat4> world;
  std::vector<Vec4> sphere;  // centre, radius
  std::vector<DrawItem> opaque, transparent, casters;
  std::vector<Batch> batches;
  std::vector<float> instances;
  std::vector<Light*> points;
  std::unique_ptr<RenderSettings> fallback;

  ~Gpu() {
    if (generation != gl::contextGeneration() || generation <= 0) return;
    for (auto& p : lit)
      if (p.id) glDeleteProgram(p.id);
    if (depthProgram) glDeleteProgram(depthProgram);
    if (skyProgram) glDeleteProgram(skyProgram);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    scene.release();
    resolve.release();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
  }

  LitProgram& program(int variant) {
    LitProgram& p = lit[variant];
    if (p.id) return p;
    std::string defs = "#version 330 core\n";
    if (variant & kVarShadows) defs += "#define SHADOWS\n";
    if (variant & kVarSpecular) defs += "#define SPECULAR\n";
    if (variant & kVarUnlit) defs += "#define UNLIT\n";
    if (variant & kVarTextured) defs += "#define TEXTURED\n";
    if (variant & kVarPoints) defs += "#define POINT_LIGHTS\n";
    if (variant & (kVarSpecular | kVarPoints)) defs += "#define PER_PIXEL\n";
    p.id = gl::buildProgram(defs + gl::kLitVertex, defs + gl::kLitFragment,
                            "lit/" + std::to_string(variant));
    if (!p.id) return p;
    auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProj = u("uViewProj");
    p.lightViewProj = u("uLightViewProj");
    p.uvST = u("uUvST");
    p.worldUV = u("uWorldUV");
    p.mainTex = u("uMainTex");
    p.shadowMap = u("uShadowMap");
    p.color = u("uColor");
    p.emission = u("uEmission");
    p.sunDir = u("uSunDir");
    p.sunColor = u("uSunColor");
    p.shadowStrength = u("uShadowStrength");
    p.shadowTexel = u("uShadowTexel");
    p.shadowTaps = u("uShadowTaps");
    p.ambientSky = u("uAmbientSky");
    p.ambientGround = u("uAmbientGround");
    p.pointCount = u("uPointCount");
    p.pointPosRange = u("uPointPosRange");
    p.pointColor = u("uPointColor");
    p.pointSpot = u("uPointSpot");
    p.camPos = u("uCamPos");
    p.camForward = u("uCamForward");
    p.fogColor = u("uFogColor");
    p.fog = u("uFog");
    p.gloss = u("uGloss");
    p.windowGlow = u("uWindowGlow");
    p.exposure = u("uExposure");
    p.receive = u("uReceiveShadows");

    glUseProgram(p.id);
    glUniform1i(p.mainTex, 0);
    glUniform1i(p.shadowMap, 1);
    return p;
  }

  bool init() {
    generation = gl::contextGeneration();
    std::string v = "#version 330 core\n";
    depthProgram = gl::buildProgram(v + gl::kDepthVertex, v + gl::kDepthFragment, "depth");
    skyProgram = gl::buildProgram(v + gl::kSkyVertex, v + gl::kSkyFragment, "sky");
    if (!depthProgram || !skyProgram || !program(kVarShadows | kVarSpecular).id) return false;
    depthViewProj = glGetUniformLocation(depthProgram, "uViewProj");
    auto u = [&](const char* n) { return glGetUniformLocation(skyProgram, n); };
    skyBasis = u("uSkyBasis");
    skyTop = u("uTop");
    skyHorizon = u("uHorizon");
    skyGround = u("uGround");
    skySunDir = u("uSunDir");
    skySunColor = u("uSunColor");
    skySunSize = u("uSunSize");
    skyStars = u("uStars");
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    return true;
  }

  void ensureShadowMap(int size, bool smooth) {
    if (shadowTex && shadowSize == size) {
      if (smooth != shadowSmooth) {
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        GLint f = smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        shadowSmooth = smooth;
      }
      return;
    }
    shadowSmooth = true;
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float farDepth[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farDepth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowSize = size;
  }

  // Uploads the instance matrices of `items` and returns their first slot.
  void uploadInstances() {
    size_t bytes = instances.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    if (bytes > instanceCapacity) {
      instanceCapacity = std::max(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
      // Orphan so the driver need not wait for the previous draws.
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());
  }

  void bindInstances(size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(GLuint(4 + c));
      glVertexAttribPointer(GLuint(4 + c), 4, GL_FLOAT, GL_FALSE, 64,
                            reinterpret_cast<void*>(firstInstance * 64 + size_t(c) * 16));
      glVertexAttribDivisor(GLuint(4 + c), 1);
    }
  }
};

// ---- renderer ----
Renderer::Renderer() {
  if (!Runtime::exists()) return;
  Runtime& rt = Runtime::current();
  rt.addFrameObserver([this] { writePending(); });
  // The window is the one SDL pump (it runs first each frame) and hands
  // every event to input, whatever input's source is.
  Window& win = Window::get();
  Input& in = Input::get();
  in.setExternalEventPump(true);
  win.addEventListener([&in](const SDL_Event& e) { in.handleSdlEvent(e); });
}

Renderer::~Renderer() {
  writePending();
  // The window may already be gone; GPU objects die with its context then.
  gpu_.reset();
}

Renderer& Renderer::get() {
  return Runtime::current().service<Renderer>();
}

template <class T>
static void addUnique(std::vector<T*>& v, T* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <class T>
static void removeOne(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}

void Renderer::add(MeshRenderer& r) {
  if (r.slot_ >= 0) return;
  r.slot_ = int(renderers_.size());
  renderers_.push_back(&r);
}
void Renderer::remove(MeshRenderer& r) {
  if (r.slot_ < 0 || size_t(r.slot_) >= renderers_.size() || renderers_[size_t(r.slot_)] != &r)
    return;
  MeshRenderer* last = renderers_.back();
  renderers_[size_t(r.slot_)] = last;
  last->slot_ = r.slot_;
  renderers_.pop_back();
  r.slot_ = -1;
}
void Renderer::add(Camera& c) {
  addUnique(cameras_, &c);
}
void Renderer::remove(Camera& c) {
  removeOne(cameras_, &c);
}
void Renderer::add(Light& l) {
  addUnique(lights_, &l);
}
void Renderer::remove(Light& l) {
  removeOne(lights_, &l);
}
void Renderer::add(RenderSettings& s) {
  removeOne(settings_, &s);
  settings_.push_back(&s);
}
void Renderer::remove(RenderSettings& s) {
  removeOne(settings_, &s);
}

void Renderer::requestCapture() {
  captureRequested_ = true;
}
void Renderer::requestScreenshot(std::string path) {
  screenshotRequests_.push_back(std::move(path));
}

bool Renderer::beginDraw() {
  Window& win = Window::get();
  if (!win.ensureContext()) return false;
  win.makeCurrent();
  if (gpu_ && gpu_->generation != gl::contextGeneration()) gpu_.reset();
  if (!gpu_) {
    gpu_ = std::make_unique<Gpu>();
    if (!gpu_->init()) {
      gpu_->failed = true;
      Log::error("Renderer: shaders failed to build; nothing is drawn");
    }
  }
  if (gpu_->failed) return false;
  targetW_ = std::max(1, win.width());
  targetH_ = std::max(1, win.height());
  int samples = win.activeMsaaSamples();
  bool own = win.headless() || samples > 0;
  if (own) {
    if (!gpu_->scene.ensure(targetW_, targetH_, samples)) return false;
    if (samples > 0 && !gpu_->resolve.ensure(targetW_, targetH_, 0)) return false;
  } else {
    gpu_->scene.release();
    gpu_->resolve.release();
  }
  return true;
}

void Renderer::bindFrameTarget() {
  if (!gpu_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, gpu_->scene.fbo);  // 0: the window
  glViewport(0, 0, targetW_, targetH_);
}

void Renderer::render() {
  drawing_ = false;
  Window& win = Window::get();
  bool wanted = !win.headless() || captureRequested_ || !screenshotRequests_.empty();
  if (!wanted) return;
  if (!beginDraw()) {
    // Keep requests from piling up when drawing is impossible.
    for (auto& p : screenshotRequests_) screenshotError_ = "cannot draw a frame for \"" + p + "\"";
    screenshotRequests_.clear();
    captureRequested_ = false;
    return;
  }
  drawing_ = true;
  stats_ = {};
  bindFrameTarget();
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Cameras in depth order; stable for equal depths.
  // Insertion sort: stable, allocation-free, and there are few cameras.
  std::vector<Camera*>& cams = cameras_;
  for (size_t i = 1; i < cams.size(); ++i)
    for (size_t j = i; j > 0 && cams[j]->depth < cams[j - 1]->depth; --j)
      std::swap(cams[j], cams[j - 1]);
  for (size_t i = 0; i < cams.size(); ++i) drawCamera(*cams[i]);
  stats_.cameras = int(cams.size());

  // Leave the state the UI pass expects.
  bindFrameTarget();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

void Renderer::drawCamera(Camera& cam) {
  Gpu& g = *gpu_;
  const QualityLevel& q = Window::get().quality();
  RenderSettings* rs = settings();
  if (!rs) {
    // The day look when the scene has none.
    if (!g.fallback) g.fallback = std::make_unique<RenderSettings>();
    rs = g.fallback.get();
  }

  int vx = int(cam.rect.x * float(targetW_)), vy = int(cam.rect.y * float(targetH_));
  int vw = std::max(1, int(cam.rect.z * float(targetW_)));
  int vh = std::max(1, int(cam.rect.w * float(targetH_)));
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
      glClear(GL_DEPTH_BUFFER_BIT);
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

  const float farCull = cam.farClipPlane * q.drawDistanceScale;
  Mat4 view = cam.viewMatrix();
  float aspect = cam.aspect();
  Mat4 proj = cam.orthographic
                  ? Mat4::orthographic(cam.orthographicSize, aspect, cam.nearClipPlane, farCull)
                  : Mat4::perspective(cam.fieldOfView, aspect, cam.nearClipPlane, farCull);
  Mat4 viewProj = proj * view;
  Plane planes[6];
  frustumPlanes(viewProj, planes);
  Vec3 camPos = cam.transform().position();
  Vec3 camFwd = cam.transform().forward();
  // Pixels per world unit at distance 1.
  float pixelScale = float(vh) * 0.5f / std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);

  // World poses and bounds, once per renderer.
  size_t n = renderers_.size();
  g.world.resize(n);
  g.sphere.resize(n);
  g.opaque.clear();
  g.transparent.clear();
  g.casters.clear();
  for (size_t i = 0; i < n; ++i) {
    MeshRenderer* r = renderers_[i];
    if (!r->mesh) continue;
    g.world[i] = r->transform().localToWorldMatrix();
    const Mat4& m = g.world[i];
    Vec3 c = m.transformPoint(r->mesh->boundsCenter());
    Vec3 e = r->mesh->boundsExtents();
    Vec3 sx{m.m[0], m.m[1], m.m[2]}, sy{m.m[4], m.m[5], m.m[6]}, sz{m.m[8], m.m[9], m.m[10]};
    float radius = (sx * e.x).length() + (sy * e.y).length() + (sz * e.z).length();
    radius = std::min(radius, e.length() * std::max({sx.length(), sy.length(), sz.length()}));
    g.sphere[i] = {c.x, c.y, c.z, radius};
    if (!(cam.cullingMask & (1 << r->object().layer()))) continue;
    Material* mat = r->sharedMaterial ? r->sharedMaterial.get() : Material::defaultMaterial().get();
    float dist = dot(c - camPos, camFwd);
    float range = (c - camPos).length();
    // Smaller than a couple of pixels: skipped (cheap detail culling; the
    // software rasteriser shades vertices on one thread).
    bool bigEnough = cam.orthographic || radius * pixelScale > 1.5f * std::max(range, 1e-3f);
    bool visible = bigEnough && sphereVisible(planes, c, radius) && range - radius < farCull;
    // Flat plates lying about (ground, roads, pavements) would only add a
    // sliver of shadow and cost a whole shadow map fill.
    if (r->castShadows) {
      float height = std::fabs(sx.y * e.x) + std::fabs(sy.y * e.y) + std::fabs(sz.y * e.z);
      if (height > 0.02f * radius) g.casters.push_back({mat, r->mesh.get(), uint32_t(i), 0, 0});
    }
    if (!visible) {
      ++stats_.culled;
      continue;
    }
    ++stats_.visible;
    if (mat->transparent())
      g.transparent.push_back({mat, r->mesh.get(), uint32_t(i), dist, 0});
    else
      g.opaque.push_back({mat, r->mesh.get(), uint32_t(i), dist, 0});
  }
  auto byBatch = [](const DrawItem& a, const DrawItem& b) {
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.distance < b.distance;
  };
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
    return byBatch(a, b);
  });
  std::sort(g.transparent.begin(), g.transparent.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

  // The sun: brightest enabled directional light.
  Light* sun = nullptr;
  for (Light* l : lights_)
    if (l->type == LightType::Directional && (!sun || l->intensity > sun->intensity)) sun = l;
  // Without one, the look's own sun (soft shadows) lights the scene.
  Vec3 sunDir =
      sun ? -sun->transform().forward() : -(Quat::euler(rs->fallbackSunRotation) * Vec3::forward());
  Color sunRgb = sun ? sun->color : rs->fallbackSunColor;
  float sunIntensity = sun ? sun->intensity : rs->fallbackSunIntensity;
  Vec3 sunColor = toLinear(sunRgb, sunIntensity);
  LightShadows sunShadows = sun ? sun->shadows : LightShadows::Soft;
  float sunShadowStrength = sun ? sun->shadowStrength : 0.9f;
  bool shadows = sunShadows != LightShadows::None && q.shadows && q.shadowMapSize > 0;

  // Shadow casters near the camera, from the sun.
  Mat4 lightViewProj;
  if (shadows) {
    float range = 70.0f * q.drawDistanceScale;
    Vec3 focus = camPos + camFwd * (range * 0.45f);
    Quat lr =
        Quat::lookRotation(-sunDir, std::fabs(sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
    Mat4 lightRot = Mat4::trs({}, lr, Vec3::one());
    Mat4 lightRotInv = lightRot.inverse();
    // Snap the focus to whole texels so shadows do not shimmer as the camera moves.
    Vec3 fl = lightRotInv.transformPoint(focus);
    float texel = (2.0f * range) / float(q.shadowMapSize);
    fl.x = std::floor(fl.x / texel) * texel;
    fl.y = std::floor(fl.y / texel) * texel;
    Vec3 snapped = lightRot.transformPoint(fl);
    Mat4 lightView = Mat4::trs(snapped - (-sunDir) * 300.0f, lr, Vec3::one()).inverse();
    Mat4 lightProj = Mat4::orthographic(range, 1.0f, 1.0f, 600.0f);
    lightViewProj = lightProj * lightView;
    Plane lp[6];
    frustumPlanes(lightViewProj, lp);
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
  size_t casterBase = g.opaque.size();
  for (const DrawItem& d : g.casters) push(d);
  size_t transBase = casterBase + g.casters.size();
  for (const DrawItem& d : g.transparent) push(d);
  g.uploadInstances();

  // Shadow pass.
  if (shadows) {
    // Hard shadows compare one texel; soft ones filter 2 x 2 per lookup.
    g.ensureShadowMap(q.shadowMapSize, sunShadows != LightShadows::Hard && q.shadowFilterTaps > 1);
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
    glUseProgram(g.depthProgram);
    glUniformMatrix4fv(g.depthViewProj, 1, GL_FALSE, lightViewProj.m);
    for (size_t i = 0; i < g.casters.size();) {
      size_t j = i + 1;
      while (j < g.casters.size() && g.casters[j].mesh == g.casters[i].mesh) ++j;
      Mesh* mesh = g.casters[i].mesh;
      glBindVertexArray(mesh->glVertexArray());
      g.bindInstances(casterBase + i);
      glDrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh->indices.size()), GL_UNSIGNED_INT, nullptr,
                              GLsizei(j - i));
      ++stats_.drawCalls;
      i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    bindFrameTarget();
    glViewport(vx, vy, vw, vh);
  }

  // Point lights nearest the camera that can touch the view.
  g.points.clear();
  for (Light* l : lights_) {
    if (l->type == LightType::Directional || l->intensity <= 0) continue;
    Vec3 p = l->transform().position();
    if (!sphereVisible(planes, p, l->range)) continue;
    g.points.push_back(l);
  }
  std::sort(g.points.begin(), g.points.end(), [&](Light* a, Light* b) {
    return (a->transform().position() - camPos).lengthSquared() <
           (b->transform().position() - camPos).lengthSquared();
  });
  int pointCount = std::min(int(g.points.size()), std::min(8, q.maxPointLights));
  stats_.pointLights = pointCount;
  float pointPos[8 * 4];
  float pointCol[8 * 3];
  float pointSpot[8 * 4];
  for (int i = 0; i < pointCount; ++i) {
    Light* l = g.points[size_t(i)];
    Vec3 p = l->transform().position();
    Vec3 c = toLinear(l->color, l->intensity);
    pointPos[i * 4 + 0] = p.x, pointPos[i * 4 + 1] = p.y, pointPos[i * 4 + 2] = p.z;
    pointPos[i * 4 + 3] = std::max(0.01f, l->range);
    pointCol[i * 3 + 0] = c.x, pointCol[i * 3 + 1] = c.y, pointCol[i * 3 + 2] = c.z;
    Vec3 f = l->transform().forward();
    pointSpot[i * 4 + 0] = f.x, pointSpot[i * 4 + 1] = f.y, pointSpot[i * 4 + 2] = f.z;
    pointSpot[i * 4 + 3] = l->type == LightType::Spot
                               ? std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad)
                               : -2.0f;
  }

  Vec3 ambSky = toLinear(rs->ambientSkyColor, rs->ambientIntensity);
  Vec3 ambGround = toLinear(rs->ambientGroundColor, rs->ambientIntensity);
  float fogMode = float(int(rs->fogMode));
  LitProgram* current = nullptr;
  auto useVariant = [&](int variant) -> LitProgram* {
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
    glUniform1i(p.shadowTaps, sunShadows == LightShadows::Hard ? 1 : q.shadowFilterTaps);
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
    glUniform4f(p.fog, fogMode, rs->fogDensity, rs->fogStartDistance, rs->fogEndDistance);
    glUniform1f(p.windowGlow, rs->windowGlow);
    glUniform1f(p.exposure, rs->exposure);
    return current;
  };
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? g.shadowTex : 0);
  glActiveTexture(GL_TEXTURE0);

  auto variantOf = [&](const Material& m) {
    const std::string& s = m.shader;
    // Untextured materials skip the texture fetch entirely.
    int v = m.mainTexture ? int(kVarTextured) : 0;
    if (s.rfind("Unlit/", 0) == 0) return v | kVarUnlit;
    // The cheap diffuse shader, and everything at the two lowest levels,
    // is lit per vertex: no specular, no shadows.
    if (pointCount > 0) v |= kVarPoints;
    if (s == "Mobile/Diffuse" || s == "Legacy Shaders/Diffuse" || !q.perPixelLighting) return v;
    if (shadows) v |= kVarShadows;
    // Highlights only where they show: glossy paint, glass, water.
    if ((s == "Standard" || s == "Transparent/Diffuse") && m.getFloat("_Glossiness", 0.3f) >= 0.35f)
      v |= kVarSpecular;
    return v;
  };
  auto setMaterial = [&](LitProgram& p, Material& m, bool receive) {
    Texture* tex = m.mainTexture ? m.mainTexture.get() : Texture::white().get();
    glBindTexture(GL_TEXTURE_2D, tex->glTexture());
    Vec2 off = m.textureOffset("_MainTex"), sc = m.textureScale("_MainTex");
    glUniform4f(p.uvST, sc.x, sc.y, off.x, off.y);
    glUniform1f(p.worldUV, m.getFloat("_WorldUV", 0.0f));
    glUniform4f(p.color, m.color.r, m.color.g, m.color.b, m.color.a);
    float k = m.getFloat("_Intensity", 1.0f) * m.getFloat("_EmissionScale", 1.0f);
    glUniform3f(p.emission, m.emission.r * k, m.emission.g * k, m.emission.b * k);
    glUniform1f(p.gloss, m.getFloat("_Glossiness", 0.3f));
    glUniform1f(p.receive, receive ? 1.0f : 0.0f);
  };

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
           g.opaque[j].mesh == first.mesh && g.opaque[j].band == first.band)
      ++j;
    g.batches.push_back({i, j, 0});
    i = j;
  }
  for (const Batch& b : g.batches) {
    const DrawItem& first = g.opaque[b.begin];
    LitProgram* p = useVariant(variantOf(*first.material));
    if (p) {
      setMaterial(*p, *first.material, renderers_[first.index]->receiveShadows);
      glBindVertexArray(first.mesh->glVertexArray());
      g.bindInstances(b.begin);
      glDrawElementsInstanced(GL_TRIANGLES, GLsizei(first.mesh->indices.size()), GL_UNSIGNED_INT,
                              nullptr, GLsizei(b.end - b.begin));
      ++stats_.drawCalls;
    }
  }

  // Sky where nothing was drawn.
  if (cam.clearFlags == CameraClearFlags::Skybox) {
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(g.skyProgram);
    // Columns: right and up scaled to the frustum's half extents, forward.
    const Transform& ct = cam.transform();
    float ty = cam.orthographic ? 0.0f : std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    Vec3 r = ct.right() * (ty * aspect), u = ct.up() * ty, f = ct.forward();
    float basis[9] = {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z};
    glUniformMatrix3fv(g.skyBasis, 1, GL_FALSE, basis);
    glUniform3f(g.skyTop, rs->skyTopColor.r, rs->skyTopColor.g, rs->skyTopColor.b);
    glUniform3f(g.skyHorizon, rs->skyHorizonColor.r, rs->skyHorizonColor.g, rs->skyHorizonColor.b);
    glUniform3f(g.skyGround, rs->skyGroundColor.r, rs->skyGroundColor.g, rs->skyGroundColor.b);
    glUniform3f(g.skySunDir, sunDir.x, sunDir.y, sunDir.z);
    Vec3 sc = Vec3{sunRgb.r, sunRgb.g, sunRgb.b} * std::min(1.0f, sunIntensity);
    glUniform3f(g.skySunColor, sc.x, sc.y, sc.z);
    glUniform1f(g.skySunSize, rs->sunSize);
    glUniform1f(g.skyStars, rs->starIntensity);
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    current = nullptr;
  }

  // Transparent surfaces, far to near.
  if (!g.transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (size_t i = 0; i < g.transparent.size(); ++i) {
      const DrawItem& d = g.transparent[i];
      LitProgram* p = useVariant(variantOf(*d.material));
      if (!p) continue;
      setMaterial(*p, *d.material, renderers_[d.index]->receiveShadows);
      glBindVertexArray(d.mesh->glVertexArray());
      g.bindInstances(transBase + i);
      glDrawElementsInstanced(GL_TRIANGLES, GLsizei(d.mesh->indices.size()), GL_UNSIGNED_INT,
                              nullptr, 1);
      ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
}

void Renderer::endFrame() {
  if (!drawing_) return;
  drawing_ = false;
  Gpu& g = *gpu_;
  Window& win = Window::get();
  GLuint readFbo = g.scene.fbo;
  if (g.scene.fbo && g.scene.samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolve.fbo);
    glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, targetW_, targetH_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    readFbo = g.resolve.fbo;
  }
  bool wantPixels = captureRequested_ || !screenshotRequests_.empty();
  if (wantPixels) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    if (!readFbo) glReadBuffer(GL_BACK);
    capture_.width = targetW_;
    capture_.height = targetH_;
    capture_.rgba.resize(size_t(targetW_) * size_t(targetH_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, targetW_, targetH_, GL_RGBA, GL_UNSIGNED_BYTE, capture_.rgba.data());
    // GL rows start at the bottom; images start at the top.
    size_t row = size_t(targetW_) * 4;
    for (int y = 0; y < targetH_ / 2; ++y)
      std::swap_ranges(capture_.rgba.begin() + std::ptrdiff_t(size_t(y) * row),
                       capture_.rgba.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                       capture_.rgba.begin() + std::ptrdiff_t(size_t(targetH_ - 1 - y) * row));
    for (size_t i = 3; i < capture_.rgba.size(); i += 4) capture_.rgba[i] = 255;
    captureRequested_ = false;
    for (auto& p : screenshotRequests_) pendingWrites_.push_back(std::move(p));
    screenshotRequests_.clear();
  }
  if (!win.headless()) {
    if (g.scene.fbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, targetW_, targetH_, GL_COLOR_BUFFER_BIT,
                        GL_NEAREST);
    }
    win.swapBuffers();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::writePending() {
  for (const std::string& path : pendingWrites_) {
    std::string err;
    if (writePng(capture_, path, err)) {
      ++screenshotsWritten_;
      Log::info("Screenshot written: " + path);
    } else {
      screenshotError_ = err;
      Log::error("Screenshot failed: " + err);
    }
  }
  pendingWrites_.clear();
}

void scheduleScreenshot(Runtime& runtime, std::string path, int64_t frame) {
  Renderer& r = runtime.service<Renderer>();
  if (frame <= runtime.frameCount() + 1) {
    r.requestScreenshot(std::move(path));
    return;
  }
  // Ask during the frame before, so the wanted frame is the one drawn.
  auto pending = std::make_shared<std::string>(std::move(path));
  runtime.addFrameObserver([&runtime, &r, pending, frame] {
    if (!pending->empty() && runtime.frameCount() == frame - 1) {
      r.requestScreenshot(*pending);
      pending->clear();
    }
  });
}

}  // namespace engine
