#pragma once
// A vehicle's crash detector: a collision while the passenger is aboard ends
// the mission; otherwise the crash notice shows and, two seconds later, an
// interstitial is requested (at most once every twelve seconds).
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

struct TaxiTestAccess;

class CrashAD : public engine::Behaviour {
 private:
  bool canman = false;

 public:
  engine::Ref<engine::SceneObject> adOB;

  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  friend struct TaxiTestAccess;
  engine::Sequence penalty();
};
