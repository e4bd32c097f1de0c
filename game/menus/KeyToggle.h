#pragma once
// A keyboard shortcut for a panel: the key switches the object on or off
// (Escape and the taxi city's drop-down menu).
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class KeyToggle : public engine::Behaviour {
 public:
  std::string key = "escape";
  engine::Ref<engine::SceneObject> target;

  void onFrameTick() override;
};
