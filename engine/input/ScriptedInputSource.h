#pragma once
// Input for tests and the autopilot: queue what should happen, and it happens
// at the start of the next frame, in call order.
//
//   auto& s = engine::Input::get().scripted();
//   s.press("w");                 // held from the next frame on
//   rt.frame();                   // getKeyDown("w") is true in this frame
//   s.tap("e");                   // down and up within the next frame
//   s.setAxis("Horizontal", -1);  // overrides the axis until clearAxis
//   s.touchBegin(0, {100, 200}); s.touchMove(0, {120, 200}); s.touchEnd(0);
//   s.setScript([](engine::ScriptedInputSource& s, int64_t frame) { ... });
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

class ScriptedInputSource final : public InputSource {
 public:
  void poll(Input& input) override;

  void press(std::string_view key);
  void release(std::string_view key);
  void tap(std::string_view key);
  void setAxis(std::string_view axis, float value);
  void clearAxis(std::string_view axis);

  void moveMouse(Vec2 position);
  void mouseButton(int button, bool down);
  // Left-button click at `position`: moves there, presses, releases next frame.
  void click(Vec2 position);
  void scroll(Vec2 notches);

  void touchBegin(int fingerId, Vec2 position);
  void touchMove(int fingerId, Vec2 position);
  void touchEnd(int fingerId);

  void connectGamepad(bool connected);
  void gamepadAxis(GamepadAxis axis, float value);
  void gamepadButton(GamepadButton button, bool down);

  void releaseAll();

  // Called at every poll before the queued steps, with the runtime's frame
  // count; it may queue steps for this very frame.
  void setScript(std::function<void(ScriptedInputSource&, int64_t frame)> script);
  size_t pending() const { return queue_.size(); }

 private:
  using Step = std::function<void(Input&)>;
  std::vector<Step> queue_;
  std::vector<Step> deferred_;  // steps for the frame after the next
  std::unordered_map<int, Vec2> fingers_;
  std::function<void(ScriptedInputSource&, int64_t)> script_;
};

}  // namespace engine
