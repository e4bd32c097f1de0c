/*
 * Answers screen queries from the runtime's Window when there is one, and otherwise from
 * DeviceState, which holds the headless size, density and full-screen flag. Setters follow the
 * same split, except that setHeadlessScreen always writes DeviceState and also resizes a window
 * that is not shown.
 */
#include "engine/platform/Device.h"

#include <algorithm>

#include "engine/platform/Window.h"

namespace engine {

namespace {
DeviceState& state() {
  return Runtime::current().service<DeviceState>();
}
// Looks the window up without creating one, so callers must handle null.
Window* window() {
  return Runtime::current().findService<Window>();
}
}  // namespace

int Device::screenWidth() {
  if (Window* w = window()) return w->width();
  return state().width;
}

int Device::screenHeight() {
  if (Window* w = window()) return w->height();
  return state().height;
}

float Device::dpi() {
  // A window that is not shown (headless runs) has no display to ask.
  if (Window* w = window(); w && w->isOpen()) {
    float d = w->dpi();
    if (d > 0.0f) return d;
  }
  return state().dpi;
}

std::string Device::platformName() {
  return "Linux";
}

bool Device::fullScreen() {
  if (Window* w = window()) return w->fullscreen();
  return state().fullScreen;
}

void Device::setResolution(int width, int height, bool fullScreen) {
  // One bad dimension drops the whole request, including the full-screen change.
  if (width <= 0 || height <= 0) return;
  if (Window* w = window()) {
    w->setResolution(width, height, fullScreen);
    return;
  }
  DeviceState& s = state();
  s.width = width;
  s.height = height;
  s.fullScreen = fullScreen;
}

void Device::setHeadlessScreen(int width, int height, float dpi) {
  DeviceState& s = state();
  // Unlike setResolution, bad sizes are raised to 1 here: 0 by 600 becomes 1 by 600.
  s.width = std::max(1, width);
  s.height = std::max(1, height);
  s.dpi = dpi > 0.0f ? dpi : kDefaultDpi;
  // A headless window lays out and draws at this size too.
  if (Window* w = window(); w && !w->isOpen()) w->setResolution(s.width, s.height, s.fullScreen);
}

}  // namespace engine
