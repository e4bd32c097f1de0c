#pragma once
// In the taxi city: activates the taxi chosen in the vehicle menu ("CarBuy",
// 0..3 for Car1..Car4) on the first frame tick and deactivates the others.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class GameSelect : public engine::Behaviour {
 public:
  int32_t CarNum = 0;
  engine::Ref<engine::SceneObject> Car1;
  engine::Ref<engine::SceneObject> Car2;
  engine::Ref<engine::SceneObject> Car3;
  engine::Ref<engine::SceneObject> Car4;

  void onFirstFrame() override;
  void onFrameTick() override;

 private:
  bool a = false;
};
