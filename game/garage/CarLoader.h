#pragma once
// In a parking level: spawns, where it stands, the car the showroom chose
// ("CarID" indexes `Car`, the same list in the same order as the showroom's).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/TemplateRef.h"

class CarLoader : public engine::Behaviour {
 public:
  std::vector<engine::TemplateRef> Car;

  void onCreate() override;
};
