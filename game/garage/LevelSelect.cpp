/*
 * Fills the level menu of one vehicle type and, in the level itself, activates the chosen group.
 * The two behaviours meet only through the preferences: LoadLevel stores the level under the
 * type's key and LevelLoader reads it back, so both need the same vehicleType.
 */
#include "game/garage/LevelSelect.h"

#include "engine/core/Registry.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/BestTime.h"
#include "game/garage/SeriesKeys.h"

void LevelSelect::onFirstFrame() {
  const SeriesKeys& keys = seriesKeys(vehicleType);
  temp = engine::Prefs::getInt(keys.levelNum.name, 0);
  // The stored number counts open levels from the start of the list: 3 hides locks 0, 1 and 2.
  for (size_t i = 0; i < Locks.size() && static_cast<int64_t>(i) < temp; ++i)
    if (auto* lock = Locks[i].get()) lock->setActive(false);
  if (auto* toggle = nightMode.get())
    toggle->setIsOn(engine::Prefs::getInt(kNightMode.name, kNightMode.def) == kYes);
  for (size_t i = 0; i < bestTime.size(); ++i) {
    const auto level = static_cast<int32_t>(i);
    const float m = engine::Prefs::getFloat(keys.minutes(level), kBestTimeDefault);
    const float s = engine::Prefs::getFloat(keys.seconds(level), kBestTimeDefault);
    if (auto* text = bestTime[i].get()) text->setText(besttime::clock(m, s));
  }
}

void LevelSelect::LoadLevel(int32_t id) {
  // The same count guards the buttons, so with 3 open levels id 2 passes and id 3 does nothing.
  if (id >= temp) return;
  const SeriesKeys& keys = seriesKeys(vehicleType);
  engine::Prefs::setInt(keys.levelID.name, id);
  engine::Prefs::setInt(kParkingSeries.name, static_cast<int32_t>(vehicleType));
  if (auto* menu = CarSelectMenu.get()) menu->setActive(true);
  if (auto* menu = LevelSelectMenu.get()) menu->setActive(false);
}

void LevelSelect::SetNightMode() {
  startSequence(saveNightMode());
}

engine::Sequence LevelSelect::saveNightMode() {
  // The toggle is read after the wait, not at the click, so the state it has settled on by then is
  // stored.
  co_await engine::waitSeconds(0.3f);
  const auto* toggle = nightMode.get();
  engine::Prefs::setInt(kNightMode.name, toggle && toggle->isOn ? kYes : kNo);
}

void LevelLoader::onCreate() {
  const IntKey& id = seriesKeys(vehicleType).levelID;
  const int32_t level = engine::Prefs::getInt(id.name, id.def);
  // An index outside the list activates no group.
  if (level >= 0 && static_cast<size_t>(level) < Levels.size())
    if (auto* group = Levels[static_cast<size_t>(level)].get()) group->setActive(true);
}

ENGINE_REGISTER_TYPE(LevelSelect, "LevelSelect") {
  type.field("Locks", &LevelSelect::Locks)
      .field("temp", &LevelSelect::temp)
      .field("LevelSelectMenu", &LevelSelect::LevelSelectMenu)
      .field("CarSelectMenu", &LevelSelect::CarSelectMenu)
      .field("nightMode", &LevelSelect::nightMode)
      .field("bestTime", &LevelSelect::bestTime)
      .field("vehicleType", &LevelSelect::vehicleType)
      .method("LoadLevel", &LevelSelect::LoadLevel)
      .method("SetNightMode", &LevelSelect::SetNightMode);
}
ENGINE_REGISTER_TYPE(LevelLoader, "LevelLoader") {
  type.field("vehicleType", &LevelLoader::vehicleType).field("Levels", &LevelLoader::Levels);
}
