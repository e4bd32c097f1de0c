#pragma once
// Network reachability as the package reads it.

namespace zor {

class NetworkUtil {
 public:
  // True unless the device reports no network reachability at all.
  static bool HasNetworkConnection();
};

}  // namespace zor
