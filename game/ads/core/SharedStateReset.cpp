// The ad package's process-wide state joins the game's test reset.
#include "game/ads/core/AdsMaster.h"
#include "game/ads/core/RemoteFileSync.h"
#include "game/ads/util/CLog.h"
#include "game/state/SharedState.h"

namespace {
const bool kResetRegistered = addSharedStateReset("zor.ad.AdsMaster", [] {
  zor::ad::AdsMaster::ResetStaticState();
  zor::ad::RemoteFileSync::ResetForTests();
  zor::CLog::ResetSwitches();
});
}  // namespace
