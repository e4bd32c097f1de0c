#pragma once
// An orbiting view around a target, turned by dragging: it eases into
// place, sways gently, leans a little toward the drag, comes closer when it
// looks from below and stops in front of obstacles on its layer mask.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class Orbit : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> target;
  int32_t lineOfSightMask = 0;
  float smoothTime = 0.15f;
  float smoothRotate = 0.1f;
  float xSpeed = 150.0f;
  float ySpeed = 150.0f;
  float yMinLimit = -40.0f;
  float yMaxLimit = 60.0f;
  float cameraDistance = 2.5f;
  engine::Vec3 targetOffset{};
  bool visibleMouseCursor = true;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float xSmooth = 0.0f;
  float ySmooth = 0.0f;
  float zSmooth = 0.0f;
  float xSmooth2 = 0.0f;
  float ySmooth2 = 0.0f;
  float distance = 10.0f;
  float xVelocity = 0.0f;
  float yVelocity = 0.0f;
  float zVelocity = 0.0f;
  float xSmooth2Velocity = 0.0f;
  float ySmooth2Velocity = 0.0f;
  engine::Vec3 posVelocity{};
  float distanceVelocity = 0.0f;
  engine::Vec3 targetPos{};
  engine::Quat rotation;

  void onFirstFrame() override;
  void onLateTick() override;

  static float ClampAngle(float angle, float min, float max);
  static float CameraMotion(float speed, float amplitude);
  float AdjustLineOfSight(engine::Vec3 from, engine::Vec3 direction);
};
