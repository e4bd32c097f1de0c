#pragma once
// Advances every active Animator once a frame, after the behaviours' frame
// and late ticks and before drawing (System::render, ordered before the
// renderer), by the frame's scaled time. Frames nothing draws leave the
// pose owed (see Animator::update); catchUp() writes every owed pose, for
// tools that read the limbs between drawn frames.
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SystemOrder.h"

namespace engine {

class Animator;

class AnimationSystem final : public System {
 public:
  static AnimationSystem& get();
  static AnimationSystem* find();

  int order() const override { return system_order::kAnimation; }
  void render() override;

  void add(Animator& animator);
  void remove(Animator& animator);
  size_t animatorCount() const;
  void catchUp();

 private:
  std::vector<Animator*> animators_;
  bool updating_ = false;
  bool dirty_ = false;
};

}  // namespace engine
