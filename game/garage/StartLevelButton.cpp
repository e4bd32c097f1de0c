#include "game/garage/StartLevelButton.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "game/state/PrefKeys.h"

void StartLevelButton::Play() {
  if (auto* o = Loading.get()) o->setActive(true);
  const bool night = engine::Prefs::getInt(kNightMode.name, kNightMode.def) == kYes;
  auto& scenes = engine::Runtime::current().scenes();
  const std::string& name = night ? LevelNameNight : LevelNameDay;
  if (scenes.canLoad(name)) scenes.load(name);
}

ENGINE_REGISTER_TYPE(StartLevelButton, "StartLevelButton") {
  type.field("Loading", &StartLevelButton::Loading)
      .field("LevelNameDay", &StartLevelButton::LevelNameDay)
      .field("LevelNameNight", &StartLevelButton::LevelNameNight)
      .method("Play", &StartLevelButton::Play);
}
