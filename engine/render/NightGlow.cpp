/*
 * Polls the active look each frame and rewrites the renderer's emission only when night turns to
 * day or back; no active settings count as day.
 */
#include "engine/render/NightGlow.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace engine {

void NightGlow::onFrameTick() {
  const RenderSettings* look = RenderSettings::active();
  int night = look && look->look == "Night" ? 1 : 0;
  if (night == shown_) return;
  auto* r = object().getComponent<MeshRenderer>();
  if (!r) return;
  // Recorded only once a renderer is found, so an object without one is tried again next tick.
  shown_ = night;
  r->material().emission = night ? this->night : day;
  if (hideByDay) r->setEnabled(night == 1);
}

ENGINE_REGISTER_TYPE(NightGlow, "NightGlow") {
  type.field("day", &NightGlow::day).field("night", &NightGlow::night).field("hideByDay", &NightGlow::hideByDay);
}

}  // namespace engine
