/*
 * Gives other code a way to find the scene's control and traffic managers, and registers the
 * package's types and fields by name. On activation the control manager resets the shared driving
 * flag, hides the prompt and hands its look button to the touch input; deactivation takes the
 * button back. The traffic manager fills in its camera references at creation.
 */
#include "platform/vehicles/VehiclePackage.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "platform/touch_input/TouchInput.h"

namespace platform {

// Searches the current scene on every call and caches nothing, so a scene change leaves no stale
// pointer here.
ControlManager* ControlManager::instance() {
  if (!engine::Runtime::exists()) return nullptr;
  return engine::Runtime::current().scene().findComponent<ControlManager>();
}

// Every scene starts on foot.
void ControlManager::onActivate() {
  // The flag is static and outlives the component, so without this a drive in one scene would
  // carry over into the next.
  driving = false;
  showGetInPrompt(false);
  TouchInput::get().mouseLookButton = mouseLookButton;
}

void ControlManager::onDeactivate() {
  // The runtime may already be gone during shutdown, so the input is touched only while one
  // exists.
  if (engine::Runtime::exists()) TouchInput::get().mouseLookButton = -1;
}

void ControlManager::showGetInPrompt(bool show) {
  if (auto* p = getInPrompt.get()) p->setActive(show);
}

TrafficManager* TrafficManager::instance() {
  if (!engine::Runtime::exists()) return nullptr;
  return engine::Runtime::current().scene().findComponent<TrafficManager>();
}

namespace {
// Returns the first behaviour whose registered name matches, in component order. An empty name
// matches nothing and gives null.
engine::Behaviour* behaviourNamed(engine::SceneObject& o, const std::string& type) {
  for (auto& c : o.components())
    if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && !type.empty() && b->typeName() == type) return b;
  return nullptr;
}
}  // namespace

void TrafficManager::onCreate() {
  engine::SceneObject* cam = cameraObject.get();
  if (!cam) return;
  // A reference that is already set wins; the type name is used only to fill a gap.
  if (!vehicleCamera) vehicleCamera = behaviourNamed(*cam, vehicleCameraType);
  if (!onFootCamera) onFootCamera = behaviourNamed(*cam, onFootCameraType);
}

ENGINE_REGISTER_RECORD(CameraViewSetting, "CameraViewSetting") {
  type.field("cameraViewPoints", &CameraViewSetting::cameraViewPoints)
      .field("distance", &CameraViewSetting::distance)
      .field("height", &CameraViewSetting::height)
      .field("angle", &CameraViewSetting::angle);
}

ENGINE_REGISTER_TYPE(CarComponents, "CarComponents") {
  type.field("handleTrigger", &CarComponents::handleTrigger)
      .field("door", &CarComponents::door)
      .field("sitPoint", &CarComponents::sitPoint)
      .field("cameraViewSetting", &CarComponents::cameraViewSetting)
      .field("driving", &CarComponents::driving);
}

// GetIn and GetOut are registered as methods so that controls can be bound to them by name.
ENGINE_REGISTER_TYPE(ControlManager, "ControlManager") {
  type.field("controlMode", &ControlManager::controlMode)
      .field("getInPrompt", &ControlManager::getInPrompt)
      .field("mouseLookButton", &ControlManager::mouseLookButton)
      .method("GetIn", &ControlManager::GetIn)
      .method("GetOut", &ControlManager::GetOut);
}

ENGINE_REGISTER_TYPE(TrafficManager, "TrafficManager") {
  type.field("vehicleCamera", &TrafficManager::vehicleCamera)
      .field("onFootCamera", &TrafficManager::onFootCamera)
      .field("cameraObject", &TrafficManager::cameraObject)
      .field("vehicleCameraType", &TrafficManager::vehicleCameraType)
      .field("onFootCameraType", &TrafficManager::onFootCameraType);
}

}  // namespace platform
