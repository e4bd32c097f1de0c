#pragma once
// On a parking level's fail panel: says why the level failed. The panel
// opens on the fourth hit and when the time limit runs out, and the
// manager's hit count, still there as the panel opens, tells which.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class ParkingFailReason : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> reasonText;

  void onActivate() override;

  static constexpr const char* kHitsText = "Four hits: that was one too many.";
  static constexpr const char* kTimeText = "The time ran out.";
};
