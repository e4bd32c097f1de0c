#pragma once
// The parking vehicle's controls: pedals and gear, steering, hand brake, a
// reverse gear with its indicator and alarm, the way-finding arrow toggle,
// the camera key and the pause key. Every frame tick it hands the parking
// car controller its five inputs. It also shows the on-screen steering set
// chosen in the control-scheme menu ("Controll").
#include <cstdint>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/vehicles/SteeringWheel.h"
#include "platform/parking_car/ParkingCarController.h"

class CarInput : public engine::Behaviour {
 public:
  engine::Ref<ParkingCarController> carController;
  engine::Ref<SteeringWheel> SW;
  float SteerInput = 0.0f;
  float ThrottleInput = 0.0f;
  float BrakeInput = 0.0f;
  float HandBrakeInput = 0.0f;

 private:
  bool started = false;

 public:
  std::shared_ptr<engine::Sprite> ReverseSprite_D;
  std::shared_ptr<engine::Sprite> ReverseSprite_R;
  engine::Ref<engine::Image> ReverseTarget;
  engine::Ref<engine::SceneObject> helperArrow;
  engine::Ref<engine::AudioSource> reverseAlarm;

 private:
  bool isReverseTemp = false;

 public:
  engine::Ref<engine::SceneObject> arrowControlls;
  engine::Ref<engine::SceneObject> steeringWheelControll;

 private:
  int32_t controllType = 0;

 public:
  float accelSensibility = 10.0f;
  float accelSmooth = 0.5f;

 private:
  bool ReverseGear = false;

 public:
  void onFirstFrame() override;
  void onFrameTick() override;

  void Throttle();
  void ThrottleRalease();
  void Brake(bool press);
  void HandBrake(bool press);
  void ToggleReverse();
  void ToggleHelper();
  void Steer(bool left);
  void SteerRelease();
  void ResetAxes();

  bool hasStarted() const { return started; }
  bool reverseGear() const { return ReverseGear; }
  bool reversing() const { return isReverseTemp; }
  int32_t controlScheme() const { return controllType; }

 private:
  engine::Sequence startUp();
  float tiltSteering();

  // Tilt reading.
  engine::Vec3 zeroAc;
  engine::Vec3 curAc;
  float GetAxisH = 0.0f;
  float velocityRef = 0.0f;
};
