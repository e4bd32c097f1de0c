#pragma once
// The elapsed-time label: minutes, seconds and hundredths since the scene started.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"

struct TaxiTestAccess;

class Timer : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> timerLabel;

  void onFirstFrame() override;
  void onFrameTick() override;

 private:
  friend struct TaxiTestAccess;
  float timecount = 0.0f;
  float time = 0.0f;
  float starttime = 0.0f;
  int32_t fraction = 0;
  int32_t minutes = 0;
  int32_t seconds = 0;
};
