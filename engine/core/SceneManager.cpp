/*
 * Turns load requests into a scene swap at the end of the frame. load, reload and loadFile only
 * fill one pending request, and loadInBackground fills a separate slot that waits for
 * allowActivation. applyPending empties both and passes them to loadNow, which builds the new
 * scene through loader_ and gives it to the runtime only on success.
 */
#include "engine/core/SceneManager.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace engine {

bool SceneManager::canLoad(const std::string& name) const { return !pathFor(name).empty(); }

// The first entry wins when names repeat. An empty result means unknown, so an entry with an empty
// path cannot be loaded by name either.
std::string SceneManager::pathFor(const std::string& name) const {
  for (const BuildEntry& e : build_)
    if (e.name == name) return e.path;
  return {};
}

// The last request of a frame wins: load A, then B, and only B is loaded. An unknown name leaves
// an earlier request in place.
void SceneManager::load(const std::string& name) {
  std::string path = pathFor(name);
  if (path.empty()) {
    Log::error("Scene '" + name +
               "' couldn't be loaded because it has not been added to the build settings");
    return;
  }
  pendingName_ = name;
  pendingPath_ = path;
  pendingWhy_ = "requested";
}

void SceneManager::reload() {
  if (!currentPath_.empty()) {
    pendingName_ = currentName_;
    pendingPath_ = currentPath_;
    pendingWhy_ = "reload";
  }
}

void SceneManager::loadFile(const std::string& path, const std::string& sceneName) {
  pendingPath_ = path;
  // Without a scene name the file's stem serves: levels/arena.json becomes arena.
  pendingName_ = sceneName.empty() ? std::filesystem::path(path).stem().string() : sceneName;
  pendingWhy_ = "scene file";
}

// Only records the request; loader_ runs later, in applyPending. Callers must expect null for an
// unknown name.
std::shared_ptr<AsyncLoad> SceneManager::loadInBackground(const std::string& name) {
  std::string path = pathFor(name);
  if (path.empty()) {
    Log::error("Scene '" + name +
               "' couldn't be loaded because it has not been added to the build settings");
    return nullptr;
  }
  background_ = std::make_shared<AsyncLoad>();
  background_->name_ = name;
  backgroundPath_ = path;
  return background_;
}

const std::string& SceneManager::activeSceneName() const { return currentName_; }

std::string SceneManager::firstSceneName() const { return build_.empty() ? std::string() : build_.front().name; }

void SceneManager::applyPending() {
  if (background_) {
    // Reading the file counts as the first 90 %; activation waits for permission.
    background_->progress_ = 0.9f;
    if (background_->allowActivation) {
      // The slot is emptied before loading, so a background load requested during the swap is not
      // wiped afterwards; done keeps the handle alive for the final updates.
      auto done = background_;
      background_.reset();
      std::string name = done->name_;
      std::string path = std::move(backgroundPath_);
      loadNow(name, path, "background load");
      done->progress_ = 1.0f;
      done->done_ = true;
    }
  }
  // Comes after the background load, so when both are ready in one frame the pending scene ends up
  // current.
  if (pendingPath_.empty()) return;
  std::string name = std::move(pendingName_);
  std::string path = std::move(pendingPath_);
  pendingName_.clear();
  pendingPath_.clear();
  loadNow(name, path, pendingWhy_);
}

bool SceneManager::loadNow(const std::string& name, const std::string& path, const char* why) {
  if (!loader_) {
    Log::error("no scene loader installed; cannot load '" + name + "'");
    ++failedLoads_;
    return false;
  }
  // Built apart from the current scene, so a failed load leaves that one and its name untouched.
  auto next = std::make_unique<Scene>(name);
  if (!loader_(*next, path)) {
    Log::error("Scene '" + name + "' failed to load; the current scene stays");
    ++failedLoads_;
    return false;
  }
  // One line per load: from, to and why.
  Log::info("Scene load: " + (currentName_.empty() ? std::string("(none)") : currentName_) +
            " -> " + name + " (" + why + ")");
  // Set before the swap, so code run by swapScene already sees the new active name.
  currentName_ = name;
  currentPath_ = path;
  runtime_.swapScene(std::move(next));
  return true;
}

void SceneManager::setCurrent(const std::string& name, const std::string& path) {
  currentName_ = name;
  currentPath_ = path;
}

}  // namespace engine
