/*
 * Cycles the on-screen control layouts, stores the parking control scheme and marks the stored
 * one. A click in ChangeUi only advances and saves the number; the next frame tick wraps it and
 * redraws, with ccan telling whether the display is up to date. ControllSelection and
 * ControlChoiceMark work together only through the stored kControll value.
 */
#include "game/menus/Controls.h"

#include "engine/core/Registry.h"
#include "engine/prefs/Prefs.h"
#include "game/state/PrefKeys.h"

// ---- ChangeUi ----

void ChangeUi::show(int32_t layout) {
  if (layout < 0 || layout > 2) return;
  // Row order is the layout number, so it must match the stored values.
  const engine::Ref<engine::SceneObject>* pairs[3][2] = {
      {&UIR, &MUIR}, {&UIL, &MUIL}, {&AUI, &MAUI}};
  for (int32_t l = 0; l < 3; ++l)
    for (const auto* o : pairs[l])
      if (*o) (*o)->setActive(l == layout);
}

void ChangeUi::onFirstFrame() {
  CUIR = engine::Prefs::getInt(kCUIRmember.name, kCUIRmember.def);
  show(CUIR);
}

void ChangeUi::onFrameTick() {
  // UIClick may save 3: after layout 2 the click stores 3, and this tick turns it into 0 before
  // showing it. A 3 read back at start is ignored by show() and wrapped here as well.
  if (CUIR > 2) CUIR = 0;
  if (!ccan) {
    show(CUIR);
    ccan = true;
  }
}

void ChangeUi::UIClick() {
  CUIR = CUIR + 1;
  ccan = false;
  engine::Prefs::setInt(kCUIRmember.name, CUIR);
}

ENGINE_REGISTER_TYPE(ChangeUi, "ChangeUi") {
  type.field("UIR", &ChangeUi::UIR)
      .field("UIL", &ChangeUi::UIL)
      .field("AUI", &ChangeUi::AUI)
      .field("MUIR", &ChangeUi::MUIR)
      .field("MUIL", &ChangeUi::MUIL)
      .field("MAUI", &ChangeUi::MAUI)
      .field("CUIR", &ChangeUi::CUIR)
      .field("ccan", &ChangeUi::ccan)
      .method("UIClick", &ChangeUi::UIClick);
}

// ---- ControllSelection ----

void ControllSelection::SelectControl(int32_t n) {
  engine::Prefs::setInt(kControll.name, n);
}

void ControllSelection::SetFalse(engine::SceneObject* obj) {
  if (obj) obj->setActive(false);
}

ENGINE_REGISTER_TYPE(ControllSelection, "ControllSelection") {
  type.method("SelectControl", &ControllSelection::SelectControl)
      .method("SetFalse", &ControllSelection::SetFalse);
}

// ---- ControlChoiceMark ----

void ControlChoiceMark::onActivate() {
  // Read on activation only, so a choice made while the panel is open moves the mark the next time
  // it opens.
  if (mark) mark->setActive(engine::Prefs::getInt(kControll.name, kControll.def) == choice);
}

ENGINE_REGISTER_TYPE(ControlChoiceMark, "ControlChoiceMark") {
  type.field("choice", &ControlChoiceMark::choice).field("mark", &ControlChoiceMark::mark);
}
