/*
 * Shows the chosen level and the vehicle that will be driven, then starts the day or night scene.
 * The label and the start button both take the vehicle from vehicleToDrive, so what is shown
 * matches what is stored.
 */
#include "game/garage/StartLevelButton.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/OwnedVehicle.h"
#include "game/garage/SeriesKeys.h"
#include "game/state/PrefKeys.h"

namespace {

// Gives null for an index outside the list, so a stale saved number leaves the label as it was.
const std::string* entry(const std::vector<std::string>& list, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
}

}  // namespace

// An owned vehicle beyond the name list also falls back to 0: with three names, ID 5 becomes 0. An
// empty list sets no such limit.
int32_t StartLevelButton::vehicleToDrive() const {
  const int32_t id = ownedVehicleOrFirst(vType);
  return vehicleNames.empty() || entry(vehicleNames, id) ? id : 0;
}

void StartLevelButton::onActivate() {
  if (auto* t = VehicleName.get())
    if (const std::string* name = entry(vehicleNames, vehicleToDrive())) t->text = *name;
  const IntKey& level = seriesKeys(vType).levelID;
  if (auto* t = LevelTitle.get())
    if (const std::string* title = entry(levelTitles, engine::Prefs::getInt(level.name, level.def)))
      t->text = *title;
}

void StartLevelButton::Play() {
  // Stored before the scene loads, so that the level finds the vehicle that is really to be
  // driven.
  engine::Prefs::setInt(vehicleIdKey(vType), vehicleToDrive());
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
      .field("vType", &StartLevelButton::vType)
      .field("vehicleNames", &StartLevelButton::vehicleNames)
      .field("VehicleName", &StartLevelButton::VehicleName)
      .field("levelTitles", &StartLevelButton::levelTitles)
      .field("LevelTitle", &StartLevelButton::LevelTitle)
      .method("Play", &StartLevelButton::Play);
}
