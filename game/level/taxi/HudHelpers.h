#pragma once
// Small helpers of the taxi city's screen and level bounds.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

// Switches its own object off one second after it appears.
class UIHide : public engine::Behaviour {
 public:
  void onActivate() override;

 private:
  engine::Sequence hideLater();
};

// The same after half a second.
class ACTIVEFLASE : public engine::Behaviour {
 public:
  void onActivate() override;

 private:
  engine::Sequence hideLater();
};

// On a trigger volume around the playable area's edge: the player's vehicle
// leaving the city restarts it.
class WORLD : public engine::Behaviour {
 public:
  void onTriggerEnter(engine::Collider& other) override;
};

// Holds the driven vehicle still while the complete or fail panel is up.
class Disable : public engine::Behaviour {
 public:
  engine::Ref<engine::Rigidbody> my;
  engine::Ref<engine::SceneObject> DriverGui;
  engine::Ref<engine::SceneObject> NDriverGui;

  void onFrameTick() override;
};
