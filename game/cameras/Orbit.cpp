/*
 * Turns mouse or touch axes into wanted angles, then eases angles, distance and lean toward their
 * goals before placing the view around the target. The velocity fields carry the state of each
 * easing from one tick to the next, so each belongs to one value. The order in the tick matters:
 * the limited pitch sets the distance, the distance bounds the obstacle ray, and the new rotation
 * is applied before the position is worked out.
 */
#include "game/cameras/Orbit.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/cameras/LineOfSight.h"
#include "platform/touch_input/TouchInput.h"

using engine::Vec3;
namespace mathf = engine::mathf;

namespace {
// Signed degrees from an Euler angle in [0, 360).
float signedAngle(float deg) {
  // An upward tilt of 10 degrees can read as 350; it becomes -10, which fits the pitch limits
  // instead of being cut to yMaxLimit.
  return deg > 180.0f ? deg - 360.0f : deg;
}
}  // namespace

// Folds at most one full turn, then limits: 370 becomes 10 before the clamp.
float Orbit::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return mathf::clamp(angle, min, max);
}

float Orbit::CameraMotion(float speed, float amplitude) {
  // pingPong runs between 0 and amplitude; taking off half centres the sway on zero. Speed 2 with
  // amplitude 1 swings between -0.5 and 0.5, once back and forth per second.
  return mathf::pingPong(engine::Time::time() * speed, amplitude) - amplitude / 2.0f;
}

float Orbit::AdjustLineOfSight(Vec3 from, Vec3 direction) {
  // Uses the eased distance, not cameraDistance, as the reach, so a free view backs off by exactly
  // that much.
  return lineOfSight(from, direction, distance, lineOfSightMask);
}

void Orbit::onFirstFrame() {
  platform::TouchInput::get().setCursorVisible(visibleMouseCursor);
  Vec3 angles = transform().eulerAngles();
  x = angles.y;
  y = signedAngle(angles.x);
}

void Orbit::onLateTick() {
  engine::Transform* t = target.get();
  if (!t) return;
  auto& in = platform::TouchInput::get();
  const float dt = engine::Time::deltaTime();
  const float mouseX = in.getAxis("Mouse X");
  const float mouseY = in.getAxis("Mouse Y");
  // 1-3. Wanted angles and the drag that makes the view lean.
  x += mouseX * xSpeed * 0.02f;
  // An axis value of 1 at speed 150 changes the pitch by 3 degrees.
  y -= mouseY * ySpeed * 0.02f;
  xSmooth2 = mathf::smoothDamp(xSmooth2, mouseX / 5.0f, xSmooth2Velocity, 0.1f, dt);
  ySmooth2 = mathf::smoothDamp(ySmooth2, mouseY / 5.0f, ySmooth2Velocity, 0.1f, dt);
  // Must come before the distance step, which reads y: at -30 the goal is 2.5 - 1 = 1.5, and at 0
  // or above it stays 2.5.
  y = ClampAngle(y, yMinLimit, yMaxLimit);
  // 4. Closer when looking from below.
  distance = mathf::smoothDamp(distance, cameraDistance + mathf::clamp(y / 30.0f, -100.0f, 0.0f),
                               distanceVelocity, 0.2f, dt);
  // 5-6. Eased angles with a gentle sway.
  xSmooth = mathf::smoothDamp(xSmooth, x + CameraMotion(2, 1), xVelocity, smoothTime, dt);
  // x and y are eased as plain numbers; as x is never wrapped at 360, the yaw does not spin back
  // after a full turn.
  ySmooth = mathf::smoothDamp(ySmooth, y + CameraMotion(2, 0.5f), yVelocity, smoothTime, dt);
  zSmooth = mathf::smoothDamp(zSmooth, CameraMotion(1, 0.5f), zVelocity, smoothTime, dt);
  rotation = engine::Quat::euler(ySmooth, xSmooth, zSmooth);
  // 7. Lean toward the drag.
  Vec3 lean = transform().right() * mathf::clamp(xSmooth2, -0.4f, 0.4f) +
              Vec3{0, targetOffset.y - mathf::clamp(ySmooth2, -0.2f, 0.2f), 0};
  // The lean is built on the right axis of the previous tick's rotation, since the new one is not
  // applied yet.
  targetPos = engine::smoothDamp(targetPos, lean, posVelocity, smoothRotate, dt);
  // 8-9. Back off along the view, up to the first obstacle.
  Vec3 back = rotation * Vec3{0, 0, -1};
  // The ray starts at the leaned point, not at the bare target, so it follows the line the camera
  // backs off along, apart from the small offset added below.
  float d = AdjustLineOfSight(t->position() + targetPos, back);
  // Has to precede setPosition, because transformDirection there reads this rotation.
  transform().setRotation(rotation);
  transform().setPosition(t->position() + targetPos +
                          transform().transformDirection({targetOffset.x, 0, 0.1f}) + back * d);
}

ENGINE_REGISTER_TYPE(Orbit, "Orbit") {
  type.field("target", &Orbit::target)
      .field("lineOfSightMask", &Orbit::lineOfSightMask)
      .field("smoothTime", &Orbit::smoothTime)
      .field("smoothRotate", &Orbit::smoothRotate)
      .field("xSpeed", &Orbit::xSpeed)
      .field("ySpeed", &Orbit::ySpeed)
      .field("yMinLimit", &Orbit::yMinLimit)
      .field("yMaxLimit", &Orbit::yMaxLimit)
      .field("cameraDistance", &Orbit::cameraDistance)
      .field("targetOffset", &Orbit::targetOffset)
      .field("visibleMouseCursor", &Orbit::visibleMouseCursor)
      .field("x", &Orbit::x)
      .field("y", &Orbit::y)
      .field("z", &Orbit::z)
      .field("xSmooth", &Orbit::xSmooth)
      .field("ySmooth", &Orbit::ySmooth)
      .field("zSmooth", &Orbit::zSmooth)
      .field("xSmooth2", &Orbit::xSmooth2)
      .field("ySmooth2", &Orbit::ySmooth2)
      .field("distance", &Orbit::distance)
      .field("xVelocity", &Orbit::xVelocity)
      .field("yVelocity", &Orbit::yVelocity)
      .field("zVelocity", &Orbit::zVelocity)
      .field("xSmooth2Velocity", &Orbit::xSmooth2Velocity)
      .field("ySmooth2Velocity", &Orbit::ySmooth2Velocity)
      .field("posVelocity", &Orbit::posVelocity)
      .field("distanceVelocity", &Orbit::distanceVelocity)
      .field("targetPos", &Orbit::targetPos)
      .field("rotation", &Orbit::rotation);
}
