#pragma once
// Animation state machines from content/animators/*.json.
// (Interface agreed with game code; the animation module implements it.)
//
// The Animator runs its controller's layers: each layer is in one state,
// whose normalized time grows by (frame time x speed / length) every frame
// and keeps growing past 1 (looping or not). Transitions fire on parameter
// conditions and exit times, at most one per layer per frame; a trigger is
// consumed by the transition that used it. Entering and leaving states calls
// the StateBehaviours attached to them: the old state's onStateExit first,
// then the new state's onStateEnter. play() switches at once.
//
// Animators advance in AnimationSystem after every behaviour's frame and
// late tick, before drawing; behaviours read this frame's progress on their
// next tick. Transform tracks write local positions and rotations of the
// animator's object or named children. Deactivating the animator's object
// (or disabling it) and activating it again restarts it from the entry
// state with default parameters.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {

class AnimatorController;
class Animator;
class Transform;

// Attached to a state in the controller data; called when the machine
// enters and leaves that state. Register subclasses with
// ENGINE_REGISTER_TYPE(PassOut, "PassOut") { ... } and name them in the
// state's "behaviours". Each animator gets its own instances.
class StateBehaviour : public Component {
 public:
  ~StateBehaviour() override = default;
  virtual void onStateExit(Animator& animator, int layer) {
    (void)animator;
    (void)layer;
  }
  virtual void onStateEnter(Animator& animator, int layer) {
    (void)animator;
    (void)layer;
  }
};

class Animator : public Behaviour {
 public:
  Animator();
  ~Animator() override;

  std::shared_ptr<AnimatorController> controller;
  float speed = 1.0f;  // multiplies every state's speed

  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  // `state` may be prefixed with its layer's name ("Base Layer.Idle").
  void play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
  // Progress of the current state: 0 at entry, 1 after one length; keeps growing while looping.
  float normalizedTime(int layer = 0) const;
  bool isInState(std::string_view state, int layer = 0) const;
  std::string currentStateName(int layer = 0) const;
  void rebind();  // restart from the entry state with default parameters
  int layerCount() const;
  bool hasParameter(std::string_view name) const;
  // For action lists and animation events (registered as "SetTrigger" and "Play").
  void setTriggerNamed(std::string name) { setTrigger(name); }
  void playNamed(std::string state) { play(state); }

  // Advances the machine by `dt` seconds and poses the tracks
  // (AnimationSystem calls it). With `drawn` false the pose is owed instead:
  // written when the machine next leaves a state, stops, or draws, so what
  // every target ends up holding is the same. Animators that move a collider
  // always pose.
  void update(float dt, bool drawn = true);
  // Writes an owed pose now.
  void catchUp();

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

 private:
  struct Machine;
  struct Param;
  bool ensureBound();
  void bind();
  Param* param(std::string_view name, bool (*accepts)(int type), const char* kind);
  void switchState(int layer, int state, float normalizedTime, float blend);
  void callExit(int layer, int state);
  void callEnter(int layer, int state);
  void endCallback();
  void fireEvents(int layer, float from, float to, bool inclusiveStart);
  struct Layer;
  void pose(const std::vector<Layer>& layers);
  void warnOnce(const std::string& message);

  std::unique_ptr<Machine> machine_;
  uint32_t generation_ = 0;  // grows with every bind
  bool needsReset_ = false;  // deactivated: restart on the next activation
  std::vector<std::string> warned_;
};

}  // namespace engine
