#pragma once
// The vehicle package's scene pieces that other behaviours talk to: a car's
// fittings (handle, door, seat, driver flag and camera views), the control
// manager (control mode, shared driving flag, get-in prompt) and the traffic
// manager (the vehicle follow camera and the on-foot camera).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace platform {

// The camera views a vehicle offers its follow camera.
struct CameraViewSetting {
  std::vector<engine::Ref<engine::Transform>> cameraViewPoints;
  float distance = 6.0f;
  float height = 1.8f;
  float angle = 12.0f;
};

// On the root of an enterable car.
class CarComponents final : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> handleTrigger;
  engine::Ref<engine::Transform> door;
  engine::Ref<engine::Transform> sitPoint;
  CameraViewSetting cameraViewSetting;
  bool driving = true;  // set: the driver figure sits in the seat; clear: at the handle
};

enum ControlMode : int32_t { kControlSimple = 1, kControlTouch = 2 };

// One per scene that lets the player get in and out of vehicles.
class ControlManager final : public engine::Behaviour {
 public:
  int32_t controlMode = kControlSimple;
  engine::Ref<engine::SceneObject> getInPrompt;
  // On desktop, looking around with the mouse takes this button held (-1: no button).
  int32_t mouseLookButton = -1;
  // Raised by the on-screen get-in control, lowered by get-out.
  static inline bool driving = false;

  static ControlManager* instance();
  void onActivate() override;
  void onDeactivate() override;
  void showGetInPrompt(bool show);
  // Bound to the on-screen get-in and get-out controls.
  void GetIn() { driving = true; }
  void GetOut() { driving = false; }
};

class TrafficManager final : public engine::Behaviour {
 public:
  engine::Ref<engine::Behaviour> vehicleCamera;
  engine::Ref<engine::Behaviour> onFootCamera;
  // Both cameras usually drive one camera object: a scene names that object
  // and the two behaviours' registered types, and they are found at creation.
  engine::Ref<engine::SceneObject> cameraObject;
  std::string vehicleCameraType = "VehicleCamera";
  std::string onFootCameraType;

  static TrafficManager* instance();
  void onCreate() override;
};

}  // namespace platform
