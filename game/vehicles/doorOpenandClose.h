#pragma once
// A door the player opens with E and closes with F from inside its trigger
// volume, with "open" and "close" prompts and a sound object for each way.
// `OpenRightDoor` only holds the door's animator for animation bindings.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

class doorOpenandClose : public engine::Behaviour {
 public:
  bool T_ActivatedOpen = true;
  bool T_ActivatedClose = false;
  bool activateTrigger = false;
  engine::Ref<engine::SceneObject> textO;
  engine::Ref<engine::SceneObject> textC;
  engine::Ref<engine::Animator> animator;
  bool doorOpen = false;
  engine::Ref<engine::SceneObject> doorOpenSound;
  engine::Ref<engine::SceneObject> doorCloseSound;

  void onFirstFrame() override;
  void onFrameTick() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

  void doorController(std::string direction);
};

class OpenRightDoor : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;
};
