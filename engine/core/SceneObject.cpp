/*
 * Keeps a scene object's active state, its components and its messages by name. Active state flows
 * downwards: setActive and Transform::setParent call refreshActiveInHierarchy, which runs the
 * behaviours' hooks and then repeats itself on the children. Components come in through attach,
 * which catches a late arrival up with the state the object is already in. Hooks and message
 * receivers may change the object while it is being walked, so flags are set before each call and
 * tested again after it.
 */
#include "engine/core/SceneObject.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), transform_(*this), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // An object can outlive the runtime, so there may be nothing left to unregister from.
  if (Runtime::exists()) {
    for (auto& c : components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) Runtime::current().unregisterBehaviour(*b);
  }
  for (auto& c : components_) c->invalidateHandles();
  transform_.invalidateHandles();
  invalidateHandles();
}

void SceneObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::error("Object '" + name_ + "': layers are numbered 0 to 31");
    return;
  }
  layer_ = layer;
}

void SceneObject::setActive(bool active) {
  // A destroyed object keeps its last flag, so no hook can run through here again.
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  Transform* p = transform_.parent();
  // A root counts as having an active parent.
  refreshActiveInHierarchy(p ? p->object().activeInHierarchy() : true);
}

void SceneObject::markSurviveSceneChange() {
  // Applies to the whole hierarchy: mark its root.
  transform_.root()->object().survive_ = true;
}

void SceneObject::refreshActiveInHierarchy(bool parentActive) {
  // Until inScene_ is set the result stays false, so changes to a object still being built run no
  // hooks.
  bool now = inScene_ && !destroyed_ && activeSelf_ && parentActive;
  // Children depend on this object only through this value, so an unchanged result ends the walk.
  // A child switched off by its own flag stops here when its parent toggles.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // All behaviours are refreshed before the first hook runs.
  for (auto& c : components_)
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->refreshLive();
  Runtime& rt = Runtime::current();
  if (now) {
    // The size is read again each round because a hook may add components. Those were already
    // handled by attach, and their created_ and activated_ flags keep them from running twice. The
    // loop ends early if a hook deactivates the object.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
      auto* b = dynamic_cast<Behaviour*>(components_[i].get());
      if (!b) continue;
      if (!b->created_) {
        // Set before the call, so onCreate runs once even if it toggles the object.
        b->created_ = true;
        if (b->hasHook(kHookCreate)) callHook(*b, "onCreate", [b] { b->onCreate(); });
      }
      // onCreate may have disabled the behaviour or deactivated the object. A disabled behaviour
      // is created but not activated.
      if (b->enabled_ && !b->activated_ && activeInHierarchy_) {
        b->activated_ = true;
        if (b->hasHook(kHookActivate)) callHook(*b, "onActivate", [b] { b->onActivate(); });
        rt.queueFirstFrame(*b);
      }
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(components_[i].get());
      if (!b) continue;
      if (b->activated_) {
        b->activated_ = false;
        if (b->hasHook(kHookDeactivate)) callHook(*b, "onDeactivate", [b] { b->onDeactivate(); });
      }
      // Outside the activated_ test: a disabled behaviour can still own sequences.
      rt.scheduler().stopAll(b);
    }
  }
  // A hook may have changed this object's state again; children follow the
  // state it ended in.
  auto children = transform_.children();
  for (Transform* c : children) c->object().refreshActiveInHierarchy(activeInHierarchy_);
}

void SceneObject::attach(std::unique_ptr<Component> component, const TypeInfo* type, uint32_t hooks) {
  Component* c = component.get();
  c->owner_ = this;
  c->type_ = type;
  // Moving the pointer leaves the component where it is, so c stays valid.
  components_.push_back(std::move(component));
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b) return;
  b->hooks_ = hooks;
  b->refreshLive();
  Runtime& rt = Runtime::current();
  rt.registerBehaviour(*b);
  // created_ stays false here, and refreshActiveInHierarchy runs the hooks once the object becomes
  // active.
  if (!activeInHierarchy_) return;
  b->created_ = true;
  if (b->hasHook(kHookCreate)) callHook(*b, "onCreate", [b] { b->onCreate(); });
  // onCreate may have changed any of these three, even activated the behaviour by toggling the
  // object.
  if (b->enabled_ && activeInHierarchy_ && !b->activated_) {
    b->activated_ = true;
    if (b->hasHook(kHookActivate)) callHook(*b, "onActivate", [b] { b->onActivate(); });
    rt.queueFirstFrame(*b);
  }
}

Component* SceneObject::addComponentByName(std::string_view typeName) {
  const TypeInfo* t = TypeRegistry::instance().find(typeName);
  // A registered type without an addTo function is treated like an unknown name.
  if (!t || !t->addTo) return nullptr;
  return &t->addTo(*this);
}

bool SceneObject::deliverMessage(std::string_view method, const Value& arg) {
  // Inactive objects receive no messages.
  if (!activeInHierarchy_) return false;
  bool received = false;
  // Receivers may add or remove components: iterate by index over a snapshot count.
  size_t n = components_.size();
  for (size_t i = 0; i < n && i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b || !b->typeInfo()) continue;
    const MethodInfo* m = b->typeInfo()->findMethod(method);
    if (!m) continue;
    // Having the method counts as receiving, even if the call then fails.
    received = true;
    std::string error;
    bool ok = true;
    callHook(*b, "message", [&] { ok = m->call(static_cast<Component*>(b), arg, error); });
    if (!ok) Log::error("Message '" + std::string(method) + "': " + error);
  }
  return received;
}

void SceneObject::sendMessage(std::string_view method, const Value& arg, bool requireReceiver) {
  if (!deliverMessage(method, arg) && requireReceiver)
    Log::error("Message '" + std::string(method) + "' has no receiver");
}

void SceneObject::sendMessageUpwards(std::string_view method, const Value& arg,
                                     bool requireReceiver) {
  bool received = false;
  Ref<Transform> cur(&transform_);
  while (Transform* t = cur.get()) {
    // No short circuit: each level gets the message even after one has received it. An inactive
    // object is passed over, but the walk goes on to its parent.
    received |= t->object().deliverMessage(method, arg);
    cur = t->parent();
  }
  if (!received && requireReceiver)
    Log::error("Message '" + std::string(method) + "' has no receiver");
}

}  // namespace engine
