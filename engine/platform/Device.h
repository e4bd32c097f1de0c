#pragma once
// Device queries: screen size in pixels, dots per inch, platform name.
//
// The screen is the window's when one exists (see Window.h); otherwise a
// headless screen whose size and density can be set (1280x720 at 96 dpi;
// a window that is not shown takes the size too).
#include <string>

#include "engine/core/Runtime.h"

namespace engine {

class Device {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;
  static constexpr float kDefaultDpi = 96.0f;

  static int screenWidth();
  static int screenHeight();
  static float dpi();
  // "Linux" on this build.
  static std::string platformName();
  static bool fullScreen();

  // Asks for a new screen resolution: the window applies it; without a
  // window the headless screen takes the size.
  static void setResolution(int width, int height, bool fullScreen);
  // The screen reported when there is no window (tests, headless runs).
  static void setHeadlessScreen(int width, int height, float dpi = kDefaultDpi);
};

// Per-runtime state behind Device.
class DeviceState final : public System {
 public:
  int width = Device::kDefaultWidth;
  int height = Device::kDefaultHeight;
  float dpi = Device::kDefaultDpi;
  bool fullScreen = false;
};

}  // namespace engine
