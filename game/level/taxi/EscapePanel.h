#pragma once
// Escape in the taxi city: a small panel to resume or quit. The game stands
// still while it is open.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class EscapePanel : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> panel;

  void onFrameTick() override;
  void onDeactivate() override;

  // Bound to the panel's buttons.
  void Resume();
  void Quit();

  bool isOpen() const { return open_; }

 private:
  void open();
  bool open_ = false;
  float timeScaleBefore_ = 1.0f;
};
