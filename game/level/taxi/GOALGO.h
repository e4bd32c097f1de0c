#pragma once
// The pickup zone: when the player's vehicle covers all four corners, the
// passenger is collected, the destination is shown and a greeting plays.
#include <array>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

struct TaxiTestAccess;

class GOALGO : public engine::Behaviour {
 public:
  static inline bool p = false;
  bool Rdd = false;
  bool Ldd = false;
  bool RUU = false;
  bool LUU = false;
  engine::Ref<engine::SceneObject> PPark;
  engine::Ref<engine::SceneObject> GoalPark;
  // "HelloMan01" ... "HelloMan05".
  std::array<engine::Ref<engine::AudioSource>, 5> HelloMan;

  // Corner reports from the zone's sensors.
  void ApplyDamageGRD(bool Rd) { Rdd = Rd; }
  void ApplyDamageGLD(bool Ld) { Ldd = Ld; }
  void ApplyDamageGLU(bool LU) { LUU = LU; }
  void ApplyDamageGRU(bool RU) { RUU = RU; }

  void onActivate() override;
  void onFirstFrame() override;
  void onFrameTick() override;

 private:
  friend struct TaxiTestAccess;
  void clearCorners();
  bool canman = false;
};
