#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/WindowCopyPresenter.h"

namespace engine {

namespace {
// Shadows, anti-aliasing and draw distance grow with the level. Filtered
// (soft-edged) shadow lookups cost the software rasteriser dearly, so they
// start at "Beautiful"; so does a shadow map drawn every frame (below it the
// still city's shadows are drawn once and kept, and moving things cast blobs).
const QualityLevel kLevels[Window::kQualityLevels] = {
    {"Fastest", false, 0, 1, 0, 0.45f, 2, false, true},
    {"Fast", false, 0, 1, 0, 0.6f, 4, false, true},
    {"Simple", true, 1024, 1, 0, 0.75f, 4, true, true},
    {"Good", true, 1536, 1, 0, 0.9f, 8, true, true},
    {"Beautiful", true, 2048, 4, 0, 1.0f, 8, true, false},
    {"Fantastic", true, 2048, 9, 2, 1.2f, 8, true, false},
};
int& generationSlot() {
  static int generation = 0;
  return generation;
}
int& generationCounter() {
  static int counter = 0;
  return counter;
}
// Headless runs share one hidden context for the whole process: tests make
// many runtimes, and a GL driver context torn down and rebuilt each time is
// slow and leaks inside the driver.
struct SharedOffscreen {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};
SharedOffscreen& sharedOffscreen() {
  static SharedOffscreen shared;
  return shared;
}
}  // namespace

int Window::glContextGeneration() {
  return generationSlot();
}

const QualityLevel& Window::qualityLevelInfo(int level) {
  return kLevels[std::clamp(level, 0, kQualityLevels - 1)];
}

Window::Window() {
  headless_ = Runtime::exists() ? Runtime::current().options().headless : true;
  activeMsaa_ = quality().msaaSamples;
}

Window::~Window() {
  if (!ownsContext_) return;
  if (context_) {
    generationSlot() = 0;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  if (carrier_) SDL_DestroyWindow(carrier_);
  if (window_) SDL_DestroyWindow(window_);
  // The video subsystem stays up for the process: unloading the GL driver
  // and loading it again for every runtime (tests make many) costs time and
  // hides the driver's own allocations from leak checkers.
}

Window& Window::get() {
  return Runtime::current().service<Window>();
}

bool Window::initVideo() {
  if (videoInit_) return true;
  // Headless drawing never needs a display: the offscreen driver renders
  // through EGL. Windowed runs use whatever SDL finds.
  if (headless_ && !SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::string first = SDL_GetError();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::error("Window: no video driver (" + first + "; offscreen: " + SDL_GetError() + ")");
      return false;
    }
  }
  videoInit_ = true;
  return true;
}

bool Window::open(const WindowConfig& config) {
  width_ = std::max(1, config.width);
  height_ = std::max(1, config.height);
  fullscreen_ = config.fullscreen;
  vsync_ = config.vsync;
  title_ = config.title;
  if (headless_) return true;
  if (window_) {
    setResolution(width_, height_, fullscreen_);
    return true;
  }
  return ensureContext();
}

bool Window::ensureContext() {
  if (context_) return true;
  SharedOffscreen& shared = sharedOffscreen();
  if (headless_ && shared.context) {
    window_ = shared.window;
    context_ = shared.context;
    ownsContext_ = false;
    SDL_GL_MakeCurrent(window_, shared.context);
    return true;
  }
  if (!initVideo()) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL;
  int w = width_, h = height_;
  if (headless_) {
    // The frame is drawn into the renderer's own buffers; the surface only
    // carries the context.
    flags |= SDL_WINDOW_HIDDEN;
    w = h = 16;
  } else {
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN;
  }
  window_ =
      SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    Log::error(std::string("Window: cannot create a window: ") + SDL_GetError());
    return false;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(window_);
  if (!ctx) {
    Log::error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  context_ = ctx;
  SDL_GL_MakeCurrent(window_, ctx);
  generationSlot() = ++generationCounter();
  if (!headless_) {
    SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (dw > 0 && dh > 0) {
      width_ = dw;
      height_ = dh;
    }
  } else {
    SDL_GL_SetSwapInterval(0);
    shared.window = window_;
    shared.context = ctx;
    ownsContext_ = false;
  }
  glRenderer_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Log::info(std::string("Window: ") + glRenderer_ +
            ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  // This rasteriser's raster threads finish a frame only inside the swap
  // (without raster threads it draws inside the calling thread anyway).
  const char* rasterThreads = std::getenv("LP_NUM_THREADS");
  if (!headless_ && glRenderer_.find("llvmpipe") != std::string::npos &&
      !(rasterThreads && std::string_view(rasterThreads) == "0")) {
    copyPresenter_ = std::make_unique<WindowCopyPresenter>();
    if (!copyPresenter_->start(window_)) {
      copyPresenter_.reset();
    } else {
      // The context draws only into buffers of its own: held on a hidden
      // surface, the window never gets GL buffers of its size.
      carrier_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      if (carrier_ && SDL_GL_MakeCurrent(carrier_, ctx) != 0) {
        SDL_DestroyWindow(carrier_);
        carrier_ = nullptr;
        SDL_GL_MakeCurrent(window_, ctx);
      }
    }
  }
  return true;
}

int Window::refreshRate() const {
  if (!window_ || headless_) return 0;
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void Window::makeCurrent() {
  if (window_ && context_)
    SDL_GL_MakeCurrent(carrier_ ? carrier_ : window_, static_cast<SDL_GLContext>(context_));
}

void Window::swapBuffers() {
  if (window_ && context_ && !headless_) SDL_GL_SwapWindow(window_);
}

bool Window::showFrame(unsigned fbo, int width, int height) {
  if (!copyPresenter_) return false;
  if (copyPresenter_->show(fbo, width, height)) return true;
  Log::error(std::string("Window: cannot copy frames into the window (") + SDL_GetError() +
             "); swapping buffers from now on");
  copyPresenter_.reset();
  if (carrier_) {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(carrier_);
    carrier_ = nullptr;
  }
  return false;
}

void Window::setResolution(int width, int height, bool fullscreen) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  fullscreen_ = fullscreen;
  // A resize is when deferred anti-aliasing buffers are made anyway.
  applyMsaaNow();
  if (!window_ || headless_) return;
  if (fullscreen) {
    SDL_DisplayMode mode{};
    SDL_GetWindowDisplayMode(window_, &mode);
    mode.w = width_;
    mode.h = height_;
    SDL_SetWindowDisplayMode(window_, &mode);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    fitToDisplay();
    SDL_SetWindowSize(window_, width_, height_);
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (dw > 0 && dh > 0) {
    width_ = dw;
    height_ = dh;
  }
}

// A window larger than the screen (1080 lines asked for on a 720-line
// display) shrinks to the usable area at the same shape; otherwise the frame
// runs off the screen and takes the controls at its edges with it.
void Window::fitToDisplay() {
  SDL_Rect usable{};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  const float scale = std::min({1.0f, static_cast<float>(usable.w) / static_cast<float>(width_),
                                static_cast<float>(usable.h) / static_cast<float>(height_)});
  width_ = std::max(1, static_cast<int>(static_cast<float>(width_) * scale));
  height_ = std::max(1, static_cast<int>(static_cast<float>(height_) * scale));
}

void Window::setTitle(const std::string& title) {
  title_ = title;
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

float Window::dpi() const {
  float ddpi = 0;
  if (videoInit_) {
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
      return ddpi;
  }
  return 96.0f;
}

void Window::setQualityLevel(int level, bool applyExpensiveChanges) {
  quality_ = std::clamp(level, 0, kQualityLevels - 1);
  if (applyExpensiveChanges) applyMsaaNow();
}

void Window::applyMsaaNow() {
  activeMsaa_ = quality().msaaSamples;
}

int Window::addFocusListener(std::function<void(bool)> listener) {
  int id = nextListener_++;
  focusListeners_.push_back({id, std::move(listener)});
  return id;
}

int Window::addEventListener(std::function<void(const SDL_Event&)> listener) {
  int id = nextListener_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void Window::removeListener(int id) {
  std::erase_if(listeners_, [id](const EventListener& l) { return l.id == id; });
  std::erase_if(focusListeners_, [id](const FocusListener& l) { return l.id == id; });
}

void Window::dispatchEvent(const SDL_Event& event) {
  handleEvent(event);
}

void Window::handleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    closeRequested_ = true;
    if (Runtime::exists()) Runtime::current().requestQuit(0);
  } else if (e.type == SDL_WINDOWEVENT && window_ &&
             e.window.windowID == SDL_GetWindowID(window_)) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED: {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        if (dw > 0 && dh > 0) {
          width_ = dw;
          height_ = dh;
        }
        break;
      }
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_FOCUS_LOST: {
        bool f = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        if (f != focused_) {
          focused_ = f;
          Log::info(f ? "Window: focus gained" : "Window: focus lost");
          for (size_t i = 0; i < focusListeners_.size(); ++i) focusListeners_[i].fn(f);
        }
        break;
      }
      default:
        break;
    }
  }
  // Index loop: a listener may add another one.
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i].fn(e);
}

void Window::beginFrame() {
  // One pump for the whole process: input and UI listen here.
  if (!pumpEvents_ || !SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e);
}

}  // namespace engine
