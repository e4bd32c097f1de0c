/*
 * Opens and closes a door through animator triggers when the player is inside its trigger volume
 * and uses a key. The trigger callbacks track the player's presence and show or hide the prompts,
 * while the frame tick reads the keys. T_ActivatedOpen and T_ActivatedClose say which action is on
 * offer and are kept opposite; the first frame starts them with opening on offer.
 */
#include "game/vehicles/doorOpenandClose.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"

namespace {
void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (auto* p = o.get()) p->setActive(active);
}
}  // namespace

void doorOpenandClose::onFirstFrame() {
  setActive(textC, false);
  setActive(textO, false);
  T_ActivatedOpen = true;
  T_ActivatedClose = false;
  animator = object().getComponent<engine::Animator>();
  doorOpen = false;
  setActive(doorOpenSound, false);
  setActive(doorCloseSound, false);
}

void doorOpenandClose::onTriggerEnter(engine::Collider& other) {
  if (!other.compareTag("Player")) return;
  activateTrigger = true;
  // The two flags outlive a visit, so a player coming back to an opened door sees the close
  // prompt.
  if (T_ActivatedOpen) setActive(textO, true);
  if (T_ActivatedClose) setActive(textC, true);
}

void doorOpenandClose::onTriggerExit(engine::Collider& other) {
  if (!other.compareTag("Player")) return;
  setActive(textO, false);
  setActive(textC, false);
  activateTrigger = false;
}

void doorOpenandClose::onFrameTick() {
  // Should both flags be set from outside, opening wins.
  if (T_ActivatedOpen)
    T_ActivatedClose = false;
  else if (T_ActivatedClose)
    T_ActivatedOpen = false;
  auto& in = engine::Input::get();
  if (activateTrigger && in.getKeyDown("e")) {
    setActive(textO, false);
    setActive(textC, true);
    T_ActivatedOpen = false;
    T_ActivatedClose = true;
    doorOpen = true;
    setActive(doorOpenSound, true);
    // Switching the other sound object off lets its next activation be a real change of state.
    setActive(doorCloseSound, false);
    doorController("Open");
    // Without this return, an f already held down would close the door in the same frame.
    return;
  }
  // getKey stays true while f is held, but clearing T_ActivatedClose keeps this block from running
  // again on the next frame.
  if (T_ActivatedClose && activateTrigger && in.getKey("f")) {
    T_ActivatedOpen = true;
    T_ActivatedClose = false;
    setActive(textO, true);
    setActive(textC, false);
    setActive(doorCloseSound, true);
    setActive(doorOpenSound, false);
    // Sends "Close" only if an opening came before it.
    if (doorOpen) {
      doorOpen = false;
      doorController("Close");
    }
  }
}

// The direction is used directly as the animator's trigger name, so it has to match one defined
// there.
void doorOpenandClose::doorController(std::string direction) {
  if (auto* a = animator.get()) a->setTrigger(direction);
}

ENGINE_REGISTER_TYPE(doorOpenandClose, "doorOpenandClose") {
  type.field("T_ActivatedOpen", &doorOpenandClose::T_ActivatedOpen)
      .field("T_ActivatedClose", &doorOpenandClose::T_ActivatedClose)
      .field("activateTrigger", &doorOpenandClose::activateTrigger)
      .field("textO", &doorOpenandClose::textO)
      .field("textC", &doorOpenandClose::textC)
      .field("animator", &doorOpenandClose::animator)
      .field("doorOpen", &doorOpenandClose::doorOpen)
      .field("doorOpenSound", &doorOpenandClose::doorOpenSound)
      .field("doorCloseSound", &doorOpenandClose::doorCloseSound)
      .method("doorController", &doorOpenandClose::doorController);
}

ENGINE_REGISTER_TYPE(OpenRightDoor, "OpenRightDoor") {
  type.field("animator", &OpenRightDoor::animator);
}
