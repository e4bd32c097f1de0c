#pragma once
// The game window and its OpenGL 3.3 core context (SDL2 + libepoxy), the SDL
// event pump, screen resolution and quality levels.
//
// Windowed runs open a real window (windowed or full screen). Headless runs
// keep no window; a GL context on a hidden offscreen surface is made only
// when something has to be drawn (a screenshot or a pixel read-back).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SystemOrder.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

class WindowCopyPresenter;

// What a quality level turns on. Level 0 is the cheapest, 5 the richest.
struct QualityLevel {
  const char* name;
  bool shadows;
  int shadowMapSize;        // texels per side; 0 without shadows
  int shadowFilterTaps;     // 1 = hard, 4 or 9 = softer
  int msaaSamples;          // 0 = off
  float drawDistanceScale;  // multiplies camera far planes for culling
  int maxPointLights;
  bool perPixelLighting;  // false: every surface lit per vertex (cheapest)
  // Things that never moved cast their shadows into a wider map drawn again
  // only when the view leaves it; moving things cast soft blobs instead.
  // Without shadows, moving things still get their blobs.
  bool staticShadowCache;
};

struct WindowConfig {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Curbside";
};

class Window : public System {
 public:
  static constexpr int kQualityLevels = 6;
  static const QualityLevel& qualityLevelInfo(int level);

  Window();
  ~Window() override;

  // The window of the current runtime (created on first use).
  static Window& get();

  // Before input, so events pumped here reach it the same frame.
  int order() const override { return system_order::kWindow; }
  void beginFrame() override;

  // Opens the real window (windowed runs). In headless runs this only
  // records the size; no window is shown.
  bool open(const WindowConfig& config);
  // A real window is shown (never in headless runs).
  bool isOpen() const { return window_ != nullptr && !headless_; }
  bool headless() const { return headless_; }

  // Makes sure a GL context exists (hidden offscreen surface in headless
  // runs). False when no context can be made.
  bool ensureContext();
  bool hasContext() const { return context_ != nullptr; }
  void makeCurrent();
  void swapBuffers();
  // True when finished frames are shown by copying them into the window
  // (a software rasteriser, see WindowCopyPresenter) instead of swapping.
  bool presentsByCopy() const { return copyPresenter_ != nullptr; }
  // Shows the finished frame in framebuffer `fbo` (single-sample RGBA8).
  // On failure the window goes back to swapping buffers for good.
  bool showFrame(unsigned fbo, int width, int height);

  // Drawable size in pixels.
  int width() const { return width_; }
  // The display's refresh rate in hertz, 0 when unknown (or headless).
  int refreshRate() const;
  int height() const { return height_; }
  float aspect() const { return height_ > 0 ? float(width_) / float(height_) : 1.0f; }
  bool fullscreen() const { return fullscreen_; }
  // Applied at once in windowed runs; headless runs take the new size for
  // layout and offscreen drawing.
  void setResolution(int width, int height, bool fullscreen);
  void setTitle(const std::string& title);
  float dpi() const;

  // Quality levels 0..5. Without `applyExpensiveChanges` settings that need
  // new GPU resources (anti-aliasing buffers) wait for the next resize.
  int qualityLevel() const { return quality_; }
  // The GL driver's renderer name ("llvmpipe (...)"), empty before a context exists.
  const std::string& glRendererName() const { return glRenderer_; }
  void setQualityLevel(int level, bool applyExpensiveChanges = true);
  const QualityLevel& quality() const { return qualityLevelInfo(quality_); }
  // Anti-aliasing samples in use now (may lag the level, see above).
  int activeMsaaSamples() const { return activeMsaa_; }

  // Focus loss is reported, never acted on here.
  bool hasFocus() const { return focused_; }
  int addFocusListener(std::function<void(bool focused)> listener);

  // Every SDL event pumped by the window, in order (input, UI).
  int addEventListener(std::function<void(const SDL_Event&)> listener);
  void removeListener(int id);
  // Feeds an event as if the pump had delivered it (tests, tools).
  void dispatchEvent(const SDL_Event& event);

  // The window pumps SDL for the whole process (input listens here). Another pump would switch this one off and pass
  // events in with dispatchEvent.
  void setPumpEvents(bool pump) { pumpEvents_ = pump; }
  bool pumpsEvents() const { return pumpEvents_; }

  // Closing the window asks the runtime to quit.
  bool closeRequested() const { return closeRequested_; }

  SDL_Window* sdlWindow() const { return window_; }

  // Bumped whenever a GL context is made, 0 while there is none. GPU
  // resources made under another generation are made again, never deleted
  // through a dead context.
  static int glContextGeneration();

 private:
  bool initVideo();
  void applyMsaaNow();
  void fitToDisplay();
  void handleEvent(const SDL_Event& event);

  bool headless_ = true;
  bool videoInit_ = false;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 1280;
  int height_ = 720;
  bool fullscreen_ = false;
  bool vsync_ = true;
  std::string title_ = "Curbside";
  int quality_ = 3;
  std::string glRenderer_;
  std::unique_ptr<WindowCopyPresenter> copyPresenter_;
  SDL_Window* carrier_ = nullptr;  // holds the context while frames go by copy
  int activeMsaa_ = 0;
  bool focused_ = true;
  bool closeRequested_ = false;
  bool pumpEvents_ = true;
  bool ownsContext_ = true;
  int nextListener_ = 1;
  struct EventListener {
    int id;
    std::function<void(const SDL_Event&)> fn;
  };
  struct FocusListener {
    int id;
    std::function<void(bool)> fn;
  };
  std::vector<EventListener> listeners_;
  std::vector<FocusListener> focusListeners_;
};

}  // namespace engine
