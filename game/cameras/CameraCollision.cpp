/*
 * Records the camera's starting local offset as a direction and a length, then each frame casts a
 * line from the parent to the farthest allowed point and eases the camera along that direction.
 */
#include "game/cameras/CameraCollision.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

void CameraCollision::onCreate() {
  const engine::Vec3 local = transform().localPosition();
  dollyDir = local.normalized();
  distance = local.length();
}

void CameraCollision::onFrameTick() {
  engine::Transform* parent = transform().parent();
  if (!parent) return;
  const engine::Vec3 desired = parent->transformPoint(dollyDir * maxDistance);
  engine::RaycastHit hit;
  // Stopping at 87% of the hit distance leaves a gap before the obstacle: a hit at 3 gives 2.61,
  // while a hit at 1 gives 0.87, which minDistance raises to 1.
  if (engine::physics::linecast(parent->position(), desired, hit))
    distance = engine::mathf::clamp(hit.distance * 0.87f, minDistance, maxDistance);
  else
    distance = maxDistance;
  // With smooth 10 and a 0.02 s frame, a fifth of the remaining way is covered.
  transform().setLocalPosition(
      engine::lerp(transform().localPosition(), dollyDir * distance,
                   engine::mathf::clamp01(engine::Time::deltaTime() * smooth)));
}

ENGINE_REGISTER_TYPE(CameraCollision, "CameraCollision") {
  type.field("minDistance", &CameraCollision::minDistance)
      .field("maxDistance", &CameraCollision::maxDistance)
      .field("smooth", &CameraCollision::smooth)
      .field("dollyDir", &CameraCollision::dollyDir)
      .field("dollyDirAdjusted", &CameraCollision::dollyDirAdjusted)
      .field("distance", &CameraCollision::distance);
}
