#pragma once
// A list of calls bound in a scene file (button clicks, toggle changes,
// time-up events): each entry calls a registered method by name on a target
// object's behaviour. The component name "SceneObject" with the method
// "SetActive" switches the target object itself on or off (panels opened
// and closed by buttons).
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Value.h"

namespace engine {

class SceneObject;

struct ActionEntry {
  Ref<SceneObject> target;
  std::string component;  // registered type name; empty: every behaviour with the method
  std::string method;
  Value argument;  // none: the invoker's argument (a toggle's new state), if any
  // An object given as the argument ("arg": "@id"), held weakly; a call
  // whose object is gone passes none.
  Ref<SceneObject> objectArgument;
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
