#pragma once
// The parking level spawns its vehicle from a template, so the scene's
// on-screen controls and cameras cannot name it in the scene file. This
// link, on the controls, hands them to the spawned vehicle (tag "Player")
// at the first frame: the steering wheel, gear indicator and control sets
// go to its CarInput, the vehicle to the active follow camera, its way-finding
// arrow to the level's manager. Its operations let buttons reach the
// vehicle's CarInput; the R key toggles the gear for keyboard players.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/cameras/SmoothFollow.h"
#include "game/vehicles/CarInput.h"
#include "game/vehicles/SteeringWheel.h"

class PlayerVehicleLink : public engine::Behaviour {
 public:
  engine::Ref<SteeringWheel> SW;
  std::shared_ptr<engine::Sprite> ReverseSprite_D;
  std::shared_ptr<engine::Sprite> ReverseSprite_R;
  engine::Ref<engine::Image> ReverseTarget;
  engine::Ref<engine::SceneObject> arrowControlls;
  engine::Ref<engine::SceneObject> steeringWheelControll;

  void onFirstFrame() override;
  void onFrameTick() override;

  void ToggleReverse();
  void ToggleHelper();
  void ResetAxes();

  CarInput* vehicleInput() const { return input_.get(); }

 private:
  engine::Ref<CarInput> input_;
};

// Shows one series of the level scene: the child group of the series last
// chosen in the level menu ("ParkingSeries"), hiding the other two, before
// their level loaders start.
class SeriesSelect : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> Series;  // by VehicleType

  void onCreate() override;
};

// On the vehicle: its input's pause key sends "Pause" to the vehicle, and
// this hands it to the level's pause panel (PauseMen), which lives in the
// scene's interface rather than in the vehicle template, and sets the
// panel's caption back to its first entry as the pause button does.
class PauseRelay : public engine::Behaviour {
 public:
  void Pause();
};
