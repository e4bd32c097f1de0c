#pragma once
// A free-fly test camera: mouse to look, W A S D or the arrows to move,
// mouse buttons to rise, sink or jump to a fixed height, the wheel to zoom.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

class FPS_Camera : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> FPSCam;
  float HSpeed = 0.0f;
  float VSpeed = 0.0f;
  bool invert = true;
  float Speed = 0.0f;
  float h = 0.0f;  // not used
  float v = 0.0f;  // not used
  float i = -1.0f;

  void onFirstFrame() override;
  void onFrameTick() override;
};
