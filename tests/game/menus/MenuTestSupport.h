#pragma once
// A headless game for the menu tests: in-memory store, captured log, and a
// build list of small scenes given as JSON strings, so scene loads by name
// land in a scene the test can look into.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/ads/core/AdsMaster.h"
#include "game/state/SharedState.h"

namespace menutest {

struct MenuWorld {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:", .seed = 3}};
  engine::Log::Capture log;
  std::map<std::string, std::string> scenes;  // name -> JSON

  MenuWorld() {
    engine::Log::setQuiet(true);
    resetSharedStateForTests();
    zor::ad::AdsMaster::ResetStaticState();
    engine::Application::clearOpenedUrls();
  }
  ~MenuWorld() {
    resetSharedStateForTests();
    zor::ad::AdsMaster::ResetStaticState();
  }
  MenuWorld(const MenuWorld&) = delete;
  MenuWorld& operator=(const MenuWorld&) = delete;

  // Scenes other than the first may be loaded by name later.
  void addScene(const std::string& name, std::string json) { scenes[name] = std::move(json); }
  void start(const std::string& first) {
    std::vector<engine::BuildEntry> build;
    for (const auto& [name, json] : scenes) build.push_back({name, name});
    rt.scenes().setBuildList(build);
    rt.scenes().setLoader([this](engine::Scene& scene, const std::string& path) {
      std::string err;
      bool ok = engine::buildSceneFromString(scene, scenes.at(path), path, err);
      EXPECT_TRUE(ok) << err;
      return ok;
    });
    rt.scenes().load(first);
    rt.scenes().applyPending();
  }
  // A scene with these objects (JSON object texts, comma separated).
  static std::string scene(const std::string& name, const std::string& objects) {
    return R"({"name": ")" + name + R"(", "objects": [)" + objects + "]}";
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  void seconds(float s) { frames(static_cast<int>(s / 0.02f + 0.5f)); }

  engine::SceneObject& obj(const std::string& name) {
    for (auto* o : rt.scene().objects())
      if (o->name() == name) return *o;
    throw std::runtime_error("no object named " + name);
  }
  template <class T>
  T& comp(const std::string& name) {
    T* c = obj(name).getComponent<T>();
    if (!c) throw std::runtime_error(name + " has no component of the asked type");
    return *c;
  }
  bool active(const std::string& name) { return obj(name).activeInHierarchy(); }
  std::string sceneName() { return rt.scenes().activeSceneName(); }
};

}  // namespace menutest
