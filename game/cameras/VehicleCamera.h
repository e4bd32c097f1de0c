#pragma once
// The camera that follows the driven vehicle: a chase view that eases its
// heading and pitch after the vehicle's and pulls in when something stands
// between the vehicle and the camera, and fixed view points of the vehicle
// stepped through with the view key (C).
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

class VehicleCamera : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> target;
  float smooth = 0.3f;
  float distance = 5.0f;
  float height = 1.0f;
  float Angle = 20.0f;
  int32_t lineOfSightMask = 0;
  std::vector<engine::Ref<engine::Transform>> cameraSwitchView;
  engine::Ref<engine::SceneObject> Hand;
  engine::Ref<engine::SceneObject> Driver;
  int32_t Switch = 0;
  float yVelocity = 0.0f;
  float xVelocity = 0.0f;
  bool camch = false;
  float a = 0.0f;
  bool camstop = false;

  static constexpr int kViewKeyCode = 99;  // 'c'

  void onFrameTick() override;
  // Distance along `direction` from `from` to the first obstacle on
  // lineOfSightMask, at most `distance`.
  float AdjustLineOfSight(engine::Vec3 from, engine::Vec3 direction);
};

// Points the follow camera at the driven vehicle of a scene without an
// on-foot character (the taxi city; with one, `DriveVehicle` does it):
// until it has handed a live car over, the active car whose traffic status is "player" becomes the camera's
// target, with the car's own view points, distance, height and angle, and
// its hand and driver figures. A target the scene already set counts only
// once handed over, so its view points come along too.
class VehicleCameraHandOver : public engine::Behaviour {
 public:
  void onFirstFrame() override;
  void onFrameTick() override;

 private:
  engine::Ref<engine::Transform> handedOver_;
  bool characterPresent_ = false;
  engine::Ref<VehicleCamera> camera_;  // on this object, found once
};
