/*
 * Answers false when no engine runtime exists, and otherwise relies on the engine's reachability
 * state.
 */
#include "game/ads/util/NetworkUtil.h"

#include "engine/core/Runtime.h"
#include "engine/net/Net.h"

namespace zor {

bool NetworkUtil::HasNetworkConnection() {
  if (!engine::Runtime::exists()) return false;
  return engine::net::reachability() != engine::net::Reachability::NotReachable;
}

}  // namespace zor
