#pragma once
// The ears of the scene, usually on the main camera. Spatial sources are
// attenuated and panned from the most recently activated listener.
#include "engine/core/Behaviour.h"

namespace engine {

class AudioListener : public Behaviour {
 public:
  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;
};

}  // namespace engine
