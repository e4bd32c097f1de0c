#pragma once
// The showroom camera: always looks at the vehicle and flies between fixed
// viewpoints (the N key or a button). Flights are not cancelled: two at once
// both move the camera, and the later one's end wins.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"

class GarageCamera : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> target;
  std::vector<engine::Vec3> camPosition;
  float cameraMoveSpeed = 1.0f;
  int32_t targetPosition = 0;

  void onFrameTick() override;

  void NextTarget();
  void DeActivateTarget();
  void GoTarget(int32_t unused);
  void SetTarget(engine::Transform* newTarget) { target = newTarget; }

 private:
  void flyTo(int32_t viewpoint);
  engine::Sequence fly(engine::Vec3 end);
};
