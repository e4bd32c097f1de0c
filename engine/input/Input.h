#pragma once
// Keyboard, mouse, touches, gamepad and named axes, as behaviours poll them.
//
//   auto& in = engine::Input::get();
//   float steer = in.getAxis("Horizontal");   // smoothed, -1 .. 1
//   if (in.getKeyDown("e")) ...               // went down this frame
//   if (in.getButtonUp("Fire1")) ...          // released this frame
//   for (const engine::Touch& t : in.touches()) ...
//
// Input is a System: its beginFrame (first of all systems) clears last
// frame's edges, polls its InputSource and recomputes axes and buttons, so
// every behaviour sees the same state for the whole frame.
//
// Sources: a headless runtime gets a ScriptedInputSource (scripted()), a
// windowed one an SdlInputSource. SDL events: Input listens to the window's
// event pump (the one SDL pump, run just before input each frame), whether
// or not anything is drawn, and applies the events at the start of the
// next input frame, through the source's windowEvent: the SDL source turns
// them all into input, another source what it chooses.
//
// Screen coordinates (mouse and touches) are pixels with the origin at the
// bottom-left corner, y up.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSource.h"
#include "engine/input/Keys.h"
#include "engine/core/SystemOrder.h"

union SDL_Event;

namespace engine {

class ScriptedInputSource;
class SdlInputSource;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // pixels, bottom-left origin
  Vec2 deltaPosition;  // movement since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// Same order as SDL's game controller axes and buttons. Stick y axes are
// positive downwards, as SDL reports them; triggers run 0 .. 1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};

// Mouse buttons: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
constexpr int kMouseButtonCount = 5;

// One contribution to a named axis. Several definitions may share a name;
// the axis then reads the one with the largest magnitude.
struct AxisDefinition {
  enum class Kind { Keys, MouseX, MouseY, ScrollWheel, Gamepad };
  std::string name;
  Kind kind = Kind::Keys;
  // Keys: held positive minus held negative, smoothed.
  std::string positiveKey, negativeKey, altPositiveKey, altNegativeKey;
  GamepadButton positiveButton = GamepadButton::Count, negativeButton = GamepadButton::Count;
  float gravity = 3.0f;      // per second back toward 0 when nothing is held
  float sensitivity = 3.0f;  // per second toward the target; mouse: scale per pixel / notch
  bool snap = true;          // a reversal jumps to 0 first
  // Gamepad: axis minus negativeAxis, dead zone applied, not smoothed.
  GamepadAxis axis = GamepadAxis::LeftX;
  GamepadAxis negativeAxis = GamepadAxis::Count;
  float dead = 0.0f;
  bool invert = false;
};

struct ButtonDefinition {
  std::string name;
  std::vector<std::string> keys;
  int mouseButton = -1;
  GamepadButton gamepadButton = GamepadButton::Count;
};

class Input final : public System {
 public:
  Input();
  ~Input() override;

  // The input system of the current runtime.
  static Input& get();

  int order() const override { return system_order::kInput; }
  void beginFrame() override;

  // --- keyboard ---
  bool getKey(std::string_view name) const;
  bool getKeyDown(std::string_view name) const;
  bool getKeyUp(std::string_view name) const;
  bool getKey(KeyCode key) const;
  bool getKeyDown(KeyCode key) const;
  bool getKeyUp(KeyCode key) const;
  bool anyKey() const;
  bool anyKeyDown() const;

  // --- mouse ---
  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 mouseDelta() const { return mouseDelta_; }
  bool getMouseButton(int button) const;
  bool getMouseButtonDown(int button) const;
  bool getMouseButtonUp(int button) const;
  Vec2 mouseScrollDelta() const { return scroll_; }  // wheel notches this frame

  // --- touches (real ones, or the left mouse button when there are none) ---
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& getTouch(int index) const;
  std::span<const Touch> touches() const { return touches_; }
  bool emulatesTouchesWithMouse() const { return emulateTouches_; }
  void setEmulateTouchesWithMouse(bool on) { emulateTouches_ = on; }

  // --- gamepad (the first connected controller) ---
  bool gamepadConnected() const { return gamepadConnected_; }
  float gamepadAxis(GamepadAxis axis) const;
  bool gamepadButton(GamepadButton button) const;
  bool gamepadButtonDown(GamepadButton button) const;
  bool gamepadButtonUp(GamepadButton button) const;

  // --- named axes and buttons ---
  // "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel".
  float getAxis(std::string_view name) const;
  // Without smoothing: keys give -1, 0 or 1.
  float getAxisRaw(std::string_view name) const;
  // "Fire1".
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;
  bool hasAxis(std::string_view name) const;
  bool hasButton(std::string_view name) const;
  void defineAxis(AxisDefinition def);
  void defineButton(ButtonDefinition def);
  // An override replaces the axis (raw and smoothed) until cleared; on-screen
  // controls and scripts use it.
  void setAxisOverride(std::string_view name, float value);
  void clearAxisOverride(std::string_view name);

  // --- sources ---
  void setSource(std::unique_ptr<InputSource> source);
  InputSource* source() const { return source_.get(); }
  // The scripted source; installs one (replacing any other) when needed.
  ScriptedInputSource& scripted();

  // Queues one SDL event for the next frame (the window's pump calls this).
  void handleSdlEvent(const SDL_Event& event);

  // --- raw input, reported by sources (and tools) between frames ---
  void injectKey(KeyCode key, bool down);
  void injectKey(std::string_view name, bool down);
  void injectMousePosition(Vec2 position);
  void injectMouseButton(int button, bool down);
  void injectScroll(Vec2 notches);
  // Began, Moved (a new position), Ended or Canceled for one finger.
  void injectTouch(int fingerId, TouchPhase phase, Vec2 position);
  void injectGamepadConnected(bool connected);
  void injectGamepadAxis(GamepadAxis axis, float value);  // -1 .. 1 (triggers 0 .. 1)
  void injectGamepadButton(GamepadButton button, bool down);
  // Releases everything held (focus lost).
  void releaseAll();

 private:
  friend class SdlInputSource;
  struct Edge {
    bool held = false, down = false, up = false;
    void set(bool d) {
      if (d && !held) down = true;
      if (!d && held) up = true;
      held = d;
    }
    void clearEdges() { down = up = false; }
  };
  struct TouchState {
    int fingerId = 0;
    Vec2 position, framePosition;
    bool began = false, ended = false, canceled = false;
  };
  struct AxisState {
    AxisDefinition def;
    KeyCode pos = kNoKey, neg = kNoKey, altPos = kNoKey, altNeg = kNoKey;
    float value = 0.0f;
    float raw = 0.0f;
  };
  struct NamedAxis {
    std::vector<int> defs;
    float value = 0.0f, raw = 0.0f;
    std::optional<float> override;
  };
  struct NamedButton {
    ButtonDefinition def;
    std::vector<KeyCode> keys;
    Edge state;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class V>
  using NameMap = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

  void defineDefaults();
  void updateTouches();
  void updateAxes(float dt);
  void updateButtons();
  const NamedAxis* findAxis(std::string_view name) const;
  const NamedButton* findButton(std::string_view name) const;
  KeyCode checkedKey(std::string_view name) const;
  void warnOnce(std::string_view what, std::string_view name) const;

  std::unique_ptr<InputSource> source_;
  std::vector<Edge> keys_;
  Vec2 mousePosition_, mouseFrameStart_, mouseDelta_, scroll_;
  std::array<Edge, kMouseButtonCount> mouseButtons_{};
  std::vector<TouchState> rawTouches_;
  std::vector<Touch> touches_;
  bool emulateTouches_ = true;
  bool emulatedDown_ = false;
  Vec2 emulatedLast_;
  bool gamepadConnected_ = false;
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> gamepadAxes_{};
  std::array<Edge, static_cast<size_t>(GamepadButton::Count)> gamepadButtons_{};
  std::vector<AxisState> axisDefs_;
  NameMap<NamedAxis> axes_;
  NameMap<NamedButton> buttons_;
  mutable NameMap<bool> warned_;

  struct SdlQueue;  // SDL_Event is incomplete here
  void applySdlEvents();
  std::unique_ptr<SdlQueue> sdlQueue_;
};

}  // namespace engine
