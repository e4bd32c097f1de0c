#pragma once
// Stand-alone countdown labels: TimeDown runs the level's time limit on its
// own label and fails the level at zero; CountDown shows a timer started
// with startTimer as "m:ss".
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class TimeDown : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> _text;
  float seconds = 59.0f;
  float minutes = 0.0f;

  void onFrameTick() override;
};

class CountDown : public engine::Behaviour {
 public:
  float timeLeft = 0.0f;
  bool stop = false;

 private:
  float minutes = 0.0f;
  float seconds = 0.0f;

 public:
  engine::Ref<engine::Text> text;

  void onFrameTick() override;
  void onDeactivate() override { displaying_ = false; }
  void startTimer(float from);

 private:
  engine::Sequence display();
  bool displaying_ = false;
};
