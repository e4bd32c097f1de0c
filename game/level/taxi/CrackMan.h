#pragma once
// A pedestrian: staggers when the player's vehicle bumps it, and falls (is
// replaced by a lying body for ten seconds) when another vehicle hits it hard.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateRef.h"
#include "engine/physics/Collider.h"

struct TaxiTestAccess;

class CrackMan : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> AH;
  engine::Ref<engine::AudioSource> DeadS;

 private:
  engine::Ref<engine::Animator> An;
  engine::Ref<engine::SceneObject> MTC;

 public:
  engine::TemplateRef DeadB;
  engine::Ref<engine::SceneObject> Body;
  engine::Ref<engine::Rigidbody> MR;
  engine::Ref<engine::Collider> Me;

  void onFirstFrame() override;
  void onActivate() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  friend struct TaxiTestAccess;
  void stand();
  engine::Sequence recover();
  engine::Sequence stagger();
  bool a = false;
  bool b = false;
};
