#include "game/ads/util/NetworkUtil.h"

namespace zor {

bool NetworkUtil::HasNetworkConnection() { return true; }

}  // namespace zor
