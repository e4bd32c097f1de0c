/*
 * Runs the birth and death of scene objects. owned_ holds the objects and order_ lists the same
 * ones as raw pointers, so both must change together. An object is created unborn, gets wired, and
 * goLive then marks its hierarchy and starts its hooks. destroy() only queues: removeDestroyed
 * moves due delayed requests to the pending lists and drains them through destroyComponentNow and
 * destroyBatch, while destroyImmediate and destroyAll go to destroyBatch directly. unloadInto
 * destroys the roots that do not survive and hands the rest to the next scene.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// Calls no onDeactivate or onDestroy itself; destroyAll has to come first where those hooks are
// wanted.
Scene::~Scene() {
  // Children before parents keeps every parent pointer valid while freeing.
  order_.clear();
  while (!owned_.empty()) owned_.pop_back();
}

// Growing owned_ moves the unique_ptrs, not the objects, so the pointer in order_ and the returned
// reference stay valid until the object is destroyed.
SceneObject& Scene::createUnborn(std::string name) {
  owned_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject* o = owned_.back().get();
  order_.push_back(o);
  return *o;
}

SceneObject& Scene::createObject(std::string name) {
  SceneObject& o = createUnborn(std::move(name));
  goLive(o);
  return o;
}

void Scene::goLive(SceneObject& root) {
  // Mark the whole hierarchy live first, so hooks see a wired scene.
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->inScene_ = true;
    for (Transform* c : o->transform().children()) stack.push_back(&c->object());
  }
  // A root without a parent is refreshed as if under an active one.
  Transform* p = root.transform().parent();
  root.refreshActiveInHierarchy(p ? p->object().activeInHierarchy() : true);
}

void Scene::goLivePending() {
  // Collected before any goes live, because hooks may create objects and grow order_ during the
  // walk. Children are skipped since goLive on their root reaches them.
  std::vector<SceneObject*> pending;
  for (SceneObject* o : order_)
    if (!o->inScene_ && !o->transform().parent()) pending.push_back(o);
  for (SceneObject* o : pending) goLive(*o);
}

std::vector<SceneObject*> Scene::roots() const {
  std::vector<SceneObject*> out;
  for (SceneObject* o : order_)
    if (!o->transform().parent() && !o->isDestroyed()) out.push_back(o);
  return out;
}

// The first match in order_ wins when names repeat, and survivors of a scene change come ahead of
// the new scene's own objects.
SceneObject* Scene::findByName(std::string_view name) const {
  for (SceneObject* o : order_)
    if (!o->isDestroyed() && o->activeInHierarchy() && o->name() == name) return o;
  return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
  for (SceneObject* o : order_)
    if (!o->isDestroyed() && o->activeInHierarchy() && o->tag() == tag) return o;
  return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (SceneObject* o : order_)
    if (!o->isDestroyed() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o);
  return out;
}

// A zero or negative delay queues the object for removeDestroyed, once however often it is asked.
// A positive one is stored as a due time: at time 10 with delay 2.5 it is due at 12.5. The Ref
// lets removeDestroyed notice that the object died sooner.
void Scene::destroy(SceneObject& object, float delay) {
  if (object.isDestroyed()) return;
  if (delay > 0.0f) {
    delayed_.push_back({Ref<Object>(&object), nullptr, Runtime::current().time() + delay});
    return;
  }
  if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), &object) == pendingDestroy_.end())
    pendingDestroy_.push_back(&object);
}

void Scene::destroy(Component& component, float delay) {
  if (delay > 0.0f) {
    delayed_.push_back({Ref<Object>(&component), &component, Runtime::current().time() + delay});
    return;
  }
  if (std::find(pendingComponentDestroy_.begin(), pendingComponentDestroy_.end(), &component) ==
      pendingComponentDestroy_.end())
    pendingComponentDestroy_.push_back(&component);
}

void Scene::removeDestroyed() {
  double now = Runtime::current().time();
  // An erase shifts the next entry into slot i, so i advances only past entries that stay.
  for (size_t i = 0; i < delayed_.size();) {
    Delayed& d = delayed_[i];
    Object* target = d.target.get();
    if (!target) {
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
      continue;
    }
    // The small margin lets a time that falls short by rounding count as due. The destroy calls
    // below pass no delay, so they add to the pending lists and not to delayed_, which keeps d
    // valid.
    if (now + 1e-9 >= d.due) {
      if (d.component)
        destroy(*d.component);
      else
        destroy(*static_cast<SceneObject*>(target));
      delayed_.erase(delayed_.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
  // Destroy hooks may destroy more; loop until settled.
  while (!pendingComponentDestroy_.empty() || !pendingDestroy_.empty()) {
    // The list is taken out first, so requests made by hooks land in a fresh list and are handled
    // on the next pass of the loop.
    auto components = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (Component* c : components) destroyComponentNow(*c);
    auto objects = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    destroyBatch(objects);
  }
}

namespace {
void collectHierarchy(SceneObject& root, std::vector<SceneObject*>& out) {
  out.push_back(&root);
  for (Transform* c : root.transform().children()) collectHierarchy(c->object(), out);
}
}  // namespace

void Scene::destroyImmediate(SceneObject& object) { destroyBatch({&object}); }

// Works in two stages: hooks run and each hierarchy is detached while the batch is still in
// memory, then the scene's lists are purged and the objects freed.
void Scene::destroyBatch(const std::vector<SceneObject*>& roots) {
  // Hooks of one root may destroy a later one, so each is held by a Ref and looked up again at its
  // turn.
  std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
  std::vector<SceneObject*> all;
  Runtime& rt = Runtime::current();
  for (auto& r : refs) {
    SceneObject* object = r.get();
    // Also skips repeats and nested roots: given A and its child B, the pass for A marks both, so
    // B is not collected twice.
    if (!object || object->destroyed_) continue;
    size_t first = all.size();
    collectHierarchy(*object, all);
    // Deactivation hooks run as for deactivating the hierarchy.
    for (size_t i = first; i < all.size(); ++i) all[i]->destroyed_ = true;
    Transform* p = object->transform().parent();
    object->refreshActiveInHierarchy(p ? p->object().activeInHierarchy() : true);
    for (size_t i = first; i < all.size(); ++i) {
      SceneObject* o = all[i];
      // Walks by index and reads the size each turn, because onDestroy may add components and grow
      // the vector.
      for (size_t k = 0; k < o->components_.size(); ++k) {
        auto* b = dynamic_cast<Behaviour*>(o->components_[k].get());
        if (!b) continue;
        rt.scheduler().stopAll(b);
        rt.scheduler().cancelInvoke(b, {});
        if (b->created_ && b->hasHook(kHookDestroy))
          callHook(*b, "onDestroy", [b] { b->onDestroy(); });
      }
    }
    // Detaches the root so that a parent outside the batch keeps no pointer to a freed child.
    object->transform().setParent(nullptr, false);
  }
  if (all.empty()) return;
  // One pass over the scene's lists for the whole batch; the SceneObject
  // destructor unregisters its behaviours and ends every handle.
  std::unordered_set<SceneObject*> doomed(all.begin(), all.end());
  // Nothing may still wait to be destroyed once it is gone.
  std::erase_if(pendingDestroy_, [&](SceneObject* o) { return doomed.count(o) > 0; });
  std::erase_if(pendingComponentDestroy_, [&](Component* c) { return doomed.count(&c->object()) > 0; });
  order_.erase(std::remove_if(order_.begin(), order_.end(), [&](SceneObject* o) { return doomed.count(o) > 0; }),
               order_.end());
  // Ownership moves out first, so owned_ is already compact when the destructors run. dying
  // follows the order of owned_ and is freed backwards: 1, 2, 3 go as 3, 2, 1.
  std::vector<std::unique_ptr<SceneObject>> dying;
  for (auto& u : owned_)
    if (doomed.count(u.get())) dying.push_back(std::move(u));
  owned_.erase(std::remove(owned_.begin(), owned_.end(), nullptr), owned_.end());
  // Children before parents.
  for (auto it = dying.rbegin(); it != dying.rend(); ++it) it->reset();
}

void Scene::destroyComponentNow(Component& component) {
  SceneObject& o = component.object();
  auto it = std::find_if(o.components_.begin(), o.components_.end(),
                         [&](auto& u) { return u.get() == &component; });
  if (it == o.components_.end()) return;
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    Runtime& rt = Runtime::current();
    if (b->activated_) {
      // Cleared before the hook, so code the hook runs already sees the behaviour as deactivated.
      b->activated_ = false;
      if (b->hasHook(kHookDeactivate)) b->onDeactivate();
    }
    rt.scheduler().stopAll(b);
    rt.scheduler().cancelInvoke(b, {});
    if (b->created_ && b->hasHook(kHookDestroy)) b->onDestroy();
    rt.unregisterBehaviour(*b);
  }
  // Hooks may have changed the list: find it again.
  it = std::find_if(o.components_.begin(), o.components_.end(),
                    [&](auto& u) { return u.get() == &component; });
  if (it != o.components_.end()) {
    (*it)->invalidateHandles();
    o.components_.erase(it);
  }
}

void Scene::unloadInto(Scene& next) {
  auto roots = this->roots();
  std::vector<Ref<SceneObject>> doomed;
  // Only roots are asked; a child shares the fate of its root.
  for (SceneObject* r : roots)
    if (!r->survivesSceneChange()) doomed.emplace_back(r);
  std::vector<SceneObject*> batch;
  for (auto& r : doomed)
    if (SceneObject* o = r.get()) batch.push_back(o);
  destroyBatch(batch);
  pendingDestroy_.clear();
  pendingComponentDestroy_.clear();
  // Survivors keep their state and move to the next scene, ahead of its own objects.
  std::vector<std::unique_ptr<SceneObject>> moved;
  for (auto& u : owned_) {
    u->scene_ = &next;
    moved.push_back(std::move(u));
  }
  owned_.clear();
  std::vector<SceneObject*> order = std::move(order_);
  order_.clear();
  // Due times are on the runtime's clock, not the scene's, so they still hold in the next scene.
  // Entries whose target has just died come along and are dropped by removeDestroyed there.
  for (auto& d : delayed_) next.delayed_.push_back(d);
  delayed_.clear();
  next.owned_.insert(next.owned_.begin(), std::make_move_iterator(moved.begin()),
                     std::make_move_iterator(moved.end()));
  next.order_.insert(next.order_.begin(), order.begin(), order.end());
}

// Takes objects that survive scene changes too.
void Scene::destroyAll() { destroyBatch(roots()); }

}  // namespace engine
