#pragma once
// A list of calls bound in a scene file (button clicks, toggle changes,
// time-up events): each entry calls a registered method by name on a target
// object's behaviour.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Value.h"

namespace engine {

class SceneObject;

// Component name that stands for the target object itself, as the editor's
// "GameObject.SetActive" binding does: panels open and close from a button
// without a behaviour written for it. Its one method is kSetActiveMethod.
inline constexpr const char* kObjectComponent = "GameObject";
inline constexpr const char* kSetActiveMethod = "SetActive";

struct ActionEntry {
  Ref<SceneObject> target;
  std::string component;  // registered type name or kObjectComponent; empty: every behaviour with the method
  std::string method;
  Value argument;  // none: the invoker's argument (a toggle's new state), if any
};

class ActionList {
 public:
  std::vector<ActionEntry> entries;

  // Calls every entry in order; entries whose target is gone are skipped.
  // `dynamicArg` is given to entries without an argument of their own.
  void invoke(const Value& dynamicArg = {}) const;
  void add(SceneObject& target, std::string component, std::string method, Value argument = {});
  bool empty() const { return entries.empty(); }
};

}  // namespace engine
