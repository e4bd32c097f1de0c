#pragma once
// The loaded scene: every live scene object, in creation order.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name = {}) : name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // A new active root object, live at once.
  SceneObject& createObject(std::string name = "Object");
  // Builds an object without running hooks; the data loader fills it and then
  // calls goLive() on the roots it built, in file order.
  SceneObject& createUnborn(std::string name);
  // Runs creation and activation hooks for `root` and its descendants, in
  // depth-first order (every object is built and wired before any hook runs).
  void goLive(SceneObject& root);
  // Makes live every root built with createUnborn that is not live yet, in order.
  void goLivePending();

  // Destroyed at the end of the frame (or after `delay` seconds of scaled
  // time); hooks onDeactivate and onDestroy run then.
  void destroy(SceneObject& object, float delay = 0.0f);
  void destroy(Component& component, float delay = 0.0f);

  // Live, not destroyed objects.
  const std::vector<SceneObject*>& objects() const { return order_; }
  std::vector<SceneObject*> roots() const;
  SceneObject* findByName(std::string_view name) const;       // active only
  SceneObject* findWithTag(std::string_view tag) const;       // active only
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;  // active only
  template <class T>
  T* findComponent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const;

  // Destroys at once, running the hooks (scene unloads, discarding unborn objects).
  void destroyImmediate(SceneObject& object);
  // The same for several hierarchies at once.
  void destroyBatch(const std::vector<SceneObject*>& roots);

  // Called by the runtime at the end of the frame.
  void removeDestroyed();
  // Destroys every object that does not survive scene changes and hands the
  // survivors to `next`.
  void unloadInto(Scene& next);
  // Destroys every object with its hooks (shutdown).
  void destroyAll();

 private:
  friend class SceneObject;
  friend class Runtime;
  void destroyComponentNow(Component& component);

  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> owned_;
  std::vector<SceneObject*> order_;
  std::vector<SceneObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  struct Delayed {
    Ref<Object> target;
    Component* component;  // null: the target is a SceneObject
    double due;
  };
  std::vector<Delayed> delayed_;
};

template <class T>
T* Scene::findComponent(bool includeInactive) const {
  for (SceneObject* o : order_) {
    if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
    if (T* t = o->getComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Scene::findComponents(bool includeInactive) const {
  std::vector<T*> out;
  for (SceneObject* o : order_) {
    if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
    for (T* t : o->getComponents<T>()) out.push_back(t);
  }
  return out;
}

}  // namespace engine
