/*
 * Keeps one static gear flag and swaps two button objects to match it; static initialisers hand
 * the flag to the car controller as a callback and register its reset.
 */
#include "game/vehicles/GearChange.h"

#include "engine/core/Registry.h"
#include "game/state/SharedState.h"
#include "platform/vehicles/VehicleControl.h"

namespace {
void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (auto* p = o.get()) p->setActive(active);
}

// The car controller takes its reverse gear from these buttons.
const bool kGearSourceInstalled = [] {
  // The lambda reads the flag at call time, so later clicks count without installing it again.
  VehicleControl::reverseGear = [] { return GearChange::GearD; };
  return true;
}();
const bool kResetRegistered = addSharedStateReset("GearChange", [] { GearChange::GearD = false; });
}  // namespace

void GearChange::onFirstFrame() {
  GearD = false;
  // GearRR is left as the scene set it.
  setActive(GearDD, true);
}

void GearChange::GearDClick() {
  setActive(GearDD, false);
  setActive(GearRR, true);
  GearD = true;
}

void GearChange::GearRClick() {
  setActive(GearDD, true);
  setActive(GearRR, false);
  GearD = false;
}

ENGINE_REGISTER_TYPE(GearChange, "GearChange") {
  type.field("GearDD", &GearChange::GearDD)
      .field("GearRR", &GearChange::GearRR)
      .method("GearDClick", &GearChange::GearDClick)
      .method("GearRClick", &GearChange::GearRClick);
}
