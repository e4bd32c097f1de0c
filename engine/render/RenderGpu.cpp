/*
 * Creates, caches and frees the GL objects behind the renderer, and holds the culling and colour
 * helpers its passes use. init() runs first in a current context and stamps the context
 * generation, which the destructor checks before deleting anything. Programs are compiled on first
 * request and kept, with a failed build remembered too. Targets and the shadow map are rebuilt
 * when their size changes. Instance data goes up through uploadInstances(), after which
 * bindInstances() points the vertex attributes at a slot in that buffer.
 */
#include "engine/render/RenderGpu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"

namespace engine {
namespace render {

// Zeroing the fields makes a second call harmless and makes ensure() build afresh. A borrowed
// depth buffer is only forgotten, since its owner deletes it.
void Target::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteRenderbuffers(1, &color);
  if (depth && ownsDepth) glDeleteRenderbuffers(1, &depth);
  fbo = color = depth = 0;
  w = h = samples = 0;
  ownsDepth = true;
}

// Keeps the present buffers when size, samples and any requested shared depth match. A rebuild
// leaves the new frame buffer bound while the early return binds nothing, so callers must bind the
// one they want.
bool Target::ensure(int width, int height, int s, GLuint sharedDepth) {
  if (fbo && w == width && h == height && samples == s && (!sharedDepth || depth == sharedDepth))
    return true;
  release();
  w = width, h = height, samples = s;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  // One render buffer of `format` (multisampled when asked) on `attachment`.
  auto attach = [&](GLuint& buffer, GLenum format, GLenum attachment) {
    glGenRenderbuffers(1, &buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    if (s > 0)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
  };
  attach(color, GL_RGBA8, GL_COLOR_ATTACHMENT0);
  if (sharedDepth) {
    depth = sharedDepth;
    ownsDepth = false;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  } else {
    attach(depth, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
  }
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!ok) Log::error("Renderer: incomplete frame buffer");
  return ok;
}

// Reads the planes off the combined matrix, which is stored by columns, so row i is elements i,
// 4+i, 8+i and 12+i. A point is inside when -w <= x <= w and likewise for y and z; x >= -w, for
// example, is row 3 plus row 0 >= 0. The order is left, right, bottom, top, near, far, with the
// positive side inside.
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
    // Unit normals make distance() a true length, which sphereVisible() needs to compare it with a
    // radius. A zero normal is left alone to avoid dividing by zero.
    float l = std::sqrt(out[i].a * out[i].a + out[i].b * out[i].b + out[i].c * out[i].c);
    if (l > 0) out[i] = {out[i].a / l, out[i].b / l, out[i].c / l, out[i].d / l};
  }
}

// Rejects only a sphere wholly behind one plane. One near a corner may pass though it is out of
// view, which costs a draw but never drops something visible.
bool sphereVisible(const Plane planes[6], Vec3 c, float r) {
  for (int i = 0; i < 6; ++i)
    if (planes[i].distance(c) < -r) return false;
  return true;
}

Vec3 toLinear(Color c, float scale) {
  return {std::pow(c.r, 2.2f) * scale, std::pow(c.g, 2.2f) * scale, std::pow(c.b, 2.2f) * scale};
}

}  // namespace render

using namespace render;

Renderer::Gpu::~Gpu() {
  // Object names die with their context. After a context change the same numbers may belong to new
  // objects, so nothing is deleted; a generation of 0 means init() never ran.
  if (generation != gl::contextGeneration() || generation <= 0) return;
  for (auto& p : lit)
    if (p.id) glDeleteProgram(p.id);
  if (depthProgram.id) glDeleteProgram(depthProgram.id);
  for (auto& p : sky)
    if (p.id) glDeleteProgram(p.id);
  for (auto& b : blob)
    if (b.id) glDeleteProgram(b.id);
  if (blobVao) glDeleteVertexArrays(1, &blobVao);
  if (blobVbo) glDeleteBuffers(1, &blobVbo);
  if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
  if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
  scene.release();
  resolve.release();
  view.release();
  dropShownNext();
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (shadowTex) glDeleteTextures(1, &shadowTex);
  if (fence) glDeleteSync(fence);
}

void Renderer::Gpu::dropShownNext() {
  if (shownNextDone) glDeleteSync(shownNextDone);
  shownNextDone = nullptr;
  shownNext.release();
  spare.release();
}

// `variant` is a sum of Variant bits and indexes the table directly, so it must stay below
// kVariantCount. After a failed build the id is 0 and the uniform locations are unset, so callers
// must test the id first.
LitProgram& Renderer::Gpu::program(int variant) {
  LitProgram& p = lit[variant];
  if (!p.buildDue()) return p;
  std::string defs = "#version 330 core\n";
  if (variant & kVarShadows) defs += "#define SHADOWS\n";
  if (variant & kVarSoftShadows) defs += "#define SOFT_SHADOWS\n";
  if (variant & kVarSpecular) defs += "#define SPECULAR\n";
  if (variant & kVarUnlit) defs += "#define UNLIT\n";
  if (variant & kVarTextured) defs += "#define TEXTURED\n";
  if (variant & kVarPoints) defs += "#define POINT_LIGHTS\n";
  if (variant & kVarWater) defs += "#define WATER\n";
  // Both stages get the same defines, which keeps their interfaces in step. Variant 10 (2 + 8),
  // for instance, defines SPECULAR, TEXTURED and, through this line, PER_PIXEL.
  if (variant & (kVarSpecular | kVarPoints)) defs += "#define PER_PIXEL\n";
  if (variant & kVarWater) defs += gl::kWaterWaves;
  p.id = gl::buildProgram(defs + gl::kLitVertex, defs + gl::kFogCurve + gl::kLitFragment,
                          "lit/" + std::to_string(variant));
  if (!p.id) return p;
  // A uniform the variant does not use gets location -1, which GL ignores when it is set.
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
  p.ambientSky = u("uAmbientSky");
  p.ambientGround = u("uAmbientGround");
  p.pointCount = u("uPointCount");
  p.pointPosRange = u("uPointPosRange");
  p.pointColor = u("uPointColor");
  p.pointSpot = u("uPointSpot");
  p.camPos = u("uCamPos");
  p.camForward = u("uCamForward");
  p.fogColor = u("uFogColor");
  p.fogCurve = u("uFogCurve");
  p.gloss = u("uGloss");
  p.windowGlow = u("uWindowGlow");
  p.exposure = u("uExposure");
  p.time = u("uTime");
  p.skyTop = u("uSkyTop");
  p.skyHorizon = u("uSkyHorizon");

  // Sampler units are stored in the program, so setting them once is enough: unit 0 for the
  // texture, 1 for the shadow map. The program stays bound afterwards.
  glUseProgram(p.id);
  glUniform1i(p.mainTex, 0);
  glUniform1i(p.shadowMap, 1);
  return p;
}

// Programs are built when first drawn with: a screen of menus never builds
// the 3D ones, and a level builds only the variants its materials use (each
// costs the driver a megabyte or more and milliseconds to compile).
void Renderer::Gpu::init() {
  generation = gl::contextGeneration();
  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceVbo);
  const GLubyte* name = glGetString(GL_RENDERER);
  paceSubmissions = name && Renderer::softwareRasteriser(reinterpret_cast<const char*>(name));
}

bool Renderer::softwareRasteriser(std::string_view glRenderer) {
  return glRenderer.find("llvmpipe") != std::string_view::npos ||
         glRenderer.find("softpipe") != std::string_view::npos;
}

void Renderer::Gpu::paceSubmission(size_t triangles) {
  if (!paceSubmissions || !paceThisFrame) return;
  trianglesSinceFence += triangles;
  // The count restarts from 0 and drops any excess: two draws of 3000 triangles reach 6000, place
  // one fence, and the next run starts empty.
  if (trianglesSinceFence < kTrianglesPerFence) return;
  trianglesSinceFence = 0;
  if (fence) {
    // The flush bit sends the fence to the driver; without it, a wait with no timeout might never
    // end.
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(fence);
  }
  fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

Renderer::Gpu::DepthProgram* Renderer::Gpu::depth() {
  DepthProgram& p = depthProgram;
  // Later calls return the cached program, or null again after a failed build, without
  // recompiling.
  if (!p.buildDue()) return p.id ? &p : nullptr;
  std::string v = "#version 330 core\n";
  p.id = gl::buildProgram(v + gl::kDepthVertex, v + gl::kDepthFragment, "depth");
  if (!p.id) return nullptr;
  p.viewProj = glGetUniformLocation(p.id, "uViewProj");
  return &p;
}

Renderer::Gpu::SkyProgram* Renderer::Gpu::skyProgram(bool night) {
  SkyProgram& p = sky[night ? 1 : 0];
  if (!p.buildDue()) return p.id ? &p : nullptr;
  // The column count is compiled in so that the shader agrees with the size of the view's skySpans
  // array.
  std::string defs = std::string("#version 330 core\n#define SKY_COLUMNS ") + std::to_string(kSkyColumns) +
                     (night ? "\n#define NIGHT\n" : "\n");
  p.id = gl::buildProgram(defs + gl::kSkyVertex, defs + gl::kSkyFragment, night ? "sky/night" : "sky");
  if (!p.id) return nullptr;
  auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.basis = u("uSkyBasis");
  p.spans = u("uSpans");
  p.top = u("uTop");
  p.horizon = u("uHorizon");
  p.ground = u("uGround");
  p.sunDir = u("uSunDir");
  p.sunColor = u("uSunColor");
  p.sunSize = u("uSunSize");
  p.stars = u("uStars");
  p.moonDir = u("uMoonDir");
  p.moon = u("uMoon");
  return &p;
}

void Renderer::Gpu::ensureShadowMap(int size, bool smooth) {
  // At an unchanged size only the filter is touched, so the depths already drawn survive.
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
  // 16 bits hold the sun's 600 m depth range to 1 cm, well inside the
  // 4 cm normal offset receivers are pushed out by, at half the memory.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // Lookups outside the map read the farthest depth, so the less-or-equal test passes and ground
  // beyond its edge counts as lit.
  const float farDepth[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farDepth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
  // There is no colour attachment, and OpenGL 3.3 calls the frame buffer incomplete unless drawing
  // and reading colour are both off.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  shadowSize = size;
}

void Renderer::Gpu::uploadInstances() {
  size_t bytes = instances.size() * sizeof(float);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  if (bytes > instanceCapacity) {
    // At least doubling keeps reallocations rare as the scene grows: from 6400 bytes, a need for
    // 7000 gives 12800.
    instanceCapacity = std::max(bytes, instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
  } else {
    // Orphan so the driver need not wait for the previous draws.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());
}

// Feeds each instance's matrix as four vec4 attributes, 4 to 7, stepping once per instance. The
// start is put into the pointer offset: instance 2, vector 1 begins at byte 2 * 64 + 16 = 144. The
// mesh's vertex array must be bound first, as it records these settings.
void Renderer::Gpu::bindInstances(size_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(GLuint(4 + c));
    glVertexAttribPointer(GLuint(4 + c), 4, GL_FLOAT, GL_FALSE, 64,
                          reinterpret_cast<void*>(firstInstance * 64 + size_t(c) * 16));
    glVertexAttribDivisor(GLuint(4 + c), 1);
  }
}

}  // namespace engine
