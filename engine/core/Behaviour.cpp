/*
 * Keeps a behaviour's enabled state, its lifecycle hooks and its scheduled work in step.
 * setEnabled() updates the live flag and then runs onCreate, onActivate or onDeactivate as needed,
 * with created_ and activated_ recording what has already run. Sequences and delayed calls are
 * passed to the current Runtime's scheduler, with this behaviour as their owner.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }

std::string_view Component::typeName() const {
  return type_ ? std::string_view(type_->name) : std::string_view();
}

const std::string& Component::tag() const { return owner_->tag(); }
bool Component::compareTag(std::string_view tag) const { return owner_->compareTag(tag); }

void reportHookFailure(const Component& b, const char* hook, const char* what) {
  std::string where = b.hasOwner() ? " on '" + b.object().name() + "'" : std::string();
  Log::error(std::string(hook) + " of " + std::string(b.typeName()) + where + " threw: " + what);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Behaviour::refreshLive() {
  bool was = live_;
  live_ = isActiveAndEnabled();
  // The runtime is told about the change from not live to live, and not about repeated refreshes
  // or the way back.
  if (live_ && !was && Runtime::exists()) Runtime::current().noteActivated(*this);
}

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  refreshLive();
  SceneObject* o = &object();
  // On an inactive object just the flags change here; no hook runs.
  if (!o->activeInHierarchy()) return;
  Runtime& rt = Runtime::current();
  if (enabled) {
    if (!created_) {
      // Set before the hook, so toggling enabled from inside onCreate does not run it a second
      // time.
      created_ = true;
      callHook(*this, "onCreate", [this] { onCreate(); });
    }
    // Everything is tested again because onCreate may have disabled this behaviour, switched its
    // object off, or already led to its activation.
    if (enabled_ && !activated_ && o->activeInHierarchy()) {
      activated_ = true;
      callHook(*this, "onActivate", [this] { onActivate(); });
      rt.queueFirstFrame(*this);
    }
  } else if (activated_) {
    activated_ = false;
    callHook(*this, "onDeactivate", [this] { onDeactivate(); });
  }
}

SequenceHandle Behaviour::startSequence(Sequence sequence) {
  // A handle of 0 means that nothing was started.
  if (!sequence.valid()) return 0;
  if (!owner_) {
    Log::error("A sequence cannot start: the " + std::string(typeName()) +
               " is on no object");
    return 0;
  }
  if (!owner_->activeInHierarchy()) {
    Log::error("A sequence cannot start: object '" + owner_->name() + "' is inactive");
    return 0;
  }
  return Runtime::current().scheduler().start(this, std::move(sequence));
}

void Behaviour::stopSequence(SequenceHandle handle) { Runtime::current().scheduler().stop(handle); }

void Behaviour::stopAllSequences() {
  // Does nothing once the runtime is gone, so it can be called during teardown.
  if (Runtime::exists()) Runtime::current().scheduler().stopAll(this);
}

void Behaviour::invoke(std::string_view method, float delay) {
  Runtime& rt = Runtime::current();
  // The name is checked now, so a misspelt method is logged at the call and not when the delay
  // ends.
  if (!typeInfo() || !typeInfo()->findMethod(method)) {
    Log::error("Delayed call: " + std::string(typeName()) + " has no method '" +
               std::string(method) + "'");
    return;
  }
  // The scheduler takes an absolute time; a negative delay counts as 0, so at time 10 a delay of
  // -2 is due at 10.
  rt.scheduler().invoke(*this, std::string(method), rt.time() + std::max(0.0f, delay));
}

void Behaviour::cancelInvoke(std::string_view method) {
  if (Runtime::exists()) Runtime::current().scheduler().cancelInvoke(this, method);
}

bool Behaviour::isInvoking(std::string_view method) const {
  return Runtime::exists() && Runtime::current().scheduler().isInvoking(this, method);
}

}  // namespace engine
