/*
 * Keeps the camera turned towards its target while flights move only its position. The buttons and
 * the key update targetPosition, and flyTo starts a sequence that runs alongside the ticks.
 */
#include "game/garage/GarageCamera.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Keys.h"
#include "platform/touch_input/TouchInput.h"

namespace {
engine::KeyCode nextViewKey() {
  static const engine::KeyCode code = engine::keyCode("n");
  return code;
}
}  // namespace

void GarageCamera::onFrameTick() {
  engine::Transform* t = target.get();
  // Without a target the view key is ignored as well.
  if (!t) return;
  transform().lookAt(t->position());
  if (platform::TouchInput::get().getKeyDown(nextViewKey())) NextTarget();
}

void GarageCamera::NextTarget() {
  int32_t last = static_cast<int32_t>(camPosition.size()) - 1;
  // Three viewpoints run 0, 1, 2, 0. An empty list gives last = -1 and index 0, which flyTo then
  // rejects.
  targetPosition = targetPosition >= last ? 0 : targetPosition + 1;
  flyTo(targetPosition);
}

void GarageCamera::DeActivateTarget() {
  // Only viewpoint 1 is left this way; any other stays.
  if (targetPosition != 1) return;
  targetPosition = 0;
  flyTo(0);
}

void GarageCamera::GoTarget(int32_t) {
  flyTo(targetPosition);
}

void GarageCamera::flyTo(int32_t viewpoint) {
  if (viewpoint < 0 || static_cast<size_t>(viewpoint) >= camPosition.size()) return;
  startSequence(fly(camPosition[static_cast<size_t>(viewpoint)]));
}

engine::Sequence GarageCamera::fly(engine::Vec3 end) {
  engine::Vec3 start = transform().position();
  float t = 0.0f;
  while (t < 1.0f) {
    co_await engine::nextFrame();
    t += engine::Time::deltaTime() * cameraMoveSpeed;
    // The cap makes the flight end exactly on the viewpoint. A speed of 2 takes half a second.
    transform().setPosition(engine::lerp(start, end, t < 1.0f ? t : 1.0f));
  }
}

ENGINE_REGISTER_TYPE(GarageCamera, "GarageCamera") {
  type.field("target", &GarageCamera::target)
      .field("camPosition", &GarageCamera::camPosition)
      .field("cameraMoveSpeed", &GarageCamera::cameraMoveSpeed)
      .field("targetPosition", &GarageCamera::targetPosition)
      .method("NextTarget", &GarageCamera::NextTarget)
      .method("DeActivateTarget", &GarageCamera::DeActivateTarget)
      .method("GoTarget", &GarageCamera::GoTarget);
}
