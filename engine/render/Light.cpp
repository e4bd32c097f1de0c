/*
 * Keeps the Renderer's list of lights in step with activation and describes Light and its enums to
 * the registry under their scene names.
 */
#include "engine/render/Light.h"

#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"

namespace engine {

void Light::onActivate() {
  Renderer::get().add(*this);
}
void Light::onDeactivate() {
  // At shutdown the runtime or the renderer may already be gone; then there is no list to leave.
  if (Runtime::exists())
    if (Renderer* r = Runtime::current().findService<Renderer>()) r->remove(*this);
}
void Light::onDestroy() {
  onDeactivate();
}

ENGINE_REGISTER_ENUM(LightType, "LightType") {
  type.value("Directional", LightType::Directional)
      .value("Point", LightType::Point)
      .value("Spot", LightType::Spot);
}
ENGINE_REGISTER_ENUM(LightShadows, "LightShadows") {
  type.value("None", LightShadows::None)
      .value("Hard", LightShadows::Hard)
      .value("Soft", LightShadows::Soft);
}

ENGINE_REGISTER_TYPE(Light, "Light") {
  // Scenes spell this field "lightType" although the member is type, so renaming the string would
  // break their lookup.
  type.field("lightType", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle)
      .field("shadows", &Light::shadows)
      .field("shadowStrength", &Light::shadowStrength);
}

}  // namespace engine
