/*
 * Starts a background load with activation held back, then opens the gate once the displayed bar
 * is full. onFirstFrame settles the target and creates load_; onFrameTick does nothing without it,
 * so a scene that cannot be loaded leaves the screen standing with its title and a logged warning.
 */
#include "platform/loading_screen/LoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"

void LoadingScreen::onFirstFrame() {
  target_ = engine::Prefs::getString(kSceneKey, "");
  engine::Prefs::deleteKey(kSceneKey);
  if (target_.empty()) target_ = kFallbackScene;
  // The loop does not stop at a match, so with duplicate names the last entry wins.
  for (const SceneSpecificLoading& entry : scenePictures)
    if (entry.sceneName == target_)
      if (auto* image = picture.get()) image->setSprite(entry.loadingImage);
  if (auto* title = sceneTitle.get()) title->setText(target_);
  auto& scenes = engine::Runtime::current().scenes();
  if (!scenes.canLoad(target_)) {
    engine::Log::warning("Loading screen: no scene named " + target_);
    return;
  }
  engine::Log::info("Loading screen: loading " + target_);
  load_ = scenes.loadInBackground(target_);
  if (load_) load_->allowActivation = false;
}

void LoadingScreen::onFrameTick() {
  if (!load_) return;
  // The bar runs after the real progress (the scene file read counts 90 %,
  // letting it in the rest) at a bounded speed; once it is full the scene
  // comes in.
  const float real = load_->progress() >= 0.9f ? 1.0f : load_->progress();
  // At the default speed of 1.2 a full bar takes at least about 0.83 s. Unscaled time keeps it
  // moving even when game time is stopped.
  shown_ = std::min(real, shown_ + fillSpeed * engine::Time::unscaledDeltaTime());
  if (auto* bar = progressBar.get()) bar->fillAmount = shown_;
  if (auto* text = progressText.get())
    text->setText(std::to_string(std::lround(shown_ * 100.0f)) + " %");
  if (shown_ >= 1.0f) load_->allowActivation = true;
}

ENGINE_REGISTER_RECORD(SceneSpecificLoading, "SceneSpecificLoading") {
  type.field("sceneName", &SceneSpecificLoading::sceneName)
      .field("loadingImage", &SceneSpecificLoading::loadingImage);
}
ENGINE_REGISTER_TYPE(LoadingScreen, "LoadingScreen") {
  type.field("scenePictures", &LoadingScreen::scenePictures)
      .field("picture", &LoadingScreen::picture)
      .field("progressBar", &LoadingScreen::progressBar)
      .field("progressText", &LoadingScreen::progressText)
      .field("sceneTitle", &LoadingScreen::sceneTitle)
      .field("fillSpeed", &LoadingScreen::fillSpeed);
}
