/*
 * Saves a paint index per vehicle and applies it to that vehicle's material. The picker writes the
 * key and repaints the displayed vehicle at once; the loader reads the same key when a vehicle
 * first runs, so both must build it through paintKey.
 */
#include "game/garage/Paint.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"

// Vehicle 2 of the Bus series gives "BusColor2".
std::string paintKey(VehicleType type, std::string_view index) {
  std::string key = vehicleTypeWord(type);
  key += "Color";
  key += index;
  return key;
}

void ColorPicker::SetColor(int32_t id) {
  // The stored ID names the vehicle being browsed, and it must equal the CarID text of that
  // vehicle's loader for the paint to be found again.
  int32_t shown = engine::Prefs::getInt(vehicleIdKey(vehicleType), 0);
  engine::Prefs::setInt(paintKey(vehicleType, std::to_string(shown)), id);
  auto* vehicle = object().scene().findWithTag(kPlayerVehicleTag);
  if (!vehicle || id < 0 || static_cast<size_t>(id) >= Colors.size()) return;
  auto* loader = vehicle->getComponentInChildren<ColorLoader>();
  if (!loader || !loader->mat) return;
  // The vehicle's own paints first (its first one is its factory colour), so
  // the body looks the same when the vehicle is next created.
  if (!loader->paint(id)) loader->mat->color = Colors[static_cast<size_t>(id)];
}

void ColorLoader::onFirstFrame() {
  // A vehicle never painted reads 0, its first colour.
  paint(engine::Prefs::getInt(paintKey(vehicleType, CarID), 0));
}

bool ColorLoader::paint(int32_t index) {
  if (index < 0 || index > 7 || static_cast<size_t>(index) >= Colors.size() || !mat) return false;
  mat->color = Colors[static_cast<size_t>(index)];
  return true;
}

ENGINE_REGISTER_TYPE(ColorPicker, "ColorPicker") {
  type.field("Colors", &ColorPicker::Colors)
      .field("vehicleType", &ColorPicker::vehicleType)
      .method("SetColor", &ColorPicker::SetColor);
}
ENGINE_REGISTER_TYPE(ColorLoader, "ColorLoader") {
  type.field("Colors", &ColorLoader::Colors)
      .field("mat", &ColorLoader::mat)
      .field("CarID", &ColorLoader::CarID)
      .field("vehicleType", &ColorLoader::vehicleType);
}
