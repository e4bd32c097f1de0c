#pragma once
// The car the player drives in the taxi city: the active vehicle whose
// traffic status is "player".
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/VehicleControl.h"

inline VehicleControl* findPlayerTaxi() {
  for (VehicleControl* v : engine::Runtime::current().scene().findComponents<VehicleControl>()) {
    auto* ai = v->object().getComponent<platform::AIVehicle>();
    if (ai && ai->trafficStatus == platform::kTrafficPlayer) return v;
  }
  return nullptr;
}
