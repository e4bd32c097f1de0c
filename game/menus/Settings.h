#pragma once
// The options panel and the loader that applies its sound and sea choices
// when a level opens.
#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

// In level scenes: ambient sound on or off, and a cheaper sea when the
// sea option is off.
class SettingsLoader : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> AmbiantSound;
  engine::Ref<engine::MeshRenderer> Sea;

  void onFirstFrame() override;
};

// The options panel: three toggles kept 0.3 s after a change, the quality
// level (stored and applied) and the screen height (stored; the parking
// camera applies it).
class Settings : public engine::Behaviour {
 public:
  engine::Ref<engine::Toggle> AmbientSound;
  engine::Ref<engine::Toggle> Sea;
  engine::Ref<engine::Toggle> amplifyColor;
  engine::Ref<engine::Text> resolutionState;
  engine::Ref<engine::Text> qualityState;

  void onFirstFrame() override;

  void Set_AmbientSound();
  void Set_Sea();
  void amplifyColor_Sea();
  void SetQualityLevel(int32_t level);
  void SetResolution(int32_t height);

 private:
  engine::Sequence storeToggleLater(const char* key, engine::Ref<engine::Toggle> toggle);
  void showQuality(int32_t level);
  void showResolution(int32_t height);
};
