#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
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

// ---- renderer ----
Renderer::Renderer() {
  if (!Runtime::exists()) return;
  Runtime& rt = Runtime::current();
  rt.addFrameObserver([this] { writePending(); });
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
  if (r.tracked_ && !r.moving_ && r.castShadows) ++stillCasters_;
  r.tracked_ = false;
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
    gpu_->init();
  }
  targetW_ = std::max(1, win.width());
  targetH_ = std::max(1, win.height());
  int samples = win.activeMsaaSamples();
  bool own = win.headless() || samples > 0 || win.presentsByCopy();
  if (own) {
    if (!gpu_->scene.ensure(targetW_, targetH_, samples)) return false;
    if (samples > 0 && !gpu_->resolve.ensure(targetW_, targetH_, 0)) return false;
  } else {
    gpu_->scene.release();
    gpu_->resolve.release();
  }
  if (!win.presentsByCopy()) gpu_->dropShownNext();
  return true;
}

void Renderer::bindFrameTarget() {
  if (!gpu_) return;
  if (inViews_ && viewOffscreen_) {
    glBindFramebuffer(GL_FRAMEBUFFER, gpu_->view.fbo);
    glViewport(0, 0, viewW_, viewH_);
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, gpu_->scene.fbo);  // 0: the window
  glViewport(0, 0, targetW_, targetH_);
}

bool Renderer::drawsThisFrame() const {
  return !Window::get().headless() || captureRequested_ || !screenshotRequests_.empty();
}

void Renderer::render() {
  drawing_ = false;
  if (!drawsThisFrame()) return;
  if (!beginDraw()) {
    // Keep requests from piling up when drawing is impossible.
    for (auto& p : screenshotRequests_) screenshotError_ = "cannot draw a frame for \"" + p + "\"";
    screenshotRequests_.clear();
    captureRequested_ = false;
    return;
  }
  chooseView();
  if (keptViewStillShows() && !pausedFrameDue()) {  // the window still shows it
    showFinishedFrame();
    return;
  }
  drawing_ = true;
  gpu_->paceThisFrame = Window::get().quality().shadows;
  stats_ = {};
  lastDrawReal_ = Runtime::current().realTime();
  if (keptViewStillShows()) {
    ++reusedViews_;
  } else {
    drawViews();
  }
  stats_.cameras = int(cameras_.size());
  upscaleView();

  // Leave the state the UI pass expects.
  bindFrameTarget();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

void Renderer::drawViews() {
  inViews_ = true;
  // Cameras in depth order; stable for equal depths.
  // Insertion sort: stable, allocation-free, and there are few cameras.
  std::vector<Camera*>& cams = cameras_;
  for (size_t i = 1; i < cams.size(); ++i)
    for (size_t j = i; j > 0 && cams[j]->depth < cams[j - 1]->depth; --j)
      std::swap(cams[j], cams[j - 1]);
  bindFrameTarget();
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  // A first camera whose sky covers the whole view writes every pixel: its
  // colour clear would be filled in again.
  const Camera* first = cams.empty() ? nullptr : cams[0];
  bool skyFills = first && first->clearFlags == CameraClearFlags::Skybox && first->rect.x <= 0 &&
                  first->rect.y <= 0 && first->rect.x + first->rect.z >= 1 && first->rect.y + first->rect.w >= 1;
  glClear(skyFills ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (size_t i = 0; i < cams.size(); ++i) drawCamera(*cams[i]);
  inViews_ = false;
  viewKept_ = viewOffscreen_;
  lastViewSignature_ = viewSignature_;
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
  if (!win.headless() && !(win.presentsByCopy() && presentByCopy())) {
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

bool Renderer::presentByCopy() {
  Gpu& g = *gpu_;
  render::Target& finished = g.scene.samples > 0 ? g.resolve : g.scene;
  const int64_t frame = Runtime::current().frameCount();
  const bool afterGap = frame != lastCopiedFrame_ + 1;
  lastCopiedFrame_ = frame;
  if (afterGap) {
    // The first frame, or the first after a pause: shown at once (the read
    // waits for it) rather than a frame late.
    showFinishedFrame();
    return Window::get().showFrame(finished.fbo, finished.w, finished.h);
  }
  GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();  // the driver starts on this frame now
  // Three buffers take turns: this frame, the one before (shown now) and
  // the next one. They share a depth buffer: frames are rasterised in order.
  if (!g.spare.ensure(finished.w, finished.h, 0, finished.depth)) {
    glDeleteSync(done);
    return false;
  }
  std::swap(finished, g.spare);
  // Once the frame before is finished, the next frame's drawing starts: the
  // driver lets go of a finished frame's buffers only when it starts new
  // work, and a read of a buffer it still holds waits for every frame
  // queued, this one included.
  if (g.shownNextDone) glClientWaitSync(g.shownNextDone, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
  glBindFramebuffer(GL_FRAMEBUFFER, viewOffscreen_ ? g.view.fbo : g.scene.fbo);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  showFinishedFrame();
  if (!Window::get().presentsByCopy()) {
    std::swap(finished, g.spare);  // back where the caller looks for it
    glDeleteSync(done);
    return false;
  }
  std::swap(g.shownNext, g.spare);
  g.shownNextDone = done;
  return true;
}

void Renderer::showFinishedFrame() {
  Gpu& g = *gpu_;
  if (!g.shownNextDone) return;
  glClientWaitSync(g.shownNextDone, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
  glDeleteSync(g.shownNextDone);
  g.shownNextDone = nullptr;
  Window::get().showFrame(g.shownNext.fbo, g.shownNext.w, g.shownNext.h);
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
