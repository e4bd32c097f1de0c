/*
 * Flips the target's own active flag once per key press; without a target the key does nothing.
 */
#include "game/menus/KeyToggle.h"

#include "engine/core/Registry.h"
#include "engine/input/Input.h"

void KeyToggle::onFrameTick() {
  if (!target || !engine::Input::get().getKeyDown(key)) return;
  target->setActive(!target->activeSelf());
}

ENGINE_REGISTER_TYPE(KeyToggle, "KeyToggle") {
  type.field("key", &KeyToggle::key).field("target", &KeyToggle::target);
}
