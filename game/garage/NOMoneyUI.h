#pragma once
// The not-enough-money panel closes itself one second (scaled) after it
// opens. Re-opening an open panel does not restart the wait.
#include "engine/core/Behaviour.h"
#include "engine/core/Sequence.h"

class NOMoneyUI : public engine::Behaviour {
 public:
  void onActivate() override;

 private:
  engine::Sequence hideLater();
};
