#pragma once
// A headless runtime with an in-memory store and clean shared state, a
// scene built from a JSON string, and lookups by name (active or not).
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/state/SharedState.h"
#include "tests/support/SourcePath.h"

namespace garagetest {

// Content from the test fixtures, or from `folder` under the source tree.
inline engine::RuntimeOptions options(const std::string& folder = "tests/game/garage/fixtures") {
  engine::RuntimeOptions o;
  o.headless = true;
  o.fixedFrameTime = 0.02;
  o.dataDir = ":memory:";
  o.contentDir = test::sourcePath(folder);
  return o;
}

struct World {
  engine::Runtime rt;
  engine::Log::Capture log;

  explicit World(const std::string& folder = "tests/game/garage/fixtures") : rt(options(folder)) {
    engine::Log::setQuiet(true);
    resetSharedStateForTests();
  }
  ~World() { resetSharedStateForTests(); }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void load(const std::string& json) {
    std::string err;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), json, "garage_test.json", err)) << err;
  }
  engine::SceneObject& obj(const std::string& name) {
    for (auto* o : rt.scene().objects())
      if (o->name() == name) return *o;
    ADD_FAILURE() << "no object " << name;
    throw std::runtime_error("no object " + name);
  }
  template <class T>
  T& the(const std::string& name) {
    T* c = obj(name).getComponent<T>();
    if (!c) throw std::runtime_error("no component on " + name);
    return *c;
  }
  bool on(const std::string& name) { return obj(name).activeSelf(); }
  std::string text(const std::string& name) { return the<engine::Text>(name).text; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  void seconds(float s) { frames(static_cast<int>(s / 0.02f + 0.5f)); }
};

inline int32_t pref(const char* key) {
  return engine::Prefs::getInt(key, -999);
}

}  // namespace garagetest
