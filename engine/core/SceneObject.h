#pragma once
// An object of the loaded scene: name, tag, layer, active flag, a transform
// and its components.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"

namespace engine {

class Scene;
struct TypeInfo;

class SceneObject : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);  // 0..31

  // Own flag, and whether it and all its parents are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs activation / deactivation hooks through the hierarchy.
  void setActive(bool active);

  // Kept when the scene is replaced (applies to the root of its hierarchy).
  void markSurviveSceneChange();
  bool survivesSceneChange() const { return survive_; }
  bool isDestroyed() const { return destroyed_; }

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args);
  // Adds a component of a registered type by name; nullptr when unknown.
  Component* addComponentByName(std::string_view typeName);
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  // On this object or any descendant (depth first); inactive ones only with
  // `includeInactive`.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Message by name: calls the registered method `method` with `arg` on every
  // behaviour of this object that has it. Upwards also reaches every parent.
  // With no receiver at all, the engine's error is logged when required.
  void sendMessage(std::string_view method, const Value& arg = {}, bool requireReceiver = true);
  void sendMessageUpwards(std::string_view method, const Value& arg = {},
                          bool requireReceiver = true);

 private:
  friend class Scene;
  friend class Runtime;
  friend class Behaviour;
  friend class Transform;
  void attach(std::unique_ptr<Component> component, const TypeInfo* type, uint32_t hooks);
  void refreshActiveInHierarchy(bool parentActive);
  bool deliverMessage(std::string_view method, const Value& arg);

  Scene* scene_;
  // Read every step for many objects: next to the transform's pose.
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object enters the scene
  bool inScene_ = false;            // hooks run only once the object is live
  bool survive_ = false;
  bool destroyed_ = false;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::vector<std::unique_ptr<Component>> components_;
};

// Records the type info for T, so components added from code know their
// registered name and hooks. Defined in Registry.cpp.
const TypeInfo* typeInfoFor(const std::type_info& type);

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  uint32_t hooks = 0;
  if constexpr (std::is_base_of_v<Behaviour, T>) hooks = hookMaskOf<T>();
  attach(std::move(component), typeInfoFor(typeid(T)), hooks);
  return ref;
}

template <class T>
T* SceneObject::getComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (T* t = child->object().getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : getComponents<T>()) out.push_back(t);
  for (Transform* child : transform_.children())
    for (T* t : child->object().getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->object().getComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine
