#pragma once
// The mission counter on screen: shows the delivered count ("Passen").
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"

class PasCom : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> PassText;
  // The delivered count as last read from the store; selects the next mission.
  static inline int32_t Pass = 0;
  // The label reads "Mission: " but the number is the delivered count, so
  // with no delivery yet it shows 0.
  static constexpr const char* kLabel = "Mission: ";

  void onFirstFrame() override;
  void onFrameTick() override;

 private:
  void refresh();
};
