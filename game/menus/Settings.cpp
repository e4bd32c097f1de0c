/*
 * Applies the stored ambient sound and sea choices when a scene starts, and lets the settings
 * panel show and change the stored values. SettingsLoader and Settings share no members, only
 * preference keys, so a toggle changed in the panel reaches the sound or the sea the next time a
 * SettingsLoader starts. Quality is the exception: it is passed to the window at once. Toggles are
 * saved after a short delay, buttons immediately.
 */
#include "game/menus/Settings.h"

#include "engine/core/Registry.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Material.h"
#include "game/state/PrefKeys.h"

namespace {

// A key never stored counts as its default, and any value other than kYes counts as no.
bool isYes(const IntKey& key) {
  return engine::Prefs::getInt(key.name, key.def) == kYes;
}

// The engine's simple mobile shader: the sea without its expensive look.
constexpr const char* kCheapSeaShader = "Mobile/Diffuse";
constexpr float kToggleSaveDelay = 0.3f;

}  // namespace

// ---- SettingsLoader ----

void SettingsLoader::onFirstFrame() {
  if (AmbiantSound) {
    if (isYes(kAmbientSound)) {
      AmbiantSound->play();
    } else {
      // Stopped explicitly, so a source that is already playing when the scene starts falls silent
      // too.
      AmbiantSound->stop();
    }
  }
  // Only the switch to the cheap shader is made here; with the sea setting on, the material keeps
  // the shader it came with.
  if (!isYes(kSea) && Sea) Sea->material().setShader(kCheapSeaShader);
}

ENGINE_REGISTER_TYPE(SettingsLoader, "SettingsLoader") {
  type.field("AmbiantSound", &SettingsLoader::AmbiantSound).field("Sea", &SettingsLoader::Sea);
}

// ---- Settings ----

void Settings::onFirstFrame() {
  // The toggles are filled without raising their change events, so opening the panel does not look
  // like the player changing a setting.
  if (AmbientSound) AmbientSound->setIsOnWithoutNotify(isYes(kAmbientSound));
  if (Sea) Sea->setIsOnWithoutNotify(isYes(kSea));
  if (amplifyColor) amplifyColor->setIsOnWithoutNotify(isYes(kAmplifyColor));
  showQuality(engine::Prefs::getInt(kQuality.name, kQuality.def));
  int32_t height = engine::Prefs::getInt(kResolution.name, kResolution.def);
  // A height of 0 stands for no choice yet. The fallback is written back, so later readers of the
  // key find a real height.
  if (height == 0) {
    height = kResolutionFallback;
    engine::Prefs::setInt(kResolution.name, height);
  }
  showResolution(height);
}

// The toggle is read after the wait, not at the click. Switched on and then off 0.2 seconds later,
// it is read at 0.3 and at 0.5 seconds, and both writes store off. The key is a bare pointer and
// must outlive the wait, as the key constants' names do.
engine::Sequence Settings::storeToggleLater(const char* key, engine::Ref<engine::Toggle> toggle) {
  co_await engine::waitSeconds(kToggleSaveDelay);
  // The panel may have closed during the wait; if the toggle is gone, nothing is stored.
  if (toggle) engine::Prefs::setInt(key, toggle->isOn ? kYes : kNo);
}

void Settings::Set_AmbientSound() {
  startSequence(storeToggleLater(kAmbientSound.name, AmbientSound));
}
void Settings::Set_Sea() {
  startSequence(storeToggleLater(kSea.name, Sea));
}
void Settings::amplifyColor_Sea() {
  startSequence(storeToggleLater(kAmplifyColor.name, amplifyColor));
}

void Settings::SetQualityLevel(int32_t level) {
  // The level is stored as given, while the window only receives one from 0 to kQualityLevels - 1.
  engine::Prefs::setInt(kQuality.name, level);
  if (level >= 0 && level < engine::Window::kQualityLevels)
    engine::Window::get().setQualityLevel(level, false);
  showQuality(level);
}

void Settings::SetResolution(int32_t height) {
  engine::Prefs::setInt(kResolution.name, height);
  showResolution(height);
}

// Only levels 0, 3 and 5 have a label. For another level, such as 4, the previous text stays.
void Settings::showQuality(int32_t level) {
  if (!qualityState) return;
  switch (level) {
    case 0:
      qualityState->setText("Fastest");
      break;
    case 3:
      qualityState->setText("Good");
      break;
    case 5:
      qualityState->setText("Fantastic");
      break;
    default:
      break;
  }
}

// As with quality, a height without a case, such as 900, leaves the label unchanged.
void Settings::showResolution(int32_t height) {
  if (!resolutionState) return;
  switch (height) {
    case 506:
      resolutionState->setText("506");
      break;
    case 720:
      resolutionState->setText("720P");
      break;
    case 1080:
      resolutionState->setText("1080P");
      break;
    default:
      break;
  }
}

ENGINE_REGISTER_TYPE(Settings, "Settings") {
  type.field("AmbientSound", &Settings::AmbientSound)
      .field("Sea", &Settings::Sea)
      .field("amplifyColor", &Settings::amplifyColor)
      .field("resolutionState", &Settings::resolutionState)
      .field("qualityState", &Settings::qualityState)
      .method("Set_AmbientSound", &Settings::Set_AmbientSound)
      .method("Set_Sea", &Settings::Set_Sea)
      .method("amplifyColor_Sea", &Settings::amplifyColor_Sea)
      .method("SetQualityLevel", &Settings::SetQualityLevel)
      .method("SetResolution", &Settings::SetResolution);
}
