#pragma once
// Editor markers: they describe fields for an editor and do nothing at run time.
#include <string>

#include "engine/core/Behaviour.h"

namespace zor {

enum class InformationType { Error = 0, Info = 1, None = 2, Warning = 3 };

struct InformationAttribute {
  std::string message;
  InformationType type = InformationType::Info;
  bool messageAfterProperty = false;
};

struct ReadOnlyAttribute {};

// Shows the markers on one field.
class SampleAttributes : public engine::Behaviour {
 public:
  float hp = 0.0f;
};

}  // namespace zor
