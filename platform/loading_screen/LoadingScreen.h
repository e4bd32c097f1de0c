#pragma once
// The loading screen: takes the scene to load from "sceneToLoad" (deleting
// the key; absent or empty means "MainMenu"), reads it in the background
// while a progress bar fills, shows the picture recorded for that scene,
// and lets it in once the bar is full.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// Which picture the loading screen shows for a scene.
struct SceneSpecificLoading {
  std::string sceneName;
  std::shared_ptr<engine::Sprite> loadingImage;
};

class LoadingScreen : public engine::Behaviour {
 public:
  std::vector<SceneSpecificLoading> scenePictures;
  engine::Ref<engine::Image> picture;
  engine::Ref<engine::Image> progressBar;  // a filled image
  engine::Ref<engine::Text> progressText;
  engine::Ref<engine::Text> sceneTitle;
  // The bar never fills faster than this (per second), so even a quick load
  // shows its progress instead of a flash.
  float fillSpeed = 1.2f;

  static constexpr const char* kSceneKey = "sceneToLoad";
  static constexpr const char* kFallbackScene = "MainMenu";

  void onFirstFrame() override;
  void onFrameTick() override;

  const std::string& target() const { return target_; }
  float shownProgress() const { return shown_; }

 private:
  std::string target_;
  std::shared_ptr<engine::AsyncLoad> load_;
  float shown_ = 0.0f;
};
