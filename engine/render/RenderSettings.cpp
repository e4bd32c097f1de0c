/*
 * Holds the values a frame is shaded with (sky, ambient, fog, sun, window glow, exposure) and
 * swaps them as whole day or night sets. A look's name picks the set, which is written over the
 * fields and onto the linked sun light, if there is one. The renderer reads the fields afresh for
 * each camera, so a change shows in the next view drawn. Activation adds the object to the
 * renderer, and deactivation takes it out.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"

namespace engine {

// Null without a runtime, a renderer or settings in it, so callers must check.
RenderSettings* RenderSettings::active() {
  if (!Runtime::exists()) return nullptr;
  Renderer* r = Runtime::current().findService<Renderer>();
  return r ? r->settings() : nullptr;
}

// Leaves `look`, the linear fog distances and the sun and moon rotations as they were.
void RenderSettings::applyDay() {
  skyTopColor = {0.25f, 0.47f, 0.82f, 1};
  skyHorizonColor = {0.72f, 0.83f, 0.93f, 1};
  skyGroundColor = {0.38f, 0.37f, 0.35f, 1};
  ambientSkyColor = {0.55f, 0.62f, 0.72f, 1};
  ambientGroundColor = {0.32f, 0.29f, 0.26f, 1};
  ambientIntensity = 1.0f;
  fogMode = FogMode::ExponentialSquared;
  fogColor = {0.72f, 0.8f, 0.88f, 1};
  // At 100 m: (0.006 * 100)^2 = 0.36, and e^-0.36 leaves about 70% of the surface colour.
  fogDensity = 0.006f;
  sunSize = 0.04f;
  starIntensity = 0.0f;
  moonIntensity = 0.0f;
  windowGlow = 0.0f;
  exposure = 1.0f;
  // Matches the linked light below, so the sun has the same colour and strength when the scene has
  // no directional light.
  fallbackSunColor = {1.0f, 0.95f, 0.86f, 1};
  fallbackSunIntensity = 1.15f;
  if (Light* l = sun.get()) {
    l->color = {1.0f, 0.95f, 0.86f, 1};
    l->intensity = 1.15f;
  }
}

void RenderSettings::applyNight() {
  skyTopColor = {0.01f, 0.02f, 0.06f, 1};
  skyHorizonColor = {0.07f, 0.09f, 0.17f, 1};
  skyGroundColor = {0.03f, 0.03f, 0.04f, 1};
  ambientSkyColor = {0.16f, 0.2f, 0.32f, 1};
  ambientGroundColor = {0.06f, 0.06f, 0.08f, 1};
  ambientIntensity = 1.0f;
  fogMode = FogMode::ExponentialSquared;
  fogColor = {0.06f, 0.08f, 0.14f, 1};
  fogDensity = 0.008f;
  sunSize = 0.02f;  // the "sun" light is the moon
  starIntensity = 0.9f;
  moonIntensity = 1.0f;
  // Scales the renderer's warm glow colour to (0.5, 0.39, 0.225).
  windowGlow = 0.5f;
  exposure = 1.1f;
  fallbackSunColor = {0.55f, 0.63f, 0.9f, 1};
  fallbackSunIntensity = 0.22f;
  // Only colour and intensity change; the renderer takes the brightest directional light as its
  // sun, so another above 0.22 would replace this one.
  if (Light* l = sun.get()) {
    l->color = {0.55f, 0.63f, 0.9f, 1};
    l->intensity = 0.22f;
  }
}

void RenderSettings::setNight(bool night) {
  look = night ? "Night" : "Day";
  applyLook();
}

// Names match exactly; any other leaves the current values alone, which lets a custom look keep
// its own.
void RenderSettings::applyLook() {
  if (look == "Day")
    applyDay();
  else if (look == "Night")
    applyNight();
}

void RenderSettings::setLook(std::string name) {
  look = std::move(name);
  applyLook();
}

void RenderSettings::onActivate() {
  Renderer::get().add(*this);
}
// Looks the renderer up without assuming it exists, since either it or the runtime may already be
// gone.
void RenderSettings::onDeactivate() {
  if (Runtime::exists())
    if (Renderer* r = Runtime::current().findService<Renderer>()) r->remove(*this);
}
// After an earlier deactivation this reaches `remove` a second time, so `remove` must accept
// settings it no longer holds.
void RenderSettings::onDestroy() {
  onDeactivate();
}

ENGINE_REGISTER_ENUM(FogMode, "FogMode") {
  type.value("Off", FogMode::Off)
      .value("Linear", FogMode::Linear)
      .value("Exponential", FogMode::Exponential)
      .value("ExponentialSquared", FogMode::ExponentialSquared);
}

ENGINE_REGISTER_TYPE(RenderSettings, "RenderSettings") {
  // Bound to the bare member: writing it stores the name, while SetLook also applies the values.
  type.field("look", &RenderSettings::look)
      .field("skyTopColor", &RenderSettings::skyTopColor)
      .field("skyHorizonColor", &RenderSettings::skyHorizonColor)
      .field("skyGroundColor", &RenderSettings::skyGroundColor)
      .field("ambientSkyColor", &RenderSettings::ambientSkyColor)
      .field("ambientGroundColor", &RenderSettings::ambientGroundColor)
      .field("ambientIntensity", &RenderSettings::ambientIntensity)
      .field("fogMode", &RenderSettings::fogMode)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogDensity", &RenderSettings::fogDensity)
      .field("fogStartDistance", &RenderSettings::fogStartDistance)
      .field("fogEndDistance", &RenderSettings::fogEndDistance)
      .field("sunSize", &RenderSettings::sunSize)
      .field("starIntensity", &RenderSettings::starIntensity)
      .field("moonIntensity", &RenderSettings::moonIntensity)
      .field("moonRotation", &RenderSettings::moonRotation)
      .field("windowGlow", &RenderSettings::windowGlow)
      .field("exposure", &RenderSettings::exposure)
      .field("sun", &RenderSettings::sun)
      .field("fallbackSunRotation", &RenderSettings::fallbackSunRotation)
      .field("fallbackSunColor", &RenderSettings::fallbackSunColor)
      .field("fallbackSunIntensity", &RenderSettings::fallbackSunIntensity)
      .method("ApplyDay", &RenderSettings::applyDay)
      .method("ApplyNight", &RenderSettings::applyNight)
      .method("SetLook", &RenderSettings::setLook)
      .method("SetNight", &RenderSettings::setNight);
}

}  // namespace engine
