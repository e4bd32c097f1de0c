/*
 * Keeps a list of unowned Animator pointers without duplicates and updates the active ones once a
 * frame. Removal during that walk only blanks the slot, so the indices still to be visited stay
 * valid, and the blanks are swept out when the walk ends. Code that goes through the list
 * therefore has to skip nulls.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

namespace engine {

AnimationSystem& AnimationSystem::get() {
  return Runtime::current().service<AnimationSystem>();
}

AnimationSystem* AnimationSystem::find() {
  return Runtime::exists() ? Runtime::current().findService<AnimationSystem>() : nullptr;
}

void AnimationSystem::add(Animator& animator) {
  if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
    animators_.push_back(&animator);
}

void AnimationSystem::remove(Animator& animator) {
  auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  // State callbacks may switch animators off while we walk the list.
  if (updating_) {
    *it = nullptr;
    dirty_ = true;
  } else {
    animators_.erase(it);
  }
}

size_t AnimationSystem::animatorCount() const {
  return static_cast<size_t>(
      std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::catchUp() {
  for (Animator* a : animators_)
    if (a) a->catchUp();
}

void AnimationSystem::render() {
  Runtime& rt = Runtime::current();
  const float dt = rt.deltaTime();
  const bool drawn = rt.drawsThisFrame();
  updating_ = true;
  // Animators switched on during the pass start next frame.
  const size_t n = animators_.size();
  // Walked by index, because an add() from a callback can reallocate the vector and would break an
  // iterator.
  for (size_t i = 0; i < n; ++i)
    if (Animator* a = animators_[i]; a && a->isActiveAndEnabled()) a->update(dt, drawn);
  updating_ = false;
  if (dirty_) {
    std::erase(animators_, nullptr);
    dirty_ = false;
  }
}

}  // namespace engine
