/*
 * Places the camera either on one of the vehicle's fixed view points or behind it in a chase. The
 * key count a decides Switch, Switch minus one picks an entry of cameraSwitchView, and a missing
 * entry falls through to the chase code. A second behaviour on the same object fills in the
 * target, view points, distances and figures from the player's car, and does so again once that
 * car is gone, inactive or no longer the target.
 */
#include "game/cameras/VehicleCamera.h"
#include "game/cameras/LineOfSight.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Keys.h"
#include "engine/physics/Collider.h"
#include "game/vehicles/GearChange.h"
#include "platform/touch_input/TouchInput.h"
#include "platform/vehicles/AIVehicle.h"
#include "platform/vehicles/ThirdPersonCharacter.h"
#include "platform/vehicles/VehiclePackage.h"

using engine::Quat;
using engine::Vec3;

namespace {

void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (auto* p = o.get()) p->setActive(active);
}

// Signed pitch in degrees from an Euler angle in [0, 360).
float signedAngle(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }

engine::KeyCode viewKey() {
  static const engine::KeyCode code = engine::keyCode("c");
  return code;
}

}  // namespace

float VehicleCamera::AdjustLineOfSight(Vec3 from, Vec3 direction) {
  return lineOfSight(from, direction, distance, lineOfSightMask);
}

// The count a carries over between ticks and Switch is derived from it: 0 gives 0, 2 gives 1, and
// 1 gives 2 or 3 depending on GearChange::GearD. The counts are small whole numbers, so comparing
// the floats for equality is exact.
void VehicleCamera::onFrameTick() {
  // 1. Figures for the interior view.
  if (Switch == 3) {
    // This reads the Switch left by the previous tick, since step 2 has not run yet, so the
    // figures change one tick after the view.
    setActive(Hand, true);
    setActive(Driver, false);
  } else {
    setActive(Hand, false);
    setActive(Driver, true);
  }
  // 2. View from the key count.
  if (a == 2.0f)
    Switch = 1;
  else if (a == 0.0f)
    Switch = 0;
  else if (a == 1.0f)
    Switch = GearChange::GearD ? 2 : 3;
  // 3. View key.
  if (platform::TouchInput::get().getKeyDown(viewKey())) {
    a += 1.0f;
    Switch = 2;
    camstop = true;
    camch = true;
    // The third press wraps the count: 2 becomes 3 and then 0, which brings the chase back on the
    // next tick.
    if (a >= 3.0f) {
      camch = false;
      camstop = false;
      a = 0.0f;
    }
    if (cameraSwitchView.size() < 2) Switch = 0;
  }
  engine::Transform& cam = transform();
  const float dt = engine::Time::deltaTime();
  // 4. View points. A vehicle with fewer views than the cycle asks for keeps
  // the chase view.
  if (Switch != 0) {
    auto index = static_cast<size_t>(Switch - 1);
    engine::Transform* v = index < cameraSwitchView.size() ? cameraSwitchView[index].get() : nullptr;
    if (v) {
      cam.setPosition(v->position());
      // The position jumps but the rotation eases: a frame of 0.02 s covers a tenth of the
      // remaining turn. The cap at 1 keeps a frame longer than 0.2 s from overshooting.
      cam.setRotation(engine::slerp(cam.rotation(), v->rotation(), std::min(1.0f, 5.0f * dt)));
      return;
    }
  }
  // 5. Chase.
  engine::Transform* t = target.get();
  if (!t) return;
  Vec3 camAngles = cam.eulerAngles();
  Vec3 targetAngles = t->eulerAngles();
  // A target pitch of 350 counts as -10, so with Angle at 20 the camera eases towards 10.
  float pitch = engine::mathf::smoothDampAngle(camAngles.x, signedAngle(targetAngles.x) + Angle, xVelocity,
                                               smooth, dt);
  float heading = engine::mathf::smoothDampAngle(camAngles.y, targetAngles.y, yVelocity, smooth, dt);
  cam.setEulerAngles({pitch, heading, 0.0f});
  // Taken from the rotation just set, so the camera looks straight at the pivot wherever it ends
  // up along this line.
  Vec3 back = cam.rotation() * Vec3{0, 0, -1};
  Vec3 pivot = t->position() + Vec3{0, height, 0};
  float d = AdjustLineOfSight(pivot, back);
  cam.setPosition(pivot + back * d);
}

// With an on-foot character, getting in hands the camera over itself.
void VehicleCameraHandOver::onFirstFrame() {
  characterPresent_ = engine::Runtime::current().scene().findComponent<platform::ThirdPersonCharacter>(true);
}

void VehicleCameraHandOver::onFrameTick() {
  if (characterPresent_) return;
  if (!camera_) camera_ = object().getComponent<VehicleCamera>();
  VehicleCamera* camera = camera_.get();
  if (!camera) return;
  engine::Transform* current = camera->target.get();
  // A handed-over car that is still the target and active ends the work here; otherwise the scene
  // is searched every tick until a player car turns up.
  if (current && current == handedOver_.get() && current->object().activeInHierarchy()) return;
  for (auto* fit : engine::Runtime::current().scene().findComponents<platform::CarComponents>()) {
    auto* ai = fit->object().getComponent<platform::AIVehicle>();
    if (!ai || ai->trafficStatus != platform::kTrafficPlayer) continue;
    const platform::CameraViewSetting& view = fit->cameraViewSetting;
    camera->cameraSwitchView = view.cameraViewPoints;
    camera->distance = view.distance;
    camera->height = view.height;
    camera->Angle = view.angle;
    camera->target = &fit->transform();
    engine::Transform* hand = fit->transform().find("Hand");
    engine::Transform* driver = fit->transform().find("Driver");
    camera->Hand = hand ? &hand->object() : nullptr;
    camera->Driver = driver ? &driver->object() : nullptr;
    // Start right behind the car instead of sweeping in from afar.
    Vec3 back = fit->transform().rotation() * Vec3{0, 0, -1};
    transform().setPosition(fit->transform().position() + Vec3{0, view.height, 0} + back * view.distance);
    transform().setEulerAngles({view.angle, fit->transform().eulerAngles().y, 0});
    // Speeds left over from the previous car would otherwise push the smoothing away from the pose
    // just set.
    camera->xVelocity = camera->yVelocity = 0.0f;
    handedOver_ = &fit->transform();
    return;
  }
}

ENGINE_REGISTER_TYPE(VehicleCamera, "VehicleCamera") {
  type.field("target", &VehicleCamera::target)
      .field("smooth", &VehicleCamera::smooth)
      .field("distance", &VehicleCamera::distance)
      .field("height", &VehicleCamera::height)
      .field("Angle", &VehicleCamera::Angle)
      .field("lineOfSightMask", &VehicleCamera::lineOfSightMask)
      .field("cameraSwitchView", &VehicleCamera::cameraSwitchView)
      .field("Hand", &VehicleCamera::Hand)
      .field("Driver", &VehicleCamera::Driver)
      .field("Switch", &VehicleCamera::Switch)
      .field("yVelocity", &VehicleCamera::yVelocity)
      .field("xVelocity", &VehicleCamera::xVelocity)
      .field("camch", &VehicleCamera::camch)
      .field("a", &VehicleCamera::a)
      .field("camstop", &VehicleCamera::camstop);
}

ENGINE_REGISTER_TYPE(VehicleCameraHandOver, "VehicleCameraHandOver") { (void)type; }
