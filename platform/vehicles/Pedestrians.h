#pragma once
// Walking pedestrians: each follows a closed loop of pavement points at a
// steady pace, turning its figure to face the way it walks, and stepping
// round the on-foot player's navigation obstacle. It stands still
// while its body is knocked down (kinematic) or staggering ("HIT").
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace platform {

class NavMeshObstacle;

class PedestrianWalker final : public engine::Behaviour {
 public:
  std::vector<engine::Vec3> points;
  int32_t next = 0;
  float speed = 1.3f;
  engine::Ref<engine::Transform> figure;

  void onCreate() override;
  void onActivate() override;
  void onFirstFrame() override;
  void onDeactivate() override;
  void onPhysicsTick() override;

 private:
  engine::Vec3 avoidObstacles(engine::Vec3 pos, engine::Vec3 dir) const;

  engine::Ref<engine::Rigidbody> body_;
  engine::Ref<engine::Animator> animator_;
  std::vector<engine::Ref<NavMeshObstacle>> obstacles_;  // found once, at the first frame
};

}  // namespace platform
