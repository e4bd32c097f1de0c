/*
 * Prepares the main menu's screen and saved data, and offers small actions for its buttons.
 * Creation sets the touch resolution and the camera aspect, then seeds the store once, guarded by
 * the first-run flag. The two developer keys act directly on the same store on later frames.
 */
#include "game/garage/MainUtility.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/state/PrefKeys.h"
#include "platform/touch_input/TouchInput.h"

namespace {
// Coins added by one press of E.
constexpr int32_t kDeveloperCoins = 14000;
}

// The flag makes this a one-time step, so later starts keep the player's progress and coins.
// Vehicle 0 of each series is marked as owned here, which ownedVehicleOrFirst relies on when it
// falls back to 0.
void MainUtility::storeFirstRunValues(int32_t startingCoins) {
  if (engine::Prefs::getInt(kFirstRun.name, kFirstRun.def) == kYes) return;
  engine::Prefs::setInt(kFirstRun.name, kYes);
  for (const IntKey* key : {&kCarLevelNum, &kBusLevelNum, &kTruckLevelNum})
    engine::Prefs::setInt(key->name, 1);
  engine::Prefs::setInt(kAmbientSound.name, kYes);
  engine::Prefs::setInt(kSea.name, kYes);
  for (const char* prefix : {kCarPrefix, kBusPrefix, kTruckPrefix})
    engine::Prefs::setInt(numberedKey(prefix, 0), kYes);
  engine::Prefs::setInt(kCoins.name, startingCoins);
}

void MainUtility::onCreate() {
  platform::TouchInput::get().setScreenResolution(xx, yy, true);
  // 16:9, the same ratio as the default 1280 by 720.
  if (auto* cam = engine::Camera::main()) cam->setAspect(1.7777778f);
  storeFirstRunValues(startingScore);
}

void MainUtility::onFrameTick() {
  auto& in = platform::TouchInput::get();
  if (in.getKeyDown("h")) {
    // This clears the first-run flag too, so the starting values are written again when a
    // MainUtility is next created.
    engine::Prefs::deleteAll();
    engine::Log::info("All saved data deleted");
  }
  if (in.getKeyDown("e")) {
    // Added in 64 bits and capped, because a 32-bit sum could overflow: 2147483000 + 14000 is
    // 2147497000, which is stored as 2147483647.
    const int64_t coins = int64_t{engine::Prefs::getInt(kCoins.name, kCoins.def)} + kDeveloperCoins;
    engine::Prefs::setInt(kCoins.name, static_cast<int32_t>(std::min<int64_t>(
                                           coins, std::numeric_limits<int32_t>::max())));
  }
}

void MainUtility::Exit() {
  engine::Application::quit();
}

void MainUtility::SetTrue(engine::SceneObject* obj) {
  if (auto* o = obj) o->setActive(true);
}

void MainUtility::SetFalse(engine::SceneObject* obj) {
  if (auto* o = obj) o->setActive(false);
}

void MainUtility::ToggleObject(engine::SceneObject* obj) {
  if (auto* o = obj) o->setActive(!o->activeSelf());
}

void MainUtility::LoadLevel(std::string name) {
  // Switched on ahead of the load call, so the loading object is already active when the scene
  // change begins.
  if (auto* o = Loading.get()) o->setActive(true);
  auto& scenes = engine::Runtime::current().scenes();
  if (scenes.canLoad(name)) scenes.load(name);
}

void MainUtility::OpenURL(std::string url) {
  engine::Application::openUrl(url);
}

ENGINE_REGISTER_TYPE(MainUtility, "MainUtility") {
  type.field("Loading", &MainUtility::Loading)
      .field("MainMenuOBJ", &MainUtility::MainMenuOBJ)
      .field("CarSelectOBJ", &MainUtility::CarSelectOBJ)
      .field("startingScore", &MainUtility::startingScore)
      .field("xx", &MainUtility::xx)
      .field("yy", &MainUtility::yy)
      .method("Exit", &MainUtility::Exit)
      .method("SetTrue", &MainUtility::SetTrue)
      .method("SetFalse", &MainUtility::SetFalse)
      .method("ToggleObject", &MainUtility::ToggleObject)
      .method("LoadLevel", &MainUtility::LoadLevel)
      .method("OpenURL", &MainUtility::OpenURL);
}
