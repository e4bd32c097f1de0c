/*
 * Turns configured level records into spawned menu entries and carries a click on one through to a
 * faded scene change. The list fills its entries when its first frame runs, and an entry keeps its
 * lock state and scene name for the later click. That click does not load the level directly: it
 * stores the scene name in the preferences and has the scene's fader switch to "LoadingScreen".
 * The fader starts reading that scene in the background, holds it back while the animation plays
 * and lets it in from a delayed call.
 */
#include "game/garage/LevelSelectItem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/Spawn.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/state/PrefKeys.h"

// Widgets that are not assigned are skipped, but the lock state and target scene are stored
// regardless, because loadThisLevel works from them. Without a sub-name the whole label object is
// switched off.
void LevelSelectItem::setLevelItem(std::shared_ptr<engine::Sprite> levelImg, int32_t levelC,
                                   const std::string& levelNm, bool hasSubName,
                                   const std::string& subName, const std::string& sceneToLoad,
                                   bool locked) {
  if (auto* image = LevelImage.get()) image->setSprite(std::move(levelImg));
  if (auto* t = levelCount.get()) t->setText(std::to_string(levelC));
  if (auto* t = levelName.get()) t->setText(levelNm);
  if (auto* t = levelSubName.get()) {
    if (hasSubName)
      t->setText(subName);
    else
      t->object().setActive(false);
  }
  isLocked = locked;
  levelToLoad = sceneToLoad;
  if (auto* lock = lockIcon.get()) lock->setActive(locked);
}

void LevelSelectItem::loadThisLevel() {
  if (isLocked) return;
  // Stored before the fade starts: the fader is given only the loading screen's name, so the
  // chosen level travels in this key.
  engine::Prefs::setString(kSceneToLoad.name, levelToLoad);
  if (auto* fader = object().scene().findComponent<Fader>()) fader->FadeIntoLevel("LoadingScreen");
}

void LevelItemList::onFirstFrame() {
  engine::Transform* parent = content.get();
  if (!parent || entryTemplate.empty()) return;
  for (size_t i = 0; i < levels.size(); ++i) {
    engine::SceneObject* entry = engine::spawn(entryTemplate, {}, engine::Quat::identity(), parent);
    if (!entry) return;
    // Entries stack downwards from the top: with the default spacing of 150, i = 2 sits at y =
    // -300 and is numbered 3.
    if (auto* rect = entry->getComponent<engine::RectTransform>())
      rect->anchoredPosition = {0.0f, -spacing * static_cast<float>(i)};
    const LevelItemsConfiguration& c = levels[i];
    if (auto* item = entry->getComponentInChildren<LevelSelectItem>(true))
      item->setLevelItem(c.levelImage, static_cast<int32_t>(i + 1), c.levelName, c.hasSubLevel,
                         c.subLevelName, c.levelToLoad, c.isLocked);
  }
}

void Fader::FadeIntoLevel(std::string sceneName) {
  auto& scenes = engine::Runtime::current().scenes();
  if (scenes.canLoad(sceneName)) {
    pending_ = scenes.loadInBackground(sceneName);
    // Keeps the scene from appearing before load() allows it, one second later.
    if (pending_) pending_->allowActivation = false;
  }
  // Moved only here, since the checks above still read the parameter.
  sceneToLoad = std::move(sceneName);
  if (auto* animator = object().getComponent<engine::Animator>()) animator->play("Fader In");
  invoke("load", 1.0f);
}

void Fader::load() {
  // The scene read in the background is let in; without one, a plain load.
  if (pending_ && !pending_->isDone()) {
    pending_->allowActivation = true;
    return;
  }
  auto& scenes = engine::Runtime::current().scenes();
  if (scenes.canLoad(sceneToLoad)) scenes.load(sceneToLoad);
}

ENGINE_REGISTER_RECORD(LevelItemsConfiguration, "LevelItemsConfiguration") {
  type.field("levelName", &LevelItemsConfiguration::levelName)
      .field("hasSubLevel", &LevelItemsConfiguration::hasSubLevel)
      .field("subLevelName", &LevelItemsConfiguration::subLevelName)
      .field("isLocked", &LevelItemsConfiguration::isLocked)
      .field("levelToLoad", &LevelItemsConfiguration::levelToLoad)
      .field("levelImage", &LevelItemsConfiguration::levelImage);
}
ENGINE_REGISTER_TYPE(LevelSelectItem, "LevelSelectItem") {
  type.field("LevelImage", &LevelSelectItem::LevelImage)
      .field("levelCount", &LevelSelectItem::levelCount)
      .field("levelName", &LevelSelectItem::levelName)
      .field("levelSubName", &LevelSelectItem::levelSubName)
      .field("lockIcon", &LevelSelectItem::lockIcon)
      .field("isLocked", &LevelSelectItem::isLocked)
      .field("levelToLoad", &LevelSelectItem::levelToLoad)
      .method("loadThisLevel", &LevelSelectItem::loadThisLevel);
}
ENGINE_REGISTER_TYPE(LevelItemList, "LevelItemList") {
  type.field("levels", &LevelItemList::levels)
      .field("entryTemplate", &LevelItemList::entryTemplate)
      .field("content", &LevelItemList::content)
      .field("spacing", &LevelItemList::spacing);
}
ENGINE_REGISTER_TYPE(Fader, "Fader") {
  type.field("sceneToLoad", &Fader::sceneToLoad)
      .method("FadeIntoLevel", &Fader::FadeIntoLevel)
      .method("load", &Fader::load);
}
