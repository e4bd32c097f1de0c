/*
 * Swaps the rim models on a car's wheels and builds the preference keys that RimSet and RimShop
 * share. show is the one place that changes what is fitted: it removes the old pieces, then spawns
 * the chosen design under each wheel.
 */
#include "platform/garage_kit/RimSet.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/Spawn.h"
#include "engine/prefs/Prefs.h"

namespace garagekit {

// Model 2 with rim 5 gives "2Ring5"; the choice key of model 2 is "2RingID".
std::string rimOwnedKey(int32_t model, int32_t rim) {
  return std::to_string(model) + "Ring" + std::to_string(rim);
}
std::string rimChoiceKey(int32_t model) {
  return std::to_string(model) + "RingID";
}

// A rim already shown, for instance by the shop, is kept; shown_ is -1 only until the first
// successful show.
void RimSet::onFirstFrame() {
  if (shown_ < 0) show(engine::Prefs::getInt(rimChoiceKey(carID), 0));
}

// A rim without an entry in prices costs 0, as that list may be shorter than rims.
int32_t RimSet::price(int32_t rim) const {
  return rim >= 0 && rim < static_cast<int32_t>(prices.size()) ? prices[static_cast<size_t>(rim)]
                                                               : 0;
}

std::string RimSet::name(int32_t rim) const {
  return rim >= 0 && rim < static_cast<int32_t>(rimNames.size())
             ? rimNames[static_cast<size_t>(rim)]
             : std::string();
}

void RimSet::show(int32_t rim) {
  if (rim < 0 || rim >= count()) return;
  auto& scene = object().scene();
  for (auto& piece : fitted_)
    if (auto* o = piece.get()) {
      o->setActive(false);  // gone from view (and from searches) at once
      scene.destroy(*o);
    }
  fitted_.clear();
  // Set before the empty check, so a design that leaves the wheels bare still counts as the one
  // shown.
  shown_ = rim;
  const engine::TemplateRef& design = rims[static_cast<size_t>(rim)];
  if (design.empty()) return;
  for (auto& wheel : wheels) {
    engine::Transform* w = wheel.get();
    if (!w) continue;
    if (auto* piece = engine::spawn(design, w->position(), w->rotation(), w)) {
      piece->transform().setLocalScale(rimScale);
      fitted_.emplace_back(piece);
    }
  }
}

}  // namespace garagekit

ENGINE_REGISTER_TYPE(garagekit::RimSet, "garagekit.RimSet") {
  type.field("carID", &garagekit::RimSet::carID)
      .field("rims", &garagekit::RimSet::rims)
      .field("rimNames", &garagekit::RimSet::rimNames)
      .field("prices", &garagekit::RimSet::prices)
      .field("wheels", &garagekit::RimSet::wheels)
      .field("rimScale", &garagekit::RimSet::rimScale);
}
