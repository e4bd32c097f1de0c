/*
 * Handles the end panels' buttons by showing the loading text and then loading a scene. Progress
 * passes through the saved level number, which Continue() raises before the scene starts again.
 * The manager is looked up shortly after the start and is needed only by the helper toggle.
 */
#include "game/level/parking/Success.h"

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/SeriesKeys.h"

void Success::onFirstFrame() {
  startSequence(findManager());
}

engine::Sequence Success::findManager() {
  co_await engine::waitSeconds(0.3f);
  // Replaces a manager set in the scene when a tagged object is found.
  if (engine::SceneObject* o = object().scene().findWithTag("Manager"))
    manager = o->getComponent<ParkingManager>();
}

void Success::showLoading() {
  if (auto* t = LoadingTXT.get()) t->setText("Loading...");
}

void Success::Continue() {
  showLoading();
  const IntKey& id = seriesKeys(vehicleType).levelID;
  // Saved before the reload, so the scene starts with the next number: 4 becomes 5. Retry()
  // reloads without touching it.
  engine::Prefs::setInt(id.name, engine::Prefs::getInt(id.name, id.def) + 1);
  engine::Runtime::current().scenes().reload();
}

void Success::Retry() {
  showLoading();
  engine::Runtime::current().scenes().reload();
}

void Success::Exit() {
  showLoading();
  auto& scenes = engine::Runtime::current().scenes();
  // If the scene cannot be loaded, the player stays here with the loading text showing.
  if (scenes.canLoad(garageName)) scenes.load(garageName);
}

void Success::ActiveHelper() {
  // Does nothing until findManager() has run or while the manager has no helper.
  if (auto* m = manager.get())
    if (auto* helper = m->Helper.get()) helper->setActive(!helper->activeSelf());
}

ENGINE_REGISTER_TYPE(Success, "Success") {
  type.field("LoadingTXT", &Success::LoadingTXT)
      .field("manager", &Success::manager)
      .field("garageName", &Success::garageName)
      .field("vehicleType", &Success::vehicleType)
      .method("Continue", &Success::Continue)
      .method("Retry", &Success::Retry)
      .method("Exit", &Success::Exit)
      .method("ActiveHelper", &Success::ActiveHelper);
}
