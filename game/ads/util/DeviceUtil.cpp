/*
 * Estimates the screen diagonal from pixel size and dpi, and caches the tablet verdict drawn from
 * it.
 */
#include "game/ads/util/DeviceUtil.h"

#include <cmath>

#include "engine/platform/Device.h"

namespace zor {

std::optional<bool> DeviceUtil::_IsTablet;

float DeviceUtil::DeviceDiagonalSizeInInches() {
  float dpi = engine::Device::dpi();
  // Avoids dividing by zero; the resulting size of 0 makes IsTablet answer false.
  if (dpi <= 0.0f) return 0.0f;
  float w = static_cast<float>(engine::Device::screenWidth()) / dpi;
  float h = static_cast<float>(engine::Device::screenHeight()) / dpi;
  return std::sqrt(w * w + h * h);
}

bool DeviceUtil::IsTablet() {
  if (!_IsTablet)
    _IsTablet = engine::Device::platformName() == "Android" && DeviceDiagonalSizeInInches() > 6.5f;
  return *_IsTablet;
}

}  // namespace zor
