#pragma once
// Control choices: the taxi city's three on-screen layouts and the parking
// mode's steering scheme.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

// Three layouts, each a pair of objects: 0 = UIR with MUIR, 1 = UIL with
// MUIL, 2 = AUI with MAUI. The choice is kept under "CUIRmember".
class ChangeUi : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> UIR;
  engine::Ref<engine::SceneObject> UIL;
  engine::Ref<engine::SceneObject> AUI;
  engine::Ref<engine::SceneObject> MUIR;
  engine::Ref<engine::SceneObject> MUIL;
  engine::Ref<engine::SceneObject> MAUI;
  int32_t CUIR = 0;
  bool ccan = false;

  void onFirstFrame() override;
  void onFrameTick() override;

  void UIClick();

 private:
  // Shows layout `layout`'s pair and hides the other four; nothing for
  // values outside 0..2.
  void show(int32_t layout);
};

// The parking mode's control-scheme buttons: 0 on-screen arrows, 1 on-screen
// steering wheel, 2 neither.
class ControllSelection : public engine::Behaviour {
 public:
  void SelectControl(int32_t n);
  void SetFalse(engine::SceneObject* obj);
};

// Marks the scheme in use among the control-scheme buttons: on each button,
// `mark` shows while the panel is open exactly when the stored scheme is
// `choice`, so a player opening the panel sees what they play with.
class ControlChoiceMark : public engine::Behaviour {
 public:
  int32_t choice = 0;
  engine::Ref<engine::SceneObject> mark;

  void onActivate() override;
};
