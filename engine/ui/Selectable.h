#pragma once
// Controls the event system can select, press and navigate between
// (Button, Toggle). Their state tints `targetGraphic` (by default the
// Graphic on the same object): normal, highlighted (pointer over it),
// pressed, selected (keyboard or gamepad focus) or disabled.
#include <functional>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Behaviour {
 public:
  Selectable() { uiRoles_ |= kUiSelectable; }
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;

  bool isInteractable() const;
  void setInteractable(bool on);
  SelectionState state() const;
  // The tint for the current state (what targetGraphic is multiplied by).
  Color currentTint() const;
  Graphic* tintTarget() const;

  // Event system hooks; game code rarely calls these.
  virtual void pointerDown(const PointerEventData&) {}
  virtual void pointerUp(const PointerEventData&) {}
  virtual void pointerClick(const PointerEventData&) {}
  // Return / space / gamepad A while selected.
  virtual void submit() {}

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

 private:
  friend class EventSystem;
  bool hovered_ = false;
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  ActionList onClick;

  // Calls the actions and the C++ listeners, as a click does.
  void press();
  int addListener(std::function<void()> fn);
  void removeListener(int id);
  void removeAllListeners() { listeners_.clear(); }

  void pointerClick(const PointerEventData&) override { press(); }
  void submit() override { press(); }

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextId_ = 1;
};

class Toggle : public Selectable {
 public:
  bool isOn = true;
  Ref<Graphic> graphic;       // shown while on (a check mark)
  ActionList onValueChanged;  // called with the new state

  // Changes the state; when it changes, the actions and listeners are told.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  void toggle() { setIsOn(!isOn); }
  int addListener(std::function<void(bool)> fn);
  void removeListener(int id);

  void pointerClick(const PointerEventData&) override { toggle(); }
  void submit() override { toggle(); }
  void onActivate() override;

 private:
  void refreshGraphic();
  std::vector<std::pair<int, std::function<void(bool)>>> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
