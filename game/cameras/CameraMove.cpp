/*
 * Keeps yaw in x, pitch in y and a zoom distance, and places the camera on a sphere around the
 * target from these three values. A start sequence reads the initial angles, finds the target
 * after a short wait and then sets the opening yaw. Each frame, input changes the three values
 * first, and the pose is computed from them last. Nothing moves until canDrag is set and both a
 * target and a camera component exist.
 */
#include "game/cameras/CameraMove.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

void CameraMove::onFirstFrame() {
  startSequence(startUp());
}

engine::Sequence CameraMove::startUp() {
  engine::Vec3 euler = transform().eulerAngles();
  // The names cross over: x holds the turn about the vertical axis (euler.y), y the tilt
  // (euler.x).
  x = euler.y;
  y = euler.x;
  if (auto* rb = object().getComponent<engine::Rigidbody>()) rb->setFreezeRotation(true);
  co_await engine::waitSeconds(0.3f);
  if (!isGarage)
    if (engine::SceneObject* player = object().scene().findWithTag("Player"))
      target = &player->transform();
  // Replaces the yaw read above, and any drag made during the wait; the pitch stays.
  x = newXValue;
}

void CameraMove::onFrameTick() {
  if (!canDrag || !target || !object().getComponent<engine::Camera>()) return;
  const auto& in = engine::Input::get();
  // Scaling by the current distance makes zoom proportional: an axis value of 0.1 at distance 1
  // adds 0.1, at 0.5 just 0.05.
  distance += in.getAxis("Mouse ScrollWheel") * distance;
  distance = engine::mathf::clamp(distance, minDistance, maxDistance);

  const auto touches = in.touches();
  if (touches.size() == 1 && touches[0].phase == engine::TouchPhase::Moved) {
    touch = touches[0];
    x += touch.deltaPosition.x * xSpeed * 0.02f;
    y -= touch.deltaPosition.y * ySpeed * 0.02f;
  }
  if (touches.size() > 1 && (touches[0].phase == engine::TouchPhase::Moved ||
                             touches[1].phase == engine::TouchPhase::Moved)) {
    curDist = (touches[0].position - touches[1].position).length();
    // This length has no sign, so the comparison of curDist with lastDist decides the direction of
    // the zoom. A pinchSpeed of 0, the default, turns pinching off.
    const float d = (touches[0].deltaPosition - touches[1].deltaPosition).length();
    if (curDist > lastDist)
      distance += d * pinchSpeed / 10.0f;
    else
      distance -= d * pinchSpeed / 10.0f;
    lastDist = curDist;
  }
  if (touches.size() == 2) {
    x += in.getAxis("Mouse X") * xSpeed * 0.02f;
    y -= in.getAxis("Mouse Y") * ySpeed * 0.02f;
  }
  y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));

  const engine::Quat rotation = engine::Quat::euler(y, x, 0.0f);
  const engine::Vec3 position =
      rotation * engine::Vec3{0, 0, -distance} + target->position() + engine::Vec3{0, yOffset, 0};
  // As a whole number, cameraSpeed acts as a switch here: 1 or more puts the camera at its place
  // at once, 0 or less leaves its position alone while the rotation still changes.
  const float t = engine::mathf::clamp01(static_cast<float>(cameraSpeed));
  transform().setPositionAndRotation(engine::lerp(transform().position(), position, t), rotation);
}

float CameraMove::ClampAngle(float angle, float min, float max) {
  // Folds by a single turn before limiting, so 370 becomes 10 and -400 becomes -40.
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return engine::mathf::clamp(angle, min, max);
}

ENGINE_REGISTER_TYPE(CameraMove, "CameraMove") {
  type.field("target", &CameraMove::target)
      .field("distance", &CameraMove::distance)
      .field("cameraSpeed", &CameraMove::cameraSpeed)
      .field("xSpeed", &CameraMove::xSpeed)
      .field("ySpeed", &CameraMove::ySpeed)
      .field("pinchSpeed", &CameraMove::pinchSpeed)
      .field("lastDist", &CameraMove::lastDist)
      .field("curDist", &CameraMove::curDist)
      .field("yMinLimit", &CameraMove::yMinLimit)
      .field("yMaxLimit", &CameraMove::yMaxLimit)
      .field("xLimMin", &CameraMove::xLimMin)
      .field("xLimMax", &CameraMove::xLimMax)
      .field("minDistance", &CameraMove::minDistance)
      .field("maxDistance", &CameraMove::maxDistance)
      .field("x", &CameraMove::x)
      .field("y", &CameraMove::y)
      .field("canDrag", &CameraMove::canDrag)
      .field("isGarage", &CameraMove::isGarage)
      .field("newXValue", &CameraMove::newXValue)
      .field("yOffset", &CameraMove::yOffset);
}
