#pragma once
// A look-around camera turned by dragging ("Mouse X", "Mouse Y"), smoothed
// by averaging the recent samples, limited in yaw and pitch, and returned
// to its start when "Fire1" is released.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

enum class RotationAxes : int32_t { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

class CAM : public engine::Behaviour {
 public:
  RotationAxes axes = RotationAxes::MouseXAndY;
  float sensitivityX = 15.0f;
  float sensitivityY = 15.0f;
  float minimumX = -360.0f;
  float maximumX = 360.0f;
  float minimumY = -60.0f;
  float maximumY = 60.0f;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  std::vector<float> rotArrayX;
  float rotAverageX = 0.0f;
  std::vector<float> rotArrayY;
  float rotAverageY = 0.0f;
  bool a = false;
  float frameCounter = 20.0f;
  engine::Quat resetRotation;
  engine::Quat originalRotation;

  void onFirstFrame() override;
  void onFrameTick() override;
  void ResetCamera();
  static float ClampAngle(float angle, float min, float max);

 private:
  // Appends `sample`, drops the oldest once the history is full, and returns the mean.
  float average(std::vector<float>& samples, float sample) const;
};
