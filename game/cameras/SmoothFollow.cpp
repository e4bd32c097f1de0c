/*
 * A start sequence applies the stored resolution, waits for the end of the frame and then fetches
 * the target's rigid body. Until that body is found the frame tick returns early. After that, each
 * tick eases the camera's heading and height separately, with the heading's rate drawn from the
 * vehicle's speed, then sets the position and finally the aim.
 */
#include "game/cameras/SmoothFollow.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/state/PrefKeys.h"
#include "platform/touch_input/TouchInput.h"

namespace {
constexpr float kWideAspect = 1.7777778f;

struct ScreenSize {
  int height;
  int width;
};
constexpr ScreenSize kResolutions[] = {{506, 900}, {720, 1280}, {1080, 1920}};
}  // namespace

void SmoothFollow::onFirstFrame() {
  startSequence(startUp());
}

engine::Sequence SmoothFollow::startUp() {
  // The preference holds a screen height, matched against the table; a value not listed there
  // leaves resolution and aspect unchanged.
  const int32_t chosen = engine::Prefs::getInt(kResolution.name, kResolution.def);
  for (const ScreenSize& s : kResolutions) {
    if (s.height != chosen) continue;
    platform::TouchInput::get().setScreenResolution(s.width, s.height, true);
    if (auto* cam = object().getComponent<engine::Camera>()) cam->setAspect(kWideAspect);
  }
  co_await engine::endOfFrame();
  if (target) CarRigidBody = target->object().getComponent<engine::Rigidbody>();
}

void SmoothFollow::onFrameTick() {
  if (!target || !CarRigidBody) return;
  const float wantedHeading = target->eulerAngles().y;
  // The offset is turned by the heading alone, so pitch and roll of the vehicle do not swing the
  // look point.
  const engine::Vec3 lookPoint =
      target->position() + engine::Quat::angleAxis(wantedHeading, engine::Vec3::up()) * offset;
  const float wantedHeight = lookPoint.y + height;
  float heading = transform().eulerAngles().y;
  float currentHeight = transform().position().y;

  const float speed = CarRigidBody->velocity().length();
  // Overwritten each frame, so the scene's value has no effect. Speed 5 gives a factor of 0.375
  // and a damping of 1.125; at standstill it is 0 and the heading holds.
  rotationDamping = engine::mathf::lerp(0.0f, 3.0f, speed * 3.0f / 40.0f);
  const float dt = engine::Time::deltaTime();
  // lerpAngle takes the short way round, so passing from 359 to 1 does not swing the camera
  // through a full circle.
  heading = engine::mathf::lerpAngle(heading, wantedHeading, rotationDamping * dt);
  currentHeight = engine::mathf::lerp(currentHeight, wantedHeight, heightDamping * dt);

  engine::Vec3 p = lookPoint - engine::Quat::angleAxis(heading, engine::Vec3::up()) *
                                   engine::Vec3::forward() * distance;
  // The height is eased on its own and replaces the look point's height in p.
  p.y = currentHeight;
  transform().setPosition(p);
  transform().lookAt(lookPoint);
}

ENGINE_REGISTER_TYPE(SmoothFollow, "SmoothFollow") {
  type.field("target", &SmoothFollow::target)
      .field("distance", &SmoothFollow::distance)
      .field("height", &SmoothFollow::height)
      .field("heightDamping", &SmoothFollow::heightDamping)
      .field("rotationDamping", &SmoothFollow::rotationDamping)
      .field("offset", &SmoothFollow::offset);
}
