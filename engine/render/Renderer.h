#pragma once
// The 3D renderer: draws every enabled camera's view of the scene (lit,
// shadowed, fogged, with a sky), batching renderers that share a mesh and a
// material into instanced draws and culling what a camera cannot see.
//
// Windowed runs draw every frame. Headless runs draw only the frames for
// which a capture or a screenshot was requested (on a hidden offscreen
// context), so tests and bots pay nothing for rendering otherwise.
//
//   renderer.requestCapture(); rt.frame(); renderer.lastCapture().at(x, y);
//   renderer.requestScreenshot("out.png");   // PNG written after the frame
//   engine::scheduleScreenshot(rt, "out.png", 30);  // of frame 30 (app flag)
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/SystemOrder.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class RenderSettings;
class Mesh;
class Material;
class Window;

// Pixels read back from a frame: RGBA8, top row first.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return rgba.empty(); }
  // x from the left, y from the top.
  Color at(int x, int y) const;
  // Mean colour of a rectangle (clamped to the image).
  Color average(int x, int y, int w, int h) const;
};

bool writePng(const PixelImage& image, const std::string& path, std::string& error);

struct RenderStats {
  int cameras = 0;
  int visible = 0;
  int culled = 0;
  int drawCalls = 0;
  int triangles = 0;  // submitted for drawing, every pass
  int shadowCasters = 0;
  int pointLights = 0;
};

class Renderer : public System {
 public:
  Renderer();
  ~Renderer() override;

  static Renderer& get();

  int order() const override { return system_order::kRenderer; }
  void render() override;
  void endFrame() override;
  bool drawsThisFrame() const override;

  // The next drawn frame is read back and kept (lastCapture) / written as a
  // PNG after the frame.
  void requestCapture();
  void requestScreenshot(std::string path);
  const PixelImage& lastCapture() const { return capture_; }
  // PNG files written so far, and the last write error (empty when fine).
  int screenshotsWritten() const { return screenshotsWritten_; }
  const std::string& lastScreenshotError() const { return screenshotError_; }

  // True between the start of this frame's render and its end when the
  // frame is being drawn (the UI draws only then).
  bool drawingThisFrame() const { return drawing_; }
  // The frame's colour target (bound again for later passes).
  void bindFrameTarget();
  int targetWidth() const { return targetW_; }
  int targetHeight() const { return targetH_; }

  const RenderStats& stats() const { return stats_; }

  // The 3D view is drawn at this fraction of the window's size and scaled
  // up (the UI stays sharp); never below kMinRenderScale. Dynamic: the
  // renderer lowers it while frames take longer than the frame budget
  // (the runtime's frame-rate cap, else 60 a second) and raises it again
  // when they have time to spare. Windowed frames without anti-aliasing only.
  static constexpr float kMinRenderScale = 0.7f;
  void setRenderScale(float scale);
  void setDynamicRenderScale(bool on) { dynamicScale_ = on; }
  bool dynamicRenderScale() const { return dynamicScale_; }
  float renderScale() const { return renderScale_; }
  // Where the dynamic scale goes from `scale` after frames that took
  // `frameSeconds` against a budget of `budgetSeconds`.
  static float nextRenderScale(float scale, double frameSeconds, double budgetSeconds);
  // True for the GL renderer names of the CPU rasterisers (llvmpipe,
  // softpipe), whose frame costs grow with pixels and whose bins live in
  // the process's own memory.
  static bool softwareRasteriser(std::string_view glRenderer);
  // The sky is drawn in columns across the view. In each, `spans` gets the
  // stretch (bottom, top; -1 to 1 up the view) where it can differ from its
  // plain ground colour, or an empty one. r, u, f: the view's right and up
  // (scaled to the frustum's half extents) and forward.
  static constexpr int kSkyColumns = 16;
  static void skySpans(Vec3 r, Vec3 u, Vec3 f, Vec2 spans[kSkyColumns]);
  // Frames drawn from the kept 3D view (a pause with nothing moving).
  int64_t reusedViews() const { return reusedViews_; }

  // Registration by the components (active and enabled ones only).
  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  void add(Camera& c);
  void remove(Camera& c);
  void add(Light& l);
  void remove(Light& l);
  void add(RenderSettings& s);
  void remove(RenderSettings& s);
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Light*>& lights() const { return lights_; }
  RenderSettings* settings() const { return settings_.empty() ? nullptr : settings_.back(); }
  size_t rendererCount() const { return renderers_.size(); }

 private:
  struct Gpu;
  struct View;
  bool beginDraw();
  // One camera's passes, in drawing order, over one view record.
  void drawCamera(Camera& cam);
  void setUpView(View& v);
  void placeRenderers();
  void cullPass(View& v);
  // The sun's view for shadows: drawn every frame, or kept while it still
  // holds the view (Shadows.cpp).
  void chooseShadowView(View& v);
  void trackMotion(MeshRenderer& r, const Mat4& world);
  void shadowPass(View& v);
  void opaquePass(View& v);
  // Soft blobs under moving things where the kept shadow map leaves them out.
  void blobPass(View& v);
  // Whether the sky leaves part of the view to its ground colour (Sky.cpp).
  bool chooseSkySpans(View& v);
  void skyPass(View& v);
  void transparentPass(View& v);
  bool useMaterial(View& v, Material& m, bool shadowed, bool plain);
  void drawInstances(Mesh& mesh, size_t firstInstance, size_t count);
  void finishFrame();
  void writePending();
  // The 3D view's size and where it is drawn this frame (RenderScale.cpp).
  void chooseView();
  void adjustRenderScale();
  // The frame is paused and no camera, renderer or view size changed since
  // the kept view was drawn.
  bool keptViewStillShows();
  // While paused and still: draw again on input, or now and then for UI
  // that moves in real time.
  bool pausedFrameDue() const;
  void drawViews();
  void upscaleView();
  // Frames shown by copy (Window::presentsByCopy): the frame before is
  // shown while the driver rasterises this one. False when the window went
  // back to swapping; this frame is then the caller's to show.
  bool presentByCopy();
  // Shows the frame waiting to be shown, once it is finished.
  void showFinishedFrame();

  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<RenderSettings*> settings_;

  std::unique_ptr<Gpu> gpu_;
  bool drawing_ = false;
  bool captureRequested_ = false;
  std::vector<std::string> screenshotRequests_;
  std::vector<std::string> pendingWrites_;
  PixelImage capture_;
  int screenshotsWritten_ = 0;
  std::string screenshotError_;
  int targetW_ = 0, targetH_ = 0;
  int viewW_ = 0, viewH_ = 0;  // the 3D view's size
  bool viewOffscreen_ = false;  // drawn into its own target this frame
  bool inViews_ = false;        // between the first and the last camera
  bool viewKept_ = false;       // the view target holds the last 3D frame
  float renderScale_ = 1.0f;
  bool dynamicScale_ = false;
  double frameEma_ = 0.0;
  int framesSinceAdjust_ = 0;
  int64_t reusedViews_ = 0;
  // Grows whenever a still shadow caster appears, moves or goes: the kept
  // shadow map is drawn again then.
  uint64_t stillCasters_ = 0;
  double lastDrawReal_ = -1.0;
  int64_t lastCopiedFrame_ = -2;  // runtime frame last shown by copy
  std::vector<float> viewSignature_, lastViewSignature_;
  RenderStats stats_;
};

// Captures the frame whose number is `frame` (1 = the first frame run) and
// writes it to `path` as a PNG once that frame is over.
void scheduleScreenshot(Runtime& runtime, std::string path, int64_t frame);

}  // namespace engine
