#pragma once
// The on-foot character's way into cars and bikes: standing in a vehicle's
// handle trigger and asking to drive walks the character onto the handle
// and through the animated get-in sequence into the seat, opens and closes
// the door, hands the view to the vehicle follow camera and the vehicle to
// the player; asking again plays the way out. While seated in a car it also
// swaps the on-screen controls, the music and a voice line.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class MeshRenderer;
class Rigidbody;
}  // namespace engine

namespace platform {
class AIVehicle;
class BikeComponents;
class BikeControl;
class CarComponents;
struct CameraViewSetting;
class NavMeshObstacle;
class ThirdPersonCharacter;
class ThirdPersonUserControl;
}  // namespace platform
class VehicleControl;

// The character's own parts, switched off while in a vehicle.
struct CharacterComponents {
  engine::Ref<engine::Rigidbody> myRigidbody;
  engine::Ref<engine::Collider> myCollider;
  engine::Ref<platform::NavMeshObstacle> myNavMeshObstacle;
  engine::Ref<platform::ThirdPersonCharacter> myThirdPersonCharacter;
  engine::Ref<platform::ThirdPersonUserControl> myThirdPersonUserControl;
};

enum class PlayerCarStatus : int32_t {
  Idle = 0,
  OpenDoor = 1,
  inCar = 2,
  RollDoor = 3,
  Sit = 4,
  OutCar = 5,
  CloseDoor = 6
};
enum class PlayerBikeStatus : int32_t { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };

class DriveVehicle : public engine::Behaviour {
 public:
  CharacterComponents characterComponents;
  PlayerCarStatus playerCarStatus = PlayerCarStatus::Idle;
  PlayerBikeStatus playerBikeStatus = PlayerBikeStatus::Idle;
  bool gettingOnCar = false;
  bool gettingOnBike = false;
  std::shared_ptr<engine::AudioClip> InCarMusic;
  std::shared_ptr<engine::AudioClip> OutCarMusic;
  engine::Ref<engine::Animator> m_Animator;
  engine::Ref<platform::CarComponents> carComponents;
  engine::Ref<platform::BikeComponents> bikeComponents;
  engine::Ref<engine::SceneObject> Drives;
  engine::Ref<engine::SceneObject> NDrives;
  engine::Ref<platform::AIVehicle> m_AIVehicle;
  engine::Ref<VehicleControl> m_VehicleControl;
  engine::Ref<platform::BikeControl> m_BikeControl;
  engine::Ref<engine::Transform> handleTrigger;
  engine::Ref<engine::Transform> door;
  engine::Ref<engine::Transform> sitPoint;
  engine::Ref<engine::AudioSource> Music;
  engine::Ref<engine::AudioSource> inMan01;
  engine::Ref<engine::AudioSource> inMan02;
  engine::Ref<engine::AudioSource> inMan03;
  engine::Ref<engine::AudioSource> inMan04;
  engine::Ref<engine::AudioSource> inMan05;
  bool DUI = false;
  engine::Ref<engine::SceneObject> DriveUi;
  engine::Ref<engine::SceneObject> NDriveUi;
  bool CanPlay = false;
  bool a = false;
  bool canman = false;

  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void onFirstFrame() override;
  void onFrameTick() override;

  void ComponentsStatus(bool active);
  void GetinCar();
  void GetinBike();
  engine::Sequence ManSound();
  void MusicStop();

 private:
  bool driveRequest() const;
  bool leaveRequest() const;
  float progress() const;
  void restartState();
  void setStatusParameter(const char* name, int value);
  void setFlag(const char* name, bool value);
  void moveToward(const engine::Ref<engine::Transform>& target);
  void turnToward(const engine::Ref<engine::Transform>& target);
  bool standsAt(const engine::Ref<engine::Transform>& target) const;
  void turnDoor(engine::Transform* hinge, float yaw, float degreesPerSecond);
  bool walkOntoHandle(const engine::Ref<engine::Transform>& seat);
  void beginSequence(const char* status, const char* flag, const char* state);
  void standUp();
  void setTrafficStatus(int32_t status);
  void playDoorSound(bool open);
  void handOverCamera(const platform::CameraViewSetting& view);
  void footCamera();
  void showGetInPrompt(bool show);
  void updateControlsMusicAndVoice();
  void showFootControls();
  void showNDrives(bool shown);
  void startMusic(bool inCar);

  std::vector<engine::Ref<engine::MeshRenderer>> nDrivesRenderers_;
};
