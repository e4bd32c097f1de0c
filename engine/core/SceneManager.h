#pragma once
// Loads scenes by name from the build list. Loads take effect at the end of
// the frame; background loads hold activation back until released.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
class Runtime;

struct BuildEntry {
  std::string name;
  std::string path;  // relative to the content folder
};

// Progress of a background load.
class AsyncLoad {
 public:
  float progress() const { return progress_; }  // 0.9 once ready and held back
  bool isDone() const { return done_; }
  bool allowActivation = true;

 private:
  friend class SceneManager;
  std::string name_;
  float progress_ = 0.0f;
  bool done_ = false;
};

class SceneManager {
 public:
  // Builds `scene` from a scene file; returns false (after logging) on failure.
  using Loader = std::function<bool(Scene& scene, const std::string& path)>;

  explicit SceneManager(Runtime& runtime) : runtime_(runtime) {}

  void setLoader(Loader loader) { loader_ = std::move(loader); }
  void setBuildList(std::vector<BuildEntry> entries) { build_ = std::move(entries); }
  const std::vector<BuildEntry>& buildList() const { return build_; }
  const std::string& contentDir() const { return contentDir_; }
  void setContentDir(std::string dir) { contentDir_ = std::move(dir); }

  bool canLoad(const std::string& name) const;
  // Replaces the scene at the end of the frame; an unknown name only logs.
  void load(const std::string& name);
  void reload();
  // Loads from a file outside the build list (level makers, tests).
  void loadFile(const std::string& path, const std::string& sceneName = {});
  std::shared_ptr<AsyncLoad> loadInBackground(const std::string& name);
  const std::string& activeSceneName() const;
  // The first scene of the build list.
  std::string firstSceneName() const;

  // Called by the runtime at the end of the frame.
  void applyPending();
  // Loads that failed so far (the current scene stayed each time).
  int failedLoads() const { return failedLoads_; }
  bool hasPending() const { return !pendingPath_.empty() || background_ != nullptr; }
  // Names the scene built directly (tests, tools) so reload and the active name work.
  void setCurrent(const std::string& name, const std::string& path);

 private:
  std::string pathFor(const std::string& name) const;
  bool loadNow(const std::string& name, const std::string& path, const char* why);

  Runtime& runtime_;
  Loader loader_;
  std::vector<BuildEntry> build_;
  std::string contentDir_;
  std::string currentName_;
  std::string currentPath_;
  std::string pendingName_;
  std::string pendingPath_;
  const char* pendingWhy_ = "";
  int failedLoads_ = 0;
  std::shared_ptr<AsyncLoad> background_;
  std::string backgroundPath_;
};

}  // namespace engine
