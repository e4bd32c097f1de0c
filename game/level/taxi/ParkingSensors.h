#pragma once
// Corner sensors of the pickup and destination zones: trigger volumes that
// report, by message sent upwards, whether the player's vehicle is in their
// corner. The eight differ only in the message they send.
#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"

class CornerSensor : public engine::Behaviour {
 public:
  void onTriggerEnter(engine::Collider& other) override { report(other, true); }
  void onTriggerStay(engine::Collider& other) override { report(other, true); }
  void onTriggerExit(engine::Collider& other) override { report(other, false); }

 protected:
  explicit CornerSensor(const char* message) : message_(message) {}

 private:
  void report(engine::Collider& other, bool inside);
  const char* message_;
};

// Destination zone corners (received by GoalCom).
class RD : public CornerSensor {
 public:
  RD() : CornerSensor("ApplyDamageRD") {}
};
class RU : public CornerSensor {
 public:
  RU() : CornerSensor("ApplyDamageRU") {}
};
class LD : public CornerSensor {
 public:
  LD() : CornerSensor("ApplyDamageLD") {}
};
class LU : public CornerSensor {
 public:
  LU() : CornerSensor("ApplyDamageLU") {}
};

// Pickup zone corners (received by GOALGO).
class GRD : public CornerSensor {
 public:
  GRD() : CornerSensor("ApplyDamageGRD") {}
};
class GRU : public CornerSensor {
 public:
  GRU() : CornerSensor("ApplyDamageGRU") {}
};
class GLD : public CornerSensor {
 public:
  GLD() : CornerSensor("ApplyDamageGLD") {}
};
class GLU : public CornerSensor {
 public:
  GLU() : CornerSensor("ApplyDamageGLU") {}
};
