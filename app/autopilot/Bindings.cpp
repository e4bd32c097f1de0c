#include "app/autopilot/Bindings.h"

#include "engine/core/ActionList.h"
#include "engine/core/Registry.h"

namespace autopilot {

bool pressBinding(engine::SceneObject& root, const std::string& method) {
  for (engine::Component* c : root.getComponentsInChildren<engine::Component>()) {
    for (const engine::TypeInfo* t = c->typeInfo(); t; t = t->base()) {
      for (const engine::FieldInfo& f : t->fields) {
        if (f.type->kind != engine::FieldKind::Actions) continue;
        auto* list = static_cast<engine::ActionList*>(f.address(c));
        for (const engine::ActionEntry& e : list->entries)
          if (e.method == method) {
            list->invoke();
            return true;
          }
      }
    }
  }
  return false;
}

}  // namespace autopilot
