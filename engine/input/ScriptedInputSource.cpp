/*
 * Turns scripted calls into closures that wait in a queue until poll runs them against Input, in
 * the order they were queued. A second list holds steps that must wait one poll longer, and each
 * poll promotes it to be the start of the next queue. Finger positions are tracked at call time,
 * not when the steps run.
 */
#include "engine/input/ScriptedInputSource.h"

#include <utility>

namespace engine {

void ScriptedInputSource::poll(Input& input) {
  // The script queues this frame's steps first; steps held back by click()
  // move up to the next frame.
  if (script_) script_(*this, Runtime::exists() ? Runtime::current().frameCount() : 0);
  // The steps are moved out before any runs, so one that queues more work adds to the next poll's
  // queue instead of changing the list being walked. A click queued before frame 10 presses in 10
  // and releases in 11.
  std::vector<Step> steps;
  steps.swap(queue_);
  queue_.swap(deferred_);
  for (auto& step : steps) step(input);
}

void ScriptedInputSource::press(std::string_view key) {
  // The name is copied into the closure, since the caller's view may be gone by the time the step
  // runs.
  queue_.push_back([k = std::string(key)](Input& in) { in.injectKey(k, true); });
}

void ScriptedInputSource::release(std::string_view key) {
  queue_.push_back([k = std::string(key)](Input& in) { in.injectKey(k, false); });
}

void ScriptedInputSource::tap(std::string_view key) {
  // Both changes land in one poll: an Edge set true and then false keeps its down and up flags,
  // with held false.
  queue_.push_back([k = std::string(key)](Input& in) {
    in.injectKey(k, true);
    in.injectKey(k, false);
  });
}

void ScriptedInputSource::setAxis(std::string_view axis, float value) {
  queue_.push_back([a = std::string(axis), value](Input& in) { in.setAxisOverride(a, value); });
}

void ScriptedInputSource::clearAxis(std::string_view axis) {
  queue_.push_back([a = std::string(axis)](Input& in) { in.clearAxisOverride(a); });
}

void ScriptedInputSource::moveMouse(Vec2 position) {
  queue_.push_back([position](Input& in) { in.injectMousePosition(position); });
}

void ScriptedInputSource::mouseButton(int button, bool down) {
  queue_.push_back([button, down](Input& in) { in.injectMouseButton(button, down); });
}

void ScriptedInputSource::click(Vec2 position) {
  queue_.push_back([position](Input& in) {
    in.injectMousePosition(position);
    in.injectMouseButton(0, true);
  });
  // Releasing one poll later keeps the button held for a whole frame.
  deferred_.push_back([](Input& in) { in.injectMouseButton(0, false); });
}

void ScriptedInputSource::scroll(Vec2 notches) {
  queue_.push_back([notches](Input& in) { in.injectScroll(notches); });
}

void ScriptedInputSource::touchBegin(int fingerId, Vec2 position) {
  fingers_[fingerId] = position;
  queue_.push_back(
      [fingerId, position](Input& in) { in.injectTouch(fingerId, TouchPhase::Began, position); });
}

void ScriptedInputSource::touchMove(int fingerId, Vec2 position) {
  fingers_[fingerId] = position;
  queue_.push_back(
      [fingerId, position](Input& in) { in.injectTouch(fingerId, TouchPhase::Moved, position); });
}

void ScriptedInputSource::touchEnd(int fingerId) {
  // The touch ends where it last began or moved: after a move to (120, 200) it ends there. For a
  // finger with no entry, operator[] supplies a default Vec2, erased just below.
  Vec2 at = fingers_[fingerId];
  fingers_.erase(fingerId);
  queue_.push_back([fingerId, at](Input& in) { in.injectTouch(fingerId, TouchPhase::Ended, at); });
}

void ScriptedInputSource::connectGamepad(bool connected) {
  queue_.push_back([connected](Input& in) { in.injectGamepadConnected(connected); });
}

void ScriptedInputSource::gamepadAxis(GamepadAxis axis, float value) {
  queue_.push_back([axis, value](Input& in) { in.injectGamepadAxis(axis, value); });
}

void ScriptedInputSource::gamepadButton(GamepadButton button, bool down) {
  queue_.push_back([button, down](Input& in) { in.injectGamepadButton(button, down); });
}

void ScriptedInputSource::releaseAll() {
  // Forgets positions at once, while steps already queued still run before the release.
  fingers_.clear();
  queue_.push_back([](Input& in) { in.releaseAll(); });
}

void ScriptedInputSource::setScript(std::function<void(ScriptedInputSource&, int64_t)> script) {
  script_ = std::move(script);
}

}  // namespace engine
