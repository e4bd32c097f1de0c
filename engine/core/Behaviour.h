#pragma once
// Components and behaviours: the pieces attached to scene objects. Every
// engine component with hooks (colliders, renderers, audio sources, UI) and
// every game behaviour derives from Behaviour.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
 public:
  ~Component() override = default;
  SceneObject& object() const { return *owner_; }
  bool hasOwner() const { return owner_ != nullptr; }
  Transform& transform() const;
  // The registered type name ("LevelMananger", "zor.ad.AdsMaster"), or empty.
  std::string_view typeName() const;
  const TypeInfo* typeInfo() const { return type_; }
  const std::string& tag() const;
  bool compareTag(std::string_view tag) const;

  // What the UI classes are, set by their constructors, so UI layout and
  // event routing walk an object's components without dynamic casts.
  enum UiRole : uint8_t {
    kUiRect = 1 << 0,
    kUiCanvas = 1 << 1,
    kUiGraphic = 1 << 2,
    kUiImage = 1 << 3,
    kUiText = 1 << 4,
    kUiSelectable = 1 << 5,
    kUiEventTrigger = 1 << 6,
  };
  bool hasUiRole(UiRole role) const { return (uiRoles_ & role) != 0; }

 protected:
  uint8_t uiRoles_ = 0;
  friend class SceneObject;
  friend class Scene;
  friend class Runtime;
  SceneObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
};

// Bit per hook; a behaviour is put in a hook's dispatch list only when its
// class overrides that hook.
enum HookBit : uint32_t {
  kHookCreate = 1u << 0,
  kHookActivate = 1u << 1,
  kHookFirstFrame = 1u << 2,
  kHookFrameTick = 1u << 3,
  kHookPhysicsTick = 1u << 4,
  kHookLateTick = 1u << 5,
  kHookDeactivate = 1u << 6,
  kHookDestroy = 1u << 7,
  kHookTriggerEnter = 1u << 8,
  kHookTriggerStay = 1u << 9,
  kHookTriggerExit = 1u << 10,
  kHookCollisionEnter = 1u << 11,
  kHookGui = 1u << 12,
};

// The per-frame hooks kept in dispatch lists.
enum class DispatchList { FrameTick, PhysicsTick, LateTick, Gui, Count };

class Behaviour : public Component {
 public:
  ~Behaviour() override = default;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Hooks, called by the engine (see Runtime for the frame order).
  virtual void onCreate() {}
  virtual void onActivate() {}
  virtual void onFirstFrame() {}
  virtual void onFrameTick() {}
  virtual void onPhysicsTick() {}
  virtual void onLateTick() {}
  virtual void onDeactivate() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onCollisionEnter(const Collision& /*collision*/) {}
  virtual void onGui() {}

  uint32_t hooks() const { return hooks_; }
  bool hasHook(HookBit bit) const { return (hooks_ & bit) != 0; }

  // Timed sequences owned by this behaviour; they stop when its object is
  // deactivated or destroyed. Starting runs the sequence up to its first wait.
  SequenceHandle startSequence(Sequence sequence);
  void stopSequence(SequenceHandle handle);
  void stopAllSequences();

  // Calls the registered method `method` on this behaviour after `delay`
  // seconds of scaled time.
  void invoke(std::string_view method, float delay);
  void cancelInvoke(std::string_view method = {});
  bool isInvoking(std::string_view method) const;

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Runtime;
  // Refreshes live_ from the enabled flag and the object's state.
  void refreshLive();

  bool enabled_ = true;
  bool live_ = false;  // enabled and its object active: what the dispatch loops read
  bool created_ = false;
  bool activated_ = false;  // onActivate ran and onDeactivate has not
  bool started_ = false;    // onFirstFrame ran
  bool startQueued_ = false;
  uint32_t hooks_ = 0;
  int64_t heldFrame_ = -1;  // became active late in this frame: no ticks in it
  int32_t dispatchSlot_[static_cast<int>(DispatchList::Count)] = {-1, -1, -1, -1};
};

// Hooks are user code: `call` runs one of `b`'s hooks (or a sequence step,
// state callback, message, action or delayed call of `b`), and a hook that
// throws is logged (naming the hook, the component and its object) and the
// engine goes on.
void reportHookFailure(const Component& b, const char* hook, const char* what);
template <class Call>
void callHook(Component& b, const char* hook, Call&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    reportHookFailure(b, hook, e.what());
  } catch (...) {
    reportHookFailure(b, hook, "an exception of unknown type");
  }
}

template <class T>
constexpr uint32_t hookMaskOf() {
  static_assert(std::is_base_of_v<Behaviour, T>);
#define ENGINE_HOOK_BIT(hook, bit) \
  (std::is_same_v<decltype(&T::hook), decltype(&Behaviour::hook)> ? 0u : uint32_t(bit))
  return ENGINE_HOOK_BIT(onCreate, kHookCreate) | ENGINE_HOOK_BIT(onActivate, kHookActivate) |
         ENGINE_HOOK_BIT(onFirstFrame, kHookFirstFrame) |
         ENGINE_HOOK_BIT(onFrameTick, kHookFrameTick) |
         ENGINE_HOOK_BIT(onPhysicsTick, kHookPhysicsTick) |
         ENGINE_HOOK_BIT(onLateTick, kHookLateTick) |
         ENGINE_HOOK_BIT(onDeactivate, kHookDeactivate) |
         ENGINE_HOOK_BIT(onDestroy, kHookDestroy) |
         ENGINE_HOOK_BIT(onTriggerEnter, kHookTriggerEnter) |
         ENGINE_HOOK_BIT(onTriggerStay, kHookTriggerStay) |
         ENGINE_HOOK_BIT(onTriggerExit, kHookTriggerExit) |
         ENGINE_HOOK_BIT(onCollisionEnter, kHookCollisionEnter) | ENGINE_HOOK_BIT(onGui, kHookGui);
#undef ENGINE_HOOK_BIT
}

}  // namespace engine
