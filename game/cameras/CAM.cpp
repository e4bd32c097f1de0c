/*
 * Turns an object with the mouse, in the way of a look-around camera. The first frame records the
 * starting rotation; each tick then adds scaled mouse movement to running angles, averages them
 * over recent samples, clamps the averages and applies them on top of the starting rotation. Since
 * the rotation is rebuilt from that start each time, rounding errors do not pile up. The axes
 * field picks which angles take part.
 */
#include "game/cameras/CAM.h"

#include <cmath>
#include <numeric>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "platform/touch_input/TouchInput.h"

using engine::Quat;
using engine::Vec3;

namespace {
Quat yaw(float degrees) {
  return Quat::angleAxis(degrees, {0, 1, 0});
}
Quat pitch(float degrees) {
  // The axis is negative X, so a positive angle here equals a negative turn about X.
  return Quat::angleAxis(degrees, {-1, 0, 0});
}
std::string describe(Quat q) {
  return "(" + std::to_string(q.x) + ", " + std::to_string(q.y) + ", " + std::to_string(q.z) +
         ", " + std::to_string(q.w) + ")";
}
}  // namespace

void CAM::onFirstFrame() {
  // Keeps physics from turning the body, which would compete with the rotation set on each tick.
  if (auto* rb = object().getComponent<engine::Rigidbody>()) rb->setFreezeRotation(true);
  originalRotation = transform().localRotation();
  resetRotation = originalRotation;
}

float CAM::ClampAngle(float angle, float min, float max) {
  // Drops whole turns before clamping and keeps the sign: 370 becomes 10 and -370 becomes -10.
  angle = std::fmod(angle, 360.0f);
  return engine::mathf::clamp(angle, min, max);
}

float CAM::average(std::vector<float>& samples, float sample) const {
  samples.push_back(sample);
  // Drops the oldest sample once the list reaches frameCounter, so a value of 20 averages over at
  // most 19 samples. frameCounter has to exceed 1, so that a sample remains to divide by.
  if (static_cast<float>(samples.size()) >= frameCounter) samples.erase(samples.begin());
  return std::accumulate(samples.begin(), samples.end(), 0.0f) / static_cast<float>(samples.size());
}

void CAM::ResetCamera() {
  // Clears the running angles but not the sample lists, so earlier samples still weigh in the
  // averages until they drop out.
  rotationX = 0.0f;
  rotationY = 0.0f;
  transform().setLocalRotation(resetRotation);
  transform().setRotation(resetRotation);
}

void CAM::onFrameTick() {
  auto& in = platform::TouchInput::get();
  if (in.getButtonUp("Fire1")) {
    ResetCamera();
    engine::Log::info(describe(transform().localRotation()));
  }
  switch (axes) {
    case RotationAxes::MouseXAndY:
      rotAverageX = 0.0f;
      rotAverageY = 0.0f;
      rotationY += in.getAxis("Mouse Y") * sensitivityY;
      rotationX += in.getAxis("Mouse X") * sensitivityX;
      // The limits apply to the average, while rotationY itself runs on unclamped.
      rotAverageY = ClampAngle(average(rotArrayY, rotationY), minimumY, maximumY);
      rotAverageX = ClampAngle(average(rotArrayX, rotationX), minimumX, maximumX);
      // The order matters: with yaw first, the pitch turns about the already yawed sideways axis.
      // Swapping the two would tilt the horizon.
      transform().setLocalRotation(originalRotation * yaw(rotAverageX) * pitch(rotAverageY));
      break;
    case RotationAxes::MouseX:
      rotAverageX = 0.0f;
      rotationX += in.getAxis("Mouse X") * sensitivityX;
      rotAverageX = ClampAngle(average(rotArrayX, rotationX), minimumX, maximumX);
      transform().setLocalRotation(originalRotation * yaw(rotAverageX));
      break;
    // Handles MouseY and any value outside the enum.
    default:
      rotAverageY = 0.0f;
      rotationY += in.getAxis("Mouse Y") * sensitivityY;
      rotAverageY = ClampAngle(average(rotArrayY, rotationY), minimumY, maximumY);
      transform().setLocalRotation(originalRotation * pitch(rotAverageY));
      engine::Log::info(std::to_string(rotationX));
      break;
  }
}

ENGINE_REGISTER_ENUM(RotationAxes, "RotationAxes") {
  type.value("MouseXAndY", RotationAxes::MouseXAndY)
      .value("MouseX", RotationAxes::MouseX)
      .value("MouseY", RotationAxes::MouseY);
}

ENGINE_REGISTER_TYPE(CAM, "CAM") {
  type.field("axes", &CAM::axes)
      .field("sensitivityX", &CAM::sensitivityX)
      .field("sensitivityY", &CAM::sensitivityY)
      .field("minimumX", &CAM::minimumX)
      .field("maximumX", &CAM::maximumX)
      .field("minimumY", &CAM::minimumY)
      .field("maximumY", &CAM::maximumY)
      .field("rotationX", &CAM::rotationX)
      .field("rotationY", &CAM::rotationY)
      .field("rotArrayX", &CAM::rotArrayX)
      .field("rotAverageX", &CAM::rotAverageX)
      .field("rotArrayY", &CAM::rotArrayY)
      .field("rotAverageY", &CAM::rotAverageY)
      .field("a", &CAM::a)
      .field("frameCounter", &CAM::frameCounter)
      .field("resetRotation", &CAM::resetRotation)
      .field("originalRotation", &CAM::originalRotation)
      .method("ResetCamera", &CAM::ResetCamera);
}
