/*
 * Merges presses from on-screen controls with the engine's keyboard, mouse and gamepad input.
 * Controls only fill queues; beginFrame drains them into the active presses, then derives button
 * and key edges and ramps the axes. The queries read those results and fall back on engine input.
 * Each owner has at most one active press, which is why a new press first queues the release of
 * the old one.
 */
#include "platform/touch_input/TouchInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"

namespace platform {

TouchInput& TouchInput::get() { return engine::Runtime::current().service<TouchInput>(); }

// Down and up each last one frame: on the next call the previous state already equals the new one.
TouchInput::EdgeState TouchInput::computeEdge(bool heldNow, EdgeState previous) const {
  EdgeState s;
  s.held = heldNow;
  s.down = heldNow && !previous.held;
  s.up = !heldNow && previous.held;
  return s;
}

void TouchInput::beginFrame() {
  // Apply what the controls reported since the last frame.
  for (const void* owner : deferredRelease_) pendingRelease_.push_back(owner);
  // A tap made before frame 1 has its press applied in frame 1, while its release waits here and
  // is queued in frame 2.
  deferredRelease_ = std::move(tapReleases_);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  tapReleases_.clear();
  // Releases go before presses: a repeated press queues both for the same owner, and the other
  // order would delete the new press.
  for (const void* owner : pendingRelease_)
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [owner](const Press& p) { return p.owner == owner; }),
                  active_.end());
  for (Press& p : pendingPress_) active_.push_back(std::move(p));
  pendingPress_.clear();
  pendingRelease_.clear();

  // Buttons and keys held by any control; edges against last frame.
  std::unordered_map<std::string, bool> heldButtons;
  std::unordered_map<engine::KeyCode, bool> heldKeys;
  // Starting from every known name lets one that nobody holds any more reach computeEdge and get
  // its up edge.
  for (auto& [name, s] : buttons_) heldButtons[name] = false;
  for (auto& [key, s] : keys_) heldKeys[key] = false;
  for (auto& [name, a] : axes_) {
    a.held = false;
    a.target = 0.0f;
  }
  for (const Press& p : active_) {
    switch (p.kind) {
      case Press::Axis: {
        Virtual& a = axes_[p.name];
        // The strongest press wins. On a tie, such as -1 against 1, the one applied earlier keeps
        // the axis until it is released.
        if (!a.held || std::fabs(p.value) > std::fabs(a.target)) a.target = p.value;
        a.held = true;
        break;
      }
      case Press::Button: heldButtons[p.name] = true; break;
      case Press::Key: heldKeys[p.key] = true; break;
    }
  }
  for (auto& [name, held] : heldButtons) buttons_[name] = computeEdge(held, buttons_[name]);
  for (auto& [key, held] : heldKeys) keys_[key] = computeEdge(held, keys_[key]);
  float dt = engine::Time::unscaledDeltaTime();
  // With a ramp of 0.25 s and a frame of 0.05 s the step is 0.2, so full deflection takes five
  // frames. A ramp of zero or less gets there in one.
  float step = axisRampTime > 0 ? dt / axisRampTime : 1.0f;
  for (auto& [name, a] : axes_) {
    float target = a.held ? a.target : 0.0f;
    // A reversal jumps through zero, as keyboard axes do.
    if (target != 0.0f && a.value != 0.0f && (target > 0) != (a.value > 0)) a.value = 0.0f;
    // Min and max stop the step at the target: 0.9 plus 0.2 toward 1 gives 1. Released axes glide
    // back to 0 at the same rate.
    if (a.value < target)
      a.value = std::min(target, a.value + step);
    else
      a.value = std::max(target, a.value - step);
  }
}

// The axis, button and key tables stay, so the next beginFrame finds nothing held, reports the up
// edges and ramps the axes down.
void TouchInput::sceneUnloading() {
  // Controls of the old scene are gone; nothing stays pressed.
  active_.clear();
  pendingPress_.clear();
  pendingRelease_.clear();
  tapReleases_.clear();
  deferredRelease_.clear();
}

float TouchInput::getAxis(std::string_view name) const {
  auto it = axes_.find(std::string(name));
  // A released axis still answers while it ramps down, and a held one answers even at 0; only then
  // does the engine axis take over.
  if (it != axes_.end() && (it->second.held || it->second.value != 0.0f)) return it->second.value;
  auto& in = engine::Input::get();
  if (mouseLookButton >= 0 && (name == "Mouse X" || name == "Mouse Y") && !in.getMouseButton(mouseLookButton))
    return 0.0f;
  return in.getAxis(name);
}

bool TouchInput::getButton(std::string_view name) const {
  auto it = buttons_.find(std::string(name));
  if (it != buttons_.end() && it->second.held) return true;
  auto& in = engine::Input::get();
  // Names that only on-screen controls use may be unknown to the engine, so it is asked for the
  // state only after hasButton.
  return in.hasButton(name) && in.getButton(name);
}

bool TouchInput::getButtonDown(std::string_view name) const {
  auto it = buttons_.find(std::string(name));
  if (it != buttons_.end() && it->second.down) return true;
  auto& in = engine::Input::get();
  return in.hasButton(name) && in.getButtonDown(name);
}

bool TouchInput::getButtonUp(std::string_view name) const {
  auto it = buttons_.find(std::string(name));
  if (it != buttons_.end() && it->second.up) return true;
  auto& in = engine::Input::get();
  return in.hasButton(name) && in.getButtonUp(name);
}

bool TouchInput::getKey(engine::KeyCode key) const {
  if (key == engine::kNoKey) return false;
  auto it = keys_.find(key);
  return (it != keys_.end() && it->second.held) || engine::Input::get().getKey(key);
}

bool TouchInput::getKeyDown(engine::KeyCode key) const {
  if (key == engine::kNoKey) return false;
  auto it = keys_.find(key);
  return (it != keys_.end() && it->second.down) || engine::Input::get().getKeyDown(key);
}

bool TouchInput::getKeyUp(engine::KeyCode key) const {
  if (key == engine::kNoKey) return false;
  auto it = keys_.find(key);
  return (it != keys_.end() && it->second.up) || engine::Input::get().getKeyUp(key);
}

// Drops the owner's queued press and queues the release of its active one, so a control that
// reports every frame never piles up presses.
void TouchInput::replacePress(const void* owner) {
  pendingPress_.erase(std::remove_if(pendingPress_.begin(), pendingPress_.end(),
                                     [owner](const Press& p) { return p.owner == owner; }),
                      pendingPress_.end());
  pendingRelease_.push_back(owner);
}

void TouchInput::pressAxis(const void* owner, std::string axis, float value) {
  replacePress(owner);
  pendingPress_.push_back({owner, Press::Axis, std::move(axis), engine::kNoKey, std::clamp(value, -1.0f, 1.0f)});
}

void TouchInput::pressButton(const void* owner, std::string button) {
  replacePress(owner);
  pendingPress_.push_back({owner, Press::Button, std::move(button), engine::kNoKey, 0.0f});
}

void TouchInput::pressKey(const void* owner, engine::KeyCode key) {
  // Leaves before replacePress, so an earlier press by this owner stays.
  if (key == engine::kNoKey) return;
  replacePress(owner);
  pendingPress_.push_back({owner, Press::Key, {}, key, 0.0f});
}

void TouchInput::release(const void* owner) {
  // Pressed and released between two frames (a quick tap): the press still
  // shows for one frame, and the release follows on the next.
  for (const Press& p : pendingPress_)
    if (p.owner == owner) {
      tapReleases_.push_back(owner);
      return;
    }
  // An owner without an active press is harmless here, as beginFrame finds nothing to erase.
  pendingRelease_.push_back(owner);
}

void TouchInput::setCursorVisible(bool visible) {
  cursorVisible_ = visible;
  // The flag above is stored even without SDL video, so cursorVisible() still returns the last
  // request.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void TouchInput::setScreenResolution(int width, int height, bool fullscreen) {
  engine::Window& window = engine::Window::get();
  // On a desktop the player chose a window or full screen when starting the
  // game: a request from a menu resizes a window but never takes it (and
  // the monitor, to another mode) full screen unasked.
  if (!window.headless() && !window.fullscreen()) fullscreen = false;
  window.setResolution(width, height, fullscreen);
}

}  // namespace platform
