#pragma once
// A configurable level list: each entry (LevelSelectItem) shows a picture,
// its number, name and sub-name and a lock, and loads its scene through the
// loading screen with a fade (Fader).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateRef.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/loading_screen/LoadingScreen.h"  // SceneSpecificLoading

struct LevelItemsConfiguration {
  std::string levelName;
  bool hasSubLevel = false;
  std::string subLevelName;
  bool isLocked = false;
  std::string levelToLoad;
  std::shared_ptr<engine::Sprite> levelImage;
};

class LevelSelectItem : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> LevelImage;
  engine::Ref<engine::Text> levelCount;
  engine::Ref<engine::Text> levelName;
  engine::Ref<engine::Text> levelSubName;
  engine::Ref<engine::SceneObject> lockIcon;
  bool isLocked = false;
  std::string levelToLoad;

  void setLevelItem(std::shared_ptr<engine::Sprite> levelImg, int32_t levelC,
                    const std::string& levelNm, bool hasSubName, const std::string& subName,
                    const std::string& sceneToLoad, bool locked);
  void loadThisLevel();
};

// Builds the list: one entry from `entryTemplate` under `content` per
// record, numbered from 1.
class LevelItemList : public engine::Behaviour {
 public:
  std::vector<LevelItemsConfiguration> levels;
  engine::TemplateRef entryTemplate;
  engine::Ref<engine::Transform> content;
  float spacing = 150.0f;  // between entries, pixels

  void onFirstFrame() override;
};

// The fading scene switch: starts loading the next scene in the background,
// plays "Fader In" and switches one second later.
class Fader : public engine::Behaviour {
 public:
  std::string sceneToLoad;

  void FadeIntoLevel(std::string sceneName);
  void load();

 private:
  std::shared_ptr<engine::AsyncLoad> pending_;
};
