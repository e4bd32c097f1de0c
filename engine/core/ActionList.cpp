/*
 * Carries out calls that were bound as data: each entry's target, component name and method name
 * are resolved at the moment of the call. invoke() picks the argument, handles the built-in
 * SceneObject.SetActive case, and otherwise searches the target's components for receivers.
 * Problems are logged and the remaining entries still run.
 */
#include "engine/core/ActionList.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

void ActionList::invoke(const Value& dynamicArg) const {
  // A call may change this list's owner (a scene load, a destroy): copy first.
  std::vector<ActionEntry> calls = entries;
  for (const ActionEntry& e : calls) {
    SceneObject* target = e.target.get();
    if (!target) continue;
    // An object argument comes first, then the entry's own value, then the invoker's.
    const Value arg = e.objectArgument ? Value(static_cast<Object*>(e.objectArgument.get()))
                      : e.argument.isNone() ? dynamicArg
                                            : e.argument;
    if (e.component == "SceneObject") {
      bool on = false;
      if (e.method == "SetActive" && arg.toBool(on)) {
        target->setActive(on);
      } else {
        Log::error("action SceneObject." + e.method + ": only SetActive with true or false");
      }
      continue;
    }
    const TypeInfo* wanted = nullptr;
    if (!e.component.empty()) {
      wanted = TypeRegistry::instance().find(e.component);
      if (!wanted) {
        Log::error("action " + e.method + ": unknown component type '" + e.component + "'");
        continue;
      }
    }
    bool called = false;
    // Size and element are read again on each pass, because a called method may add or remove
    // components.
    for (size_t i = 0; i < target->components().size(); ++i) {
      Component* c = target->components()[i].get();
      // isA lets a component of a derived type answer to its base type's name.
      if (wanted && (!c->typeInfo() || !c->typeInfo()->isA(*wanted))) continue;
      if (!hasMethod(*c, e.method)) continue;
      callHook(*c, "action", [&] {
        std::string error;
        if (!invokeMethod(*c, e.method, arg, &error))
          Log::error("action " + e.method + ": " + error);
      });
      called = true;
      // A named type calls the first matching component; with no name, every component that has
      // the method is called.
      if (wanted) break;
    }
    if (!called)
      Log::warning("action " + (e.component.empty() ? "" : e.component + ".") + e.method + " on '" +
                   target->name() + "' found no receiver");
  }
}

void ActionList::add(SceneObject& target, std::string component, std::string method, Value argument) {
  entries.push_back({Ref<SceneObject>(&target), std::move(component), std::move(method), std::move(argument)});
}

}  // namespace engine
