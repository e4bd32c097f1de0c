#pragma once
// Loading the GL driver (its libraries and its start-up work) is the
// slowest step of opening a window on a software renderer. A WindowWarmUp
// loads it on a worker, through EGL's display-less platform, while the main
// thread starts the runtime and connects to the display server; the
// window's own context then finds the driver loaded. Where EGL or that
// platform is missing it does nothing.
#include <memory>
#include <thread>

namespace engine {

class WindowWarmUp {
 public:
  WindowWarmUp();
  // Waits for the worker and lets go of its display (the driver stays
  // loaded while the window's context uses it): destroy it once the window
  // is open.
  ~WindowWarmUp();
  WindowWarmUp(const WindowWarmUp&) = delete;
  WindowWarmUp& operator=(const WindowWarmUp&) = delete;

 private:
  struct Egl;
  std::unique_ptr<Egl> egl_;  // set by the worker when it got a display
  void* display_ = nullptr;
  std::thread worker_;
};

}  // namespace engine
