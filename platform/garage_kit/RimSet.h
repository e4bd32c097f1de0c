#pragma once
// The wheel rims a car model can wear: one design per entry (a template
// fitted onto every wheel model; an empty entry leaves the bare wheel), with
// a name and a price in coins. It fits the rim stored for its model when the
// car first runs, so the level shows what the showroom chose.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateRef.h"
#include "engine/core/Transform.h"

namespace garagekit {

class RimSet : public engine::Behaviour {
 public:
  int32_t carID = 0;  // the model's index in its showroom list
  std::vector<engine::TemplateRef> rims;
  std::vector<std::string> rimNames;
  std::vector<int32_t> prices;
  std::vector<engine::Ref<engine::Transform>> wheels;
  engine::Vec3 rimScale{1, 1, 1};  // of each fitted rim, in its wheel's space

  void onFirstFrame() override;

  int32_t count() const { return static_cast<int32_t>(rims.size()); }
  int32_t price(int32_t rim) const;
  std::string name(int32_t rim) const;
  // Fits design `rim` on every wheel; an index outside the list changes nothing.
  void show(int32_t rim);
  int32_t shown() const { return shown_; }

 private:
  std::vector<engine::Ref<engine::SceneObject>> fitted_;
  int32_t shown_ = -1;
};

// Preference keys of the rim choices: model + "Ring" + rim is 3 when the rim
// is owned, model + "RingID" is the rim fitted.
std::string rimOwnedKey(int32_t model, int32_t rim);
std::string rimChoiceKey(int32_t model);

}  // namespace garagekit
