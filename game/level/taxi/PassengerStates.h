#pragma once
// State-machine hooks on the passenger's boarding and get-out states.
#include "engine/anim/Animator.h"

// On the boarding state: once aboard, the destination shows the countdown.
class passencarin : public engine::StateBehaviour {
 public:
  void onStateExit(engine::Animator& animator, int layer) override;
};

// On the get-out state: the passenger must now leave the taxi.
class PassOut : public engine::StateBehaviour {
 public:
  static inline bool PassOu = false;
  void onStateExit(engine::Animator& animator, int layer) override;
};
