#pragma once
// Free-look orbit camera: one-finger drags turn it about its target, a
// two-finger pinch or the scroll wheel zooms. In a level the target is the
// vehicle (tag "Player"), in the showroom the one set in the scene.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"

class CameraMove : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> target;
  float distance = 1.5f;
  int32_t cameraSpeed = 5;
  float xSpeed = 175.0f;
  float ySpeed = 75.0f;
  float pinchSpeed = 0.0f;
  float lastDist = 0.0f;
  float curDist = 0.0f;
  int32_t yMinLimit = 10;
  int32_t yMaxLimit = 80;
  int32_t xLimMin = -90;  // kept for the scene; yaw is not limited
  int32_t xLimMax = 140;
  float minDistance = 0.5f;
  float maxDistance = 1.5f;
  float x = 0.0f;
  float y = 0.0f;
  engine::Touch touch;
  bool canDrag = false;
  bool isGarage = false;
  float newXValue = -15.0f;
  float yOffset = 0.0f;

  void onFirstFrame() override;
  void onFrameTick() override;
  static float ClampAngle(float angle, float min, float max);

 private:
  engine::Sequence startUp();
};
