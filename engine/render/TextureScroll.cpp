/*
 * Advances a texture offset by `speed` times the frame time and writes it to the material of the
 * MeshRenderer on the same object.
 */
#include "engine/render/TextureScroll.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void TextureScroll::onFrameTick() {
  auto* r = object().getComponent<MeshRenderer>();
  if (!r) return;
  float dt = Time::deltaTime();
  // Kept within one repeat so the offset never loses precision.
  offset_ = {std::fmod(offset_.x + speed.x * dt, 1.0f), std::fmod(offset_.y + speed.y * dt, 1.0f)};
  // fmod keeps the sign, so a negative speed gives offsets above -1.
  r->material().setMainTextureOffset(offset_);
}

ENGINE_REGISTER_TYPE(TextureScroll, "TextureScroll") { type.field("speed", &TextureScroll::speed); }

}  // namespace engine
