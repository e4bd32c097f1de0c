#pragma once
// Until a series has its showroom, its vehicle menu starts the recorded
// level straight away with the vehicle already chosen (the first one on a
// fresh install): the day or the night level scene, by "NightMode".
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class StartLevelButton : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Loading;
  std::string LevelNameDay = "MainLevel";
  std::string LevelNameNight = "MainLevelNight";

  void Play();
};
