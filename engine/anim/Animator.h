#pragma once
// Animation state machines from content/animators/*.json.
// (Interface agreed with game code; the animation module implements it.)
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"

namespace engine {

class AnimatorController;
class Animator;

// Attached to a state in the controller data; called when the machine
// leaves that state. Register subclasses with ENGINE_REGISTER_TYPE.
class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void onStateExit(Animator& animator, int layer) { (void)animator; (void)layer; }
  virtual void onStateEnter(Animator& animator, int layer) { (void)animator; (void)layer; }
};

class Animator : public Behaviour {
 public:
  std::shared_ptr<AnimatorController> controller;

  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  void play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
  // Progress of the current state: 0 at entry, 1 after one length; keeps growing while looping.
  float normalizedTime(int layer = 0) const;
  bool isInState(std::string_view state, int layer = 0) const;
  std::string currentStateName(int layer = 0) const;
  void rebind();  // restart from the entry state with default parameters
};

}  // namespace engine
