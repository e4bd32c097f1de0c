#pragma once
// The touch-input package: named axes, buttons and keys as the game reads
// them, merged from the keyboard, mouse and gamepad (through engine input)
// and from on-screen controls (pedals, steering and gear buttons, view key)
// that report presses here. Also owns cursor visibility and the screen
// resolution setter.
//
// On-screen presses are applied at the start of the next frame, so every
// behaviour sees the same state for a whole frame, as with real keys.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/input/Keys.h"
#include "engine/core/SystemOrder.h"

namespace platform {

class TouchInput final : public engine::System {
 public:
  // The package of the current runtime (created on first use).
  static TouchInput& get();

  int order() const override { return engine::system_order::kTouchInput; }  // right after engine input
  void beginFrame() override;
  void sceneUnloading() override;

  // --- queries (keyboard/gamepad and on-screen controls merged) ---
  // The on-screen value when a control holds the axis, else the engine axis.
  float getAxis(std::string_view name) const;
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;
  bool getKey(engine::KeyCode key) const;
  bool getKeyDown(engine::KeyCode key) const;
  bool getKeyUp(engine::KeyCode key) const;
  bool getKey(std::string_view name) const { return getKey(engine::keyCode(name)); }
  bool getKeyDown(std::string_view name) const { return getKeyDown(engine::keyCode(name)); }

  // --- on-screen controls; `owner` identifies the control so one release
  // undoes exactly its own press ---
  void pressAxis(const void* owner, std::string axis, float value);
  void pressButton(const void* owner, std::string button);
  void pressKey(const void* owner, engine::KeyCode key);
  void release(const void* owner);

  // Seconds for an on-screen axis to go from 0 to full (pedals feel like keys).
  float axisRampTime = 0.25f;
  // -1: moving the mouse drives "Mouse X" and "Mouse Y"; a mouse button
  // (0 left, 1 right, 2 middle): only while it is held (drag to look).
  int mouseLookButton = -1;

  // --- display ---
  void setCursorVisible(bool visible);
  bool cursorVisible() const { return cursorVisible_; }
  // Full screen only where the game already runs full screen or has no
  // window of its own (a device's screen).
  void setScreenResolution(int width, int height, bool fullscreen);

 private:
  struct Press {
    const void* owner;
    enum Kind { Axis, Button, Key } kind;
    std::string name;
    engine::KeyCode key = engine::kNoKey;
    float value = 0.0f;
  };
  struct Virtual {
    float value = 0.0f;
    float target = 0.0f;
    bool held = false;
  };
  struct EdgeState {
    bool held = false, down = false, up = false;
  };
  EdgeState computeEdge(bool heldNow, EdgeState previous) const;
  void replacePress(const void* owner);

  std::vector<Press> active_;
  std::vector<Press> pendingPress_;
  std::vector<const void*> pendingRelease_;
  std::vector<const void*> tapReleases_;      // released before their press was applied
  std::vector<const void*> deferredRelease_;  // taps to release at the next frame
  std::unordered_map<std::string, Virtual> axes_;
  std::unordered_map<std::string, EdgeState> buttons_;
  std::unordered_map<engine::KeyCode, EdgeState> keys_;
  bool cursorVisible_ = true;
};

}  // namespace platform
