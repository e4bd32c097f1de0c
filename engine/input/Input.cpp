/*
 * Collects keyboard, mouse, touch and gamepad state and turns it into named axes and buttons for
 * the game to query. Window events wait in a queue until beginFrame(), which clears the last
 * frame's edges, lets the source inject the new state, and then derives touches, axes and buttons
 * from it. Queries read those results, so beginFrame() has to run each frame before game code
 * asks. Key axes are smoothed over time, the strongest of several definitions of an axis wins, and
 * a button merges keys, a mouse button and a pad button.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"
#include "engine/platform/Window.h"

namespace engine {

// Events wait here from handleSdlEvent() until applySdlEvents() hands them to the source.
struct Input::SdlQueue {
  std::vector<SDL_Event> events;
};

namespace {

// Steps at most maxDelta and never past the target: from 0.95 towards 1 with a step of 0.1 gives
// exactly 1.
float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// Readings within `dead` count as zero, and the rest is stretched over the full range with its
// sign kept. With dead 0.19, a reading of 0.595 becomes (0.595 - 0.19) / 0.81 = 0.5, and 1 stays
// 1.
float applyDeadZone(float v, float dead) {
  float a = std::fabs(v);
  if (a <= dead) return 0.0f;
  if (dead <= 0.0f) return std::clamp(v, -1.0f, 1.0f);
  // Rescaled so the stick still reaches 1 at the edge.
  float out = (a - dead) / (1.0f - dead);
  return std::clamp(v < 0 ? -out : out, -1.0f, 1.0f);
}

}  // namespace

Input::Input() : keys_(static_cast<size_t>(keyCount())), sdlQueue_(std::make_unique<SdlQueue>()) {
  rawTouches_.reserve(16);
  touches_.reserve(16);
  defineDefaults();
  // Having no runtime counts as headless too, and gets the scripted source.
  bool headless = !Runtime::exists() || Runtime::current().options().headless;
  if (headless)
    source_ = std::make_unique<ScriptedInputSource>();
  else
    source_ = std::make_unique<SdlInputSource>();
  // Fed by the window's pump in every run, drawn or not. The listener is
  // never called once the runtime winds down, so it is not removed.
  if (Runtime::exists())
    Window::get().addEventListener([this](const SDL_Event& e) { handleSdlEvent(e); });
}

// Defined here because destroying sdlQueue_ needs the complete SdlQueue type.
Input::~Input() = default;

Input& Input::get() {
  return Runtime::current().service<Input>();
}

// Several definitions share a name on purpose: updateAxes() picks the strongest, so keys and pad
// both drive "Horizontal" and "Vertical".
void Input::defineDefaults() {
  using K = AxisDefinition::Kind;
  AxisDefinition h{.name = "Horizontal",
                   .kind = K::Keys,
                   .positiveKey = "right",
                   .negativeKey = "left",
                   .altPositiveKey = "d",
                   .altNegativeKey = "a",
                   .positiveButton = GamepadButton::DpadRight,
                   .negativeButton = GamepadButton::DpadLeft};
  defineAxis(h);
  defineAxis({.name = "Horizontal", .kind = K::Gamepad, .axis = GamepadAxis::LeftX, .dead = 0.19f});
  AxisDefinition v{.name = "Vertical",
                   .kind = K::Keys,
                   .positiveKey = "up",
                   .negativeKey = "down",
                   .altPositiveKey = "w",
                   .altNegativeKey = "s",
                   .positiveButton = GamepadButton::DpadUp,
                   .negativeButton = GamepadButton::DpadDown};
  defineAxis(v);
  // Inverted, so a stick reading of -1 gives +1 on the axis.
  defineAxis({.name = "Vertical",
              .kind = K::Gamepad,
              .axis = GamepadAxis::LeftY,
              .dead = 0.19f,
              .invert = true});
  // Both triggers make one axis, right minus left: fully pressed together they cancel to 0, and
  // left alone gives -1.
  defineAxis({.name = "Vertical",
              .kind = K::Gamepad,
              .axis = GamepadAxis::TriggerRight,
              .negativeAxis = GamepadAxis::TriggerLeft,
              .dead = 0.05f});
  defineAxis({.name = "Mouse X", .kind = K::MouseX, .sensitivity = 0.1f});
  defineAxis({.name = "Mouse Y", .kind = K::MouseY, .sensitivity = 0.1f});
  defineAxis({.name = "Mouse ScrollWheel", .kind = K::ScrollWheel, .sensitivity = 0.1f});

  defineButton({.name = "Fire1",
                .keys = {"left ctrl"},
                .mouseButton = 0,
                .gamepadButton = GamepadButton::A});
  defineButton(
      {.name = "Fire2", .keys = {"left alt"}, .mouseButton = 1, .gamepadButton = GamepadButton::B});
  defineButton({.name = "Jump", .keys = {"space"}, .gamepadButton = GamepadButton::Y});
  defineButton(
      {.name = "Submit", .keys = {"return", "keypad enter"}, .gamepadButton = GamepadButton::A});
  defineButton({.name = "Cancel", .keys = {"escape"}, .gamepadButton = GamepadButton::B});
}

// Adds a definition under its name and keeps the earlier ones. The name maps to indexes, not
// pointers, because axisDefs_ may move its elements as it grows.
void Input::defineAxis(AxisDefinition def) {
  AxisState s;
  s.pos = def.positiveKey.empty() ? kNoKey : keyCode(def.positiveKey);
  s.neg = def.negativeKey.empty() ? kNoKey : keyCode(def.negativeKey);
  s.altPos = def.altPositiveKey.empty() ? kNoKey : keyCode(def.altPositiveKey);
  s.altNeg = def.altNegativeKey.empty() ? kNoKey : keyCode(def.altNegativeKey);
  std::string name = def.name;
  s.def = std::move(def);
  axisDefs_.push_back(std::move(s));
  axes_[name].defs.push_back(static_cast<int>(axisDefs_.size() - 1));
}

// Unlike defineAxis(), a second definition of the same name replaces the first. Unknown keys are
// skipped with a warning and the rest still work.
void Input::defineButton(ButtonDefinition def) {
  NamedButton b;
  for (const auto& k : def.keys) {
    KeyCode code = keyCode(k);
    if (code == kNoKey)
      Log::warning("Input button \"" + def.name + "\": unknown key \"" + k + "\"");
    else
      b.keys.push_back(code);
  }
  std::string name = def.name;
  b.def = std::move(def);
  buttons_[name] = std::move(b);
}

// ---------------------------------------------------------------- frame

void Input::beginFrame() {
  // The order matters: old edges go first, then the source injects, then the derived state is
  // computed. An edge injected before this call is wiped here, though the held state stays.
  for (auto& k : keys_) k.clearEdges();
  for (auto& b : mouseButtons_) b.clearEdges();
  for (auto& b : gamepadButtons_) b.clearEdges();
  scroll_ = {};
  // Taken before the events, so mouseDelta_ covers all movement injected during this frame,
  // however many events it took.
  mouseFrameStart_ = mousePosition_;
  // A touch reported as ended last frame is gone now.
  std::erase_if(rawTouches_,
                [](const TouchState& t) { return (t.ended || t.canceled) && !t.began; });
  // A tap that began and ended within one frame survives the erase above: it shows Began in that
  // frame, and with `began` cleared here it shows Ended in the next and is then removed.
  for (auto& t : rawTouches_) {
    t.began = false;
    t.framePosition = t.position;
  }

  applySdlEvents();
  if (source_) source_->poll(*this);

  mouseDelta_ = mousePosition_ - mouseFrameStart_;
  updateTouches();
  updateAxes(Runtime::exists() ? Runtime::current().unscaledDeltaTime() : 0.0f);
  updateButtons();
}

// The queue is emptied even without a source, so events can't pile up and reach a later one.
void Input::applySdlEvents() {
  if (source_)
    for (const SDL_Event& e : sdlQueue_->events) source_->windowEvent(*this, e);
  sdlQueue_->events.clear();
}

void Input::handleSdlEvent(const SDL_Event& event) {
  sdlQueue_->events.push_back(event);
}

// Rebuilds the public list from the raw touches. Real touches win; when there are none and
// emulation is on, the left mouse button stands in as finger 0.
void Input::updateTouches() {
  touches_.clear();
  if (!rawTouches_.empty()) {
    emulatedDown_ = false;
    for (auto& t : rawTouches_) {
      Touch out;
      out.fingerId = t.fingerId;
      out.position = t.position;
      if (t.began) {
        out.phase = TouchPhase::Began;
      } else {
        out.deltaPosition = t.position - t.framePosition;
        if (t.ended)
          out.phase = TouchPhase::Ended;
        else if (t.canceled)
          out.phase = TouchPhase::Canceled;
        else
          out.phase = (out.deltaPosition == Vec2{}) ? TouchPhase::Stationary : TouchPhase::Moved;
      }
      touches_.push_back(out);
    }
    return;
  }
  if (!emulateTouches_) {
    emulatedDown_ = false;
    return;
  }
  const Edge& left = mouseButtons_[0];
  Touch t;
  t.fingerId = 0;
  t.position = mousePosition_;
  // Held alone is enough, so emulation switched on during a press starts a touch. `down` alone is
  // enough too: a click shorter than a frame shows Began now and Ended in the next.
  if (!emulatedDown_ && (left.down || left.held)) {
    emulatedDown_ = true;
    t.phase = TouchPhase::Began;
  } else if (emulatedDown_ && !left.held) {
    emulatedDown_ = false;
    t.deltaPosition = mousePosition_ - emulatedLast_;
    t.phase = TouchPhase::Ended;
  } else if (emulatedDown_) {
    t.deltaPosition = mousePosition_ - emulatedLast_;
    t.phase = (t.deltaPosition == Vec2{}) ? TouchPhase::Stationary : TouchPhase::Moved;
  } else {
    return;
  }
  emulatedLast_ = mousePosition_;
  touches_.push_back(t);
}

// Works out each definition first, then merges them by name. Only key axes use dt; mouse and
// scroll are per-frame amounts and the pad is a direct reading.
void Input::updateAxes(float dt) {
  auto held = [this](KeyCode k) { return k != kNoKey && keys_[static_cast<size_t>(k)].held; };
  auto pad = [this](GamepadButton b) {
    return gamepadConnected_ && b != GamepadButton::Count &&
           gamepadButtons_[static_cast<size_t>(b)].held;
  };
  for (auto& s : axisDefs_) {
    const AxisDefinition& d = s.def;
    switch (d.kind) {
      case AxisDefinition::Kind::Keys: {
        // Opposite keys held together cancel to 0, and the axis falls back with gravity.
        float target = 0.0f;
        if (held(s.pos) || held(s.altPos) || pad(d.positiveButton)) target += 1.0f;
        if (held(s.neg) || held(s.altNeg) || pad(d.negativeButton)) target -= 1.0f;
        if (d.invert) target = -target;
        s.raw = target;
        if (target != 0.0f) {
          // Snap drops a value of the opposite sign to 0 before moving. At 0.6 with a target of
          // -1, sensitivity 3 and dt 0.1, the value becomes -0.3; without snap it would be 0.3.
          if (d.snap && s.value * target < 0.0f) s.value = 0.0f;
          s.value = moveTowards(s.value, target, d.sensitivity * dt);
        } else {
          s.value = moveTowards(s.value, 0.0f, d.gravity * dt);
        }
        break;
      }
      case AxisDefinition::Kind::MouseX:
        // Not scaled by dt and not clamped: 20 units of movement at sensitivity 0.1 give 2.
        s.raw = s.value = mouseDelta_.x * d.sensitivity * (d.invert ? -1.0f : 1.0f);
        break;
      case AxisDefinition::Kind::MouseY:
        s.raw = s.value = mouseDelta_.y * d.sensitivity * (d.invert ? -1.0f : 1.0f);
        break;
      case AxisDefinition::Kind::ScrollWheel:
        s.raw = s.value = scroll_.y * d.sensitivity * (d.invert ? -1.0f : 1.0f);
        break;
      case AxisDefinition::Kind::Gamepad: {
        float v = 0.0f;
        if (gamepadConnected_) {
          v = gamepadAxes_[static_cast<size_t>(d.axis)];
          // Subtracted before the dead zone, so 0.5 and 0.48 on the two triggers give 0 with a
          // zone of 0.05.
          if (d.negativeAxis != GamepadAxis::Count)
            v -= gamepadAxes_[static_cast<size_t>(d.negativeAxis)];
          if (d.invert) v = -v;
          v = applyDeadZone(v, d.dead);
        }
        s.raw = s.value = v;
        break;
      }
    }
  }
  // The largest magnitude wins, and value and raw are chosen separately. On a tie the earlier
  // definition stays: keys at 1 beat a stick at -1.
  for (auto& [name, axis] : axes_) {
    float value = 0.0f, raw = 0.0f;
    for (int i : axis.defs) {
      const AxisState& s = axisDefs_[static_cast<size_t>(i)];
      if (std::fabs(s.value) > std::fabs(value)) value = s.value;
      if (std::fabs(s.raw) > std::fabs(raw)) raw = s.raw;
    }
    if (axis.override) value = raw = *axis.override;
    axis.value = value;
    axis.raw = raw;
  }
}

// Merges each button's inputs into one state with its own edges: while one input holds it,
// pressing or releasing another makes no new edge.
void Input::updateButtons() {
  for (auto& [name, b] : buttons_) {
    bool held = false, anyDown = false, anyUp = false;
    auto take = [&](const Edge& e) {
      held |= e.held;
      anyDown |= e.down;
      anyUp |= e.up;
    };
    for (KeyCode k : b.keys) take(keys_[static_cast<size_t>(k)]);
    if (b.def.mouseButton >= 0 && b.def.mouseButton < kMouseButtonCount)
      take(mouseButtons_[static_cast<size_t>(b.def.mouseButton)]);
    if (gamepadConnected_ && b.def.gamepadButton != GamepadButton::Count)
      take(gamepadButtons_[static_cast<size_t>(b.def.gamepadButton)]);
    bool was = b.state.held;
    // A press and release between two frames still counts as both edges.
    b.state.down = !was && (held || anyDown);
    // For a click shorter than a frame, `was` and `held` are both false, and anyUp supplies the
    // release.
    b.state.up = (was && !held) || (!held && anyUp);
    b.state.held = held;
  }
}

// ---------------------------------------------------------------- queries

void Input::warnOnce(std::string_view what, std::string_view name) const {
  // The kind is part of the key, so an unknown axis and an unknown button of the same name are
  // each reported once.
  std::string key = std::string(what) + ":" + std::string(name);
  if (warned_.emplace(key, true).second)
    Log::error(std::string(what) + " \"" + std::string(name) + "\" is not defined");
}

KeyCode Input::checkedKey(std::string_view name) const {
  KeyCode k = keyCode(name);
  if (k == kNoKey) warnOnce("Input key", name);
  return k;
}

bool Input::getKey(std::string_view name) const {
  return getKey(checkedKey(name));
}
bool Input::getKeyDown(std::string_view name) const {
  return getKeyDown(checkedKey(name));
}
bool Input::getKeyUp(std::string_view name) const {
  return getKeyUp(checkedKey(name));
}

bool Input::getKey(KeyCode key) const {
  return key >= 0 && key < static_cast<KeyCode>(keys_.size()) &&
         keys_[static_cast<size_t>(key)].held;
}
bool Input::getKeyDown(KeyCode key) const {
  return key >= 0 && key < static_cast<KeyCode>(keys_.size()) &&
         keys_[static_cast<size_t>(key)].down;
}
bool Input::getKeyUp(KeyCode key) const {
  return key >= 0 && key < static_cast<KeyCode>(keys_.size()) && keys_[static_cast<size_t>(key)].up;
}

// A controller's buttons are keys too: "press any key" must work from the sofa.
bool Input::anyKey() const {
  for (const auto& k : keys_)
    if (k.held) return true;
  for (const auto& b : mouseButtons_)
    if (b.held) return true;
  if (gamepadConnected_)
    for (const auto& b : gamepadButtons_)
      if (b.held) return true;
  return false;
}

bool Input::anyKeyDown() const {
  for (const auto& k : keys_)
    if (k.down) return true;
  for (const auto& b : mouseButtons_)
    if (b.down) return true;
  if (gamepadConnected_)
    for (const auto& b : gamepadButtons_)
      if (b.down) return true;
  return false;
}

bool Input::getMouseButton(int button) const {
  return button >= 0 && button < kMouseButtonCount &&
         mouseButtons_[static_cast<size_t>(button)].held;
}
bool Input::getMouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtonCount &&
         mouseButtons_[static_cast<size_t>(button)].down;
}
bool Input::getMouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtonCount && mouseButtons_[static_cast<size_t>(button)].up;
}

// The reference points into touches_, which the next beginFrame() rebuilds, so copy the touch to
// keep it. A bad index logs an error and returns a shared empty touch.
const Touch& Input::getTouch(int index) const {
  static const Touch none{};
  if (index < 0 || index >= touchCount()) {
    Log::error("Index out of bounds for touches");
    return none;
  }
  return touches_[static_cast<size_t>(index)];
}

float Input::gamepadAxis(GamepadAxis axis) const {
  if (!gamepadConnected_ || axis == GamepadAxis::Count) return 0.0f;
  return gamepadAxes_[static_cast<size_t>(axis)];
}
bool Input::gamepadButton(GamepadButton b) const {
  return gamepadConnected_ && b != GamepadButton::Count &&
         gamepadButtons_[static_cast<size_t>(b)].held;
}
bool Input::gamepadButtonDown(GamepadButton b) const {
  return gamepadConnected_ && b != GamepadButton::Count &&
         gamepadButtons_[static_cast<size_t>(b)].down;
}
// No connection check, unlike the two above: a disconnect releases the buttons, and a check would
// hide those releases.
bool Input::gamepadButtonUp(GamepadButton b) const {
  return b != GamepadButton::Count && gamepadButtons_[static_cast<size_t>(b)].up;
}

const Input::NamedAxis* Input::findAxis(std::string_view name) const {
  auto it = axes_.find(name);
  if (it == axes_.end()) {
    warnOnce("Input axis", name);
    return nullptr;
  }
  return &it->second;
}

const Input::NamedButton* Input::findButton(std::string_view name) const {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) {
    warnOnce("Input button", name);
    return nullptr;
  }
  return &it->second;
}

float Input::getAxis(std::string_view name) const {
  const NamedAxis* a = findAxis(name);
  return a ? a->value : 0.0f;
}
float Input::getAxisRaw(std::string_view name) const {
  const NamedAxis* a = findAxis(name);
  return a ? a->raw : 0.0f;
}
bool Input::getButton(std::string_view name) const {
  const NamedButton* b = findButton(name);
  return b && b->state.held;
}
bool Input::getButtonDown(std::string_view name) const {
  const NamedButton* b = findButton(name);
  return b && b->state.down;
}
bool Input::getButtonUp(std::string_view name) const {
  const NamedButton* b = findButton(name);
  return b && b->state.up;
}
bool Input::hasAxis(std::string_view name) const {
  return axes_.find(name) != axes_.end();
}
bool Input::hasButton(std::string_view name) const {
  return buttons_.find(name) != buttons_.end();
}

// Written to the current value as well, so getAxis() sees it at once and not only after the next
// updateAxes().
void Input::setAxisOverride(std::string_view name, float value) {
  auto it = axes_.find(name);
  if (it == axes_.end()) {
    warnOnce("Input axis", name);
    return;
  }
  it->second.override = value;
  it->second.value = it->second.raw = value;
}

// The axis keeps the overridden value until the next updateAxes() computes a real one.
void Input::clearAxisOverride(std::string_view name) {
  auto it = axes_.find(name);
  if (it != axes_.end()) it->second.override.reset();
}

// ---------------------------------------------------------------- sources

void Input::setSource(std::unique_ptr<InputSource> source) {
  source_ = std::move(source);
  releaseAll();
}

// Switches to a scripted source if another is in place, which releases all input. The reference is
// good until the source is replaced.
ScriptedInputSource& Input::scripted() {
  if (auto* s = dynamic_cast<ScriptedInputSource*>(source_.get())) return *s;
  auto s = std::make_unique<ScriptedInputSource>();
  ScriptedInputSource& ref = *s;
  setSource(std::move(s));
  return ref;
}

// ---------------------------------------------------------------- injection

void Input::injectKey(KeyCode key, bool down) {
  if (key < 0 || key >= static_cast<KeyCode>(keys_.size())) return;
  keys_[static_cast<size_t>(key)].set(down);
}

void Input::injectKey(std::string_view name, bool down) {
  injectKey(checkedKey(name), down);
}

void Input::injectMousePosition(Vec2 position) {
  mousePosition_ = position;
}

void Input::injectMouseButton(int button, bool down) {
  if (button >= 0 && button < kMouseButtonCount)
    mouseButtons_[static_cast<size_t>(button)].set(down);
}

void Input::injectScroll(Vec2 notches) {
  scroll_ += notches;
}

// Ended and canceled touches don't match, so a finger id reused in the same frame starts a second
// entry. For an unknown finger, Ended and Canceled are ignored, while other phases start a touch,
// even Moved.
void Input::injectTouch(int fingerId, TouchPhase phase, Vec2 position) {
  auto it = std::find_if(rawTouches_.begin(), rawTouches_.end(), [fingerId](const TouchState& t) {
    return t.fingerId == fingerId && !t.ended && !t.canceled;
  });
  if (it == rawTouches_.end()) {
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) return;
    TouchState t;
    t.fingerId = fingerId;
    t.position = t.framePosition = position;
    t.began = true;
    rawTouches_.push_back(t);
    return;
  }
  // framePosition is left alone, so several moves in one frame add up to one delta.
  it->position = position;
  if (phase == TouchPhase::Ended) it->ended = true;
  if (phase == TouchPhase::Canceled) it->canceled = true;
}

// Repeats are ignored. Losing the pad releases its buttons and zeroes its axes, so nothing stays
// pressed with no event left to release it.
void Input::injectGamepadConnected(bool connected) {
  if (gamepadConnected_ == connected) return;
  gamepadConnected_ = connected;
  if (!connected) {
    for (auto& b : gamepadButtons_) b.set(false);
    gamepadAxes_.fill(0.0f);
  }
}

void Input::injectGamepadAxis(GamepadAxis axis, float value) {
  if (axis == GamepadAxis::Count) return;
  gamepadAxes_[static_cast<size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void Input::injectGamepadButton(GamepadButton button, bool down) {
  if (button == GamepadButton::Count) return;
  gamepadButtons_[static_cast<size_t>(button)].set(down);
}

// Also drops axis overrides, so the next updateAxes() goes back to the real inputs.
void Input::releaseAll() {
  for (auto& k : keys_) k.set(false);
  for (auto& b : mouseButtons_) b.set(false);
  for (auto& b : gamepadButtons_) b.set(false);
  for (auto& t : rawTouches_) t.canceled = true;
  for (auto& [name, axis] : axes_) axis.override.reset();
}

}  // namespace engine
