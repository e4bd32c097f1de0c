#pragma once
// Pointer events on a UI object handed to actions from the scene file
// ("PointerDown", "Drag", "PointerUp", "PointerClick", "PointerEnter",
// "PointerExit") and to C++ callbacks. The object needs a raycast-target
// graphic on it or below it to be hit.
#include <functional>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/UiTypes.h"

namespace engine {

enum class EventTriggerType {
  PointerDown,
  Drag,
  PointerUp,
  PointerClick,
  PointerEnter,
  PointerExit
};

class EventTrigger : public Behaviour {
 public:
  EventTrigger() { uiRoles_ |= kUiEventTrigger; }
  ActionList PointerDown;
  ActionList Drag;
  ActionList PointerUp;
  ActionList PointerClick;
  ActionList PointerEnter;
  ActionList PointerExit;

  using Callback = std::function<void(const PointerEventData&)>;
  int addListener(EventTriggerType type, Callback fn);
  void removeListener(int id);
  bool handles(EventTriggerType type) const;

  // Called by the event system.
  void fire(EventTriggerType type, const PointerEventData& data);

 private:
  struct Entry {
    int id;
    EventTriggerType type;
    Callback fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
