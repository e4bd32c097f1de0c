// The 3D view's size and target: drawn at the render scale and scaled up
// into the frame, and kept while a pause holds the game still, so a paused
// frame costs a copy and the UI.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderGpu.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
constexpr float kScaleStep = 0.05f;
constexpr int kFramesPerAdjust = 30;
constexpr double kSlowFrame = 1.02;  // of the budget: scale down
constexpr double kFastFrame = 0.75;  // of the budget: scale up
constexpr double kPausedRedrawSeconds = 0.25;
}  // namespace

void Renderer::setRenderScale(float scale) {
  renderScale_ = std::clamp(scale, kMinRenderScale, 1.0f);
}

// A view's cost goes with its pixels, the square of the scale: frames
// slower than the budget go down at once to the scale that would fit it (in
// whole steps, at least one), so a slow machine is not left slow for
// seconds. Frames with a quarter of the budget to spare go up a step at a
// time; a step changes the pixels drawn by about a tenth, well inside the
// gap between the two thresholds.
float Renderer::nextRenderScale(float scale, double frameSeconds, double budgetSeconds) {
  if (frameSeconds > budgetSeconds * kSlowFrame) {
    float fit = scale * float(std::sqrt(budgetSeconds / frameSeconds));
    float steps = std::max(1.0f, std::floor((scale - fit) / kScaleStep + 1e-3f));
    scale -= steps * kScaleStep;
  } else if (frameSeconds < budgetSeconds * kFastFrame) {
    scale += kScaleStep;
  }
  return std::clamp(scale, kMinRenderScale, 1.0f);
}

void Renderer::adjustRenderScale() {
  Runtime& rt = Runtime::current();
  double work = rt.lastFrameSeconds();
  if (work <= 0.0) return;
  frameEma_ = frameEma_ > 0.0 ? frameEma_ * 0.9 + work * 0.1 : work;
  if (++framesSinceAdjust_ < kFramesPerAdjust) return;
  framesSinceAdjust_ = 0;
  double budget = 1.0 / (rt.frameRateCap() > 0.0 ? rt.frameRateCap() : 60.0);
  setRenderScale(nextRenderScale(renderScale_, frameEma_, budget));
}

void Renderer::chooseView() {
  Window& win = Window::get();
  // Own buffers (headless, anti-aliased) are drawn at full size: captures
  // and multisampled targets cannot take a scaled copy. Frames shown by
  // copy are drawn into buffers that stand in for the window.
  bool windowTarget = !win.headless() && (gpu_->scene.fbo == 0 || (win.presentsByCopy() &&
                                                                   gpu_->scene.samples == 0));
  // Frames shown by copy overlap the driver's raster with the next frame;
  // a smaller view would add a second pass that the overlap cannot hide.
  if (windowTarget && dynamicScale_ && !win.presentsByCopy()) adjustRenderScale();
  float scale = windowTarget ? renderScale_ : 1.0f;
  bool paused = Runtime::current().timeScale() == 0.0f;
  viewOffscreen_ = windowTarget && (scale < 1.0f || paused);
  viewW_ = viewOffscreen_ ? std::max(1, int(std::lround(float(targetW_) * scale))) : targetW_;
  viewH_ = viewOffscreen_ ? std::max(1, int(std::lround(float(targetH_) * scale))) : targetH_;
  if (viewOffscreen_ && !gpu_->view.ensure(viewW_, viewH_, 0)) viewOffscreen_ = false;
  if (!viewOffscreen_) {
    viewW_ = targetW_, viewH_ = targetH_;
    viewKept_ = false;
  }

  // What the view shows: every camera's pose and lens, the view's size, the
  // quality level and how many things are drawn.
  viewSignature_.clear();
  viewSignature_.insert(viewSignature_.end(),
                        {float(viewW_), float(viewH_), float(win.qualityLevel()), float(renderers_.size())});
  for (const Camera* c : cameras_) {
    const Transform& t = c->transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    viewSignature_.insert(viewSignature_.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, c->fieldOfView, c->depth,
                                                 c->rect.x, c->rect.y, c->rect.z, c->rect.w});
  }
}

bool Renderer::keptViewStillShows() {
  return viewOffscreen_ && viewKept_ && Runtime::current().timeScale() == 0.0f &&
         viewSignature_ == lastViewSignature_;
}

bool Renderer::pausedFrameDue() const {
  const Input& in = Input::get();
  bool input = in.anyKey() || in.anyKeyDown() || in.mouseDelta() != Vec2{} || in.touchCount() > 0 ||
               in.mouseScrollDelta() != Vec2{};
  for (int b = 0; b < kMouseButtonCount; ++b) input = input || in.getMouseButton(b) || in.getMouseButtonUp(b);
  return input || Runtime::current().realTime() - lastDrawReal_ >= kPausedRedrawSeconds;
}

void Renderer::upscaleView() {
  if (!viewOffscreen_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->view.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gpu_->scene.fbo);
  glBlitFramebuffer(0, 0, viewW_, viewH_, 0, 0, targetW_, targetH_, GL_COLOR_BUFFER_BIT,
                    viewW_ == targetW_ ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, gpu_->scene.fbo);
}

}  // namespace engine
