#pragma once
#include <optional>

namespace zor {

class DeviceUtil {
 public:
  static float DeviceDiagonalSizeInInches();
  // Android devices above 6.5 inches; decided once.
  static bool IsTablet();
  static void ForgetForTests() { _IsTablet.reset(); }

 private:
  static std::optional<bool> _IsTablet;
};

}  // namespace zor
