/*
 * Starts a one-second wait on activation, then deactivates its own object, so the panel needs no
 * close button.
 */
#include "game/garage/NOMoneyUI.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

void NOMoneyUI::onActivate() {
  startSequence(hideLater());
}

engine::Sequence NOMoneyUI::hideLater() {
  co_await engine::waitSeconds(1.0f);
  object().setActive(false);
}

ENGINE_REGISTER_TYPE(NOMoneyUI, "NOMoneyUI") {
  (void)type;
}
