#include "game/level/taxi/EscapePanel.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/reflect/Registry.h"

void EscapePanel::onFrameTick() {
  if (!engine::Input::get().getKeyDown("escape")) return;
  if (open_)
    Resume();
  else
    open();
}

void EscapePanel::open() {
  open_ = true;
  timeScaleBefore_ = engine::Time::timeScale();
  engine::Time::setTimeScale(0.0f);
  if (panel) panel->setActive(true);
}

void EscapePanel::Resume() {
  if (!open_) return;
  open_ = false;
  engine::Time::setTimeScale(timeScaleBefore_);
  if (panel) panel->setActive(false);
}

// Quitting saves like any exit: the preference store is written as the run ends.
void EscapePanel::Quit() {
  Resume();
  engine::Application::quit();
}

// Leaving the scene with the panel open must not leave the game frozen.
void EscapePanel::onDeactivate() { Resume(); }

ENGINE_REGISTER_TYPE(EscapePanel, "EscapePanel") {
  type.field("panel", &EscapePanel::panel).method("Resume", &EscapePanel::Resume).method("Quit", &EscapePanel::Quit);
}
