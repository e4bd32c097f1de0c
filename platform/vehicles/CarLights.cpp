/*
 * Each frame derives two flags, night and braking, and rewrites the lamps' emission and the beam's
 * enabled state when either flag has changed. Braking is read from the driven car's controller
 * while that has active control, otherwise from the traffic driver.
 */
#include "platform/vehicles/CarLights.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/VehicleControl.h"

namespace platform {

namespace {

// Emission of the lamps (their base colour stays as the material has it).
constexpr engine::Color kHeadDay{0.25f, 0.25f, 0.22f, 1};
constexpr engine::Color kHeadNight{1.6f, 1.5f, 1.2f, 1};
constexpr engine::Color kTailDay{0.3f, 0.0f, 0.0f, 1};
constexpr engine::Color kTailNight{0.9f, 0.05f, 0.02f, 1};
constexpr engine::Color kTailBrake{2.2f, 0.15f, 0.05f, 1};

}  // namespace

void CarLights::onCreate() {
  car_ = object().getComponent<VehicleControl>();
  traffic_ = object().getComponent<AIVehicle>();
}

bool CarLights::brakingNow() {
  if (auto* car = car_.get(); car && car->activeControl) {
    float t = car->throttleInput(), v = car->speed();
    // Throttle against the direction of travel is braking: -0.5 at speed 10 counts, while -0.5 at
    // rest is pulling away in reverse and does not.
    return (t < -0.05f && v > 0.5f) || (t > 0.05f && v < -0.5f);
  }
  if (auto* ai = traffic_.get()) {
    float v = ai->currentSpeed(), dt = engine::Time::deltaTime();
    // A drop from 10 to 9.9 in 0.02 s is 5 per second, above the limit of 1. The next line stores
    // the speed, so a second call in the same frame would miss the drop.
    bool slowing = dt > 0 && (lastSpeed_ - v) / dt > 1.0f;
    lastSpeed_ = v;
    return slowing || v < 0.3f;
  }
  return false;
}

void CarLights::onFrameTick() {
  const engine::RenderSettings* look = engine::RenderSettings::active();
  bool night = look && look->look == "Night";
  bool braking = brakingNow();
  // applied_ forces the first write even when both flags are still false.
  if (applied_ && night == night_ && braking == braking_) return;
  night_ = night;
  braking_ = braking;
  apply();
}

void CarLights::apply() {
  applied_ = true;
  if (auto* h = headlights.get()) h->material().emission = night_ ? kHeadNight : kHeadDay;
  if (auto* t = taillights.get()) t->material().emission = braking_ ? kTailBrake : (night_ ? kTailNight : kTailDay);
  if (auto* b = beam.get()) b->setEnabled(night_);
}

ENGINE_REGISTER_TYPE(CarLights, "CarLights") {
  type.field("headlights", &CarLights::headlights)
      .field("taillights", &CarLights::taillights)
      .field("beam", &CarLights::beam);
}

}  // namespace platform
