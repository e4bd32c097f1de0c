#pragma once
// The destination zone: opens the countdown display once the passenger is
// aboard, and when the player's vehicle covers all four corners completes
// the delivery: counts it, makes the reward due, opens the complete panel
// and reports the new count to the leaderboard.
#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

struct TaxiTestAccess;

class GoalCom : public engine::Behaviour {
 public:
  static inline bool LevelComPre = false;
  static inline bool LPass = false;

 private:
  bool p = false;

 public:
  bool Rdd = false;
  bool Ldd = false;
  bool RUU = false;
  bool LUU = false;
  engine::Ref<engine::SceneObject> PPark;
  engine::Ref<engine::SceneObject> GoalPark;
  engine::Ref<engine::SceneObject> Timergui;
  static inline bool TimerCan = false;
  engine::Ref<engine::AudioSource> TimeOpen;
  engine::Ref<engine::AudioSource> TimeOpena;

  void ApplyDamageRD(bool Rd) { Rdd = Rd; }
  void ApplyDamageLD(bool Ld) { Ldd = Ld; }
  void ApplyDamageLU(bool LU) { LUU = LU; }
  void ApplyDamageRU(bool RU) { RUU = RU; }

  void onActivate() override;
  void onFirstFrame() override;
  void onFrameTick() override;

 private:
  friend struct TaxiTestAccess;
  void clearCorners();
  int32_t PassGet = 0;
};
