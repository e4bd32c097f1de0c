#pragma once
// The mission's passenger: gets out when the player gives up, and once out
// stands upright where it left the taxi and is removed five seconds later.
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

struct TaxiTestAccess;

class PassAn : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> animator;

  void onActivate() override;
  void onFirstFrame() override;
  void onFrameTick() override;

 private:
  friend struct TaxiTestAccess;
  engine::Vec3 PRotation{};
};
