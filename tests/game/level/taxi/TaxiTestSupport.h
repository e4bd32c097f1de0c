#pragma once
// Shared pieces of the taxi logic tests: a headless runtime with an
// in-memory store, access to the behaviours' private flags, a counter of
// interstitial requests, and JSON builders for small taxi scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/prefs/Prefs.h"
#include "game/ads/core/AdsMaster.h"
#include "game/level/taxi/CrackMan.h"
#include "game/level/taxi/CrashAD.h"
#include "game/level/taxi/GOALGO.h"
#include "game/level/taxi/GoalCom.h"
#include "game/level/taxi/KestrelTimer.h"
#include "game/level/taxi/LevelMananger.h"
#include "game/level/taxi/PassAn.h"
#include "game/level/taxi/Shakeca.h"
#include "game/level/taxi/Timer.h"
#include "game/state/SharedState.h"
#include "tests/support/SourcePath.h"

// Reads the private flags the tests check (declared a friend by the classes).
struct TaxiTestAccess {
  static int32_t Level(const LevelMananger& m) { return m.Level; }
  static int32_t RandomLevel(const LevelMananger& m) { return m.RandomLevel; }
  static bool CanShow(const LevelMananger& m) { return m.CanShow; }
  static bool RamdomLevelTrue(const LevelMananger& m) { return m.RamdomLevelTrue; }
  static bool failShowing(const LevelMananger& m) { return m.a; }
  static bool canman(const LevelMananger& m) { return m.canman; }
  static bool comman(const LevelMananger& m) { return m.comman; }
  static bool canman(const CrashAD& c) { return c.canman; }
  static bool down(const CrackMan& p) { return p.a; }
  static bool staggering(const CrackMan& p) { return p.b; }
  static engine::SceneObject* spawnedBody(const CrackMan& p) { return p.MTC.get(); }
  static engine::Vec3 PRotation(const PassAn& p) { return p.PRotation; }
  static bool warned(const Kestrel::Timer::Timer& t) { return t.a; }
  static float SCounTime(const Kestrel::Timer::Timer& t) { return t.SCounTime; }
  static const std::string& secondsPiece(const Kestrel::Timer::Timer& t) { return t.s; }
  static int32_t fraction(const ::Timer& t) { return t.fraction; }
  static int32_t PassGet(const GoalCom& g) { return g.PassGet; }
  static bool delivered(const GoalCom& g) { return g.p; }
  static bool greeted(const GOALGO& g) { return g.canman; }
  static engine::Vec3 startPos(const Shakeca& s) { return s.startPos; }
  static bool shake(const Shakeca& s) { return s.shake; }
};

namespace taxitest {

// Counts interstitial requests: the ad package is initialised with no
// provider and no limits, so every request ends at once without a show and
// raises the package's all-interstitials event.
struct AdRequests {
  int count = 0;
  void install() {
    auto settings = std::make_shared<zor::ad::AdsMasterSetting>();
    settings->localConfig.RequiredInternetConnection = false;
    settings->localConfig.IsTimeLimited = false;
    settings->localConfig.IsSkipInterstitial = false;
    zor::ad::AdsMaster::Initialize(settings);
    zor::ad::AdsMaster::allInterstitialsEvent.subscribe([this](zor::ad::ShowAdResult) { ++count; });
  }
};

inline engine::RuntimeOptions worldOptions(double frameTime = 0.02,
                                           const std::string& dataDir = ":memory:") {
  engine::RuntimeOptions o;
  o.headless = true;
  o.fixedFrameTime = frameTime;
  o.dataDir = dataDir;
  o.seed = 11;
  o.contentDir = test::sourcePath("tests/game/level/taxi/fixtures");
  return o;
}

// One headless game: runtime, log capture, ad request counter. Shared static
// state starts and ends clean.
struct TaxiWorld {
  engine::Runtime rt;
  engine::Log::Capture log;
  AdRequests ads;

  // The store is in memory unless a data folder is given.
  explicit TaxiWorld(double frameTime = 0.02, const std::string& dataDir = ":memory:")
      : rt(worldOptions(frameTime, dataDir)) {
    engine::Log::setQuiet(true);
    resetSharedStateForTests();
    zor::ad::AdsMaster::ResetStaticState();
  }
  ~TaxiWorld() {
    resetSharedStateForTests();
    zor::ad::AdsMaster::ResetStaticState();
  }
  TaxiWorld(const TaxiWorld&) = delete;
  TaxiWorld& operator=(const TaxiWorld&) = delete;

  void load(const std::string& json) {
    std::string err;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), json, "taxi_test.json", err)) << err;
    giveClips();
  }
  // Every sound gets a one-second silent clip so playing is observable.
  void giveClips(float seconds = 1.0f) {
    std::vector<float> silence(static_cast<size_t>(8000 * seconds), 0.0f);
    auto clip = engine::AudioClip::fromFloats("beep", 8000, 1, silence);
    for (auto* s : rt.scene().findComponents<engine::AudioSource>(true))
      if (!s->clip) s->clip = clip;
  }
  // By name, active or not.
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
  bool playing(const std::string& name) { return comp<engine::AudioSource>(name).isPlaying(); }
  // Times the sound on object `name` was started.
  int plays(const std::string& name) {
    auto* audio = engine::AudioSystem::find();
    if (!audio) return 0;
    int n = 0;
    for (const auto& r : audio->played()) n += r.object == name ? 1 : 0;
    return n;
  }
  // Times any of `prefix`1 ... `prefix`5 was started.
  int plays5(const std::string& prefix) {
    int n = 0;
    for (int i = 1; i <= 5; ++i) n += plays(prefix + std::to_string(i));
    return n;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
  // Whole fixed frames of 0.02 s.
  void seconds(double s) { frames(static_cast<int>(std::lround(s / 0.02))); }
};

struct TaxiTest : ::testing::Test, TaxiWorld {};

// ---- JSON builders ----

inline std::string sound(const std::string& id) {
  return R"({"id": ")" + id + R"(", "name": ")" + id +
         R"(", "components": [{"type": "AudioSource", "playOnAwake": false}]})";
}

struct ManagerOptions {
  int missions = 3;  // missions with a goal object, time and reward
  int allLevel = 3;
  bool levelText = false;
  float time = 60.0f;        // time of mission N: time + N
  int reward = 100;          // reward of mission N: reward * N
  std::string extraObjects;  // appended to the scene's objects
  std::string goalChildren;  // children of every goal object (with {N} replaced)
};

// A taxi city without streets: the level manager, money text, coin
// animation, the countdown container with its countdown, goal objects, the
// two panels and every sound.
inline std::string managerScene(const ManagerOptions& o) {
  std::string s = R"({"name": "LevelFin", "objects": [)";
  s += R"({"id": "mgr", "name": "mgr", "components": [{"type": "LevelMananger",
      "MoneyText": "@money", "CoinAn": "@coin", "Timer": "@timer",
      "FailSound": "@sfx_fail", "ComSound": "@sfx_com", "SecSound": "@sfx_sec",
      "ComSound2": "@sfx_com2", "ButtonSound": "@sfx_button", "FailGui": "@fail", "ComGui": "@com",)";
  for (int i = 1; i <= 5; ++i) {
    s += "\"LoseManSound" + std::to_string(i) + "\": \"@lose" + std::to_string(i) + "\",";
    s += "\"ComManSound" + std::to_string(i) + "\": \"@cv" + std::to_string(i) + "\",";
  }
  for (int n = 1; n <= o.missions; ++n) {
    const std::string k = std::to_string(n);
    s += "\"Level" + k + "Time\": " + std::to_string(o.time + static_cast<float>(n)) + ",";
    s += "\"Level" + k + "Goal\": \"@goal" + k + "\",";
    s += "\"MoneyLevel" + k + "\": " + std::to_string(o.reward * n) + ",";
  }
  s += "\"AllLevel\": " + std::to_string(o.allLevel) +
       ", \"LevelText\": " + (o.levelText ? "true" : "false");
  s += "}]},";
  s += R"({"id": "money", "name": "money", "components": [{"type": "Text"}]},)";
  s += R"({"id": "coin", "name": "coin"},)";
  s += R"({"id": "timer", "name": "timer", "active": false, "children": [
      {"id": "countdown", "name": "countdown", "components": [{"type": "Kestrel.Timer.Timer",
        "timerType": "CountDown", "timerText": "@timertext",
        "timerFormat": {"hours": false, "milliseconds": false}, "leadingZero": {"minutes": false},
        "timesUpEvent": [{"target": "@mgr", "component": "LevelMananger", "method": "TimeLose"}]}]},
      {"id": "timertext", "name": "timertext", "components": [{"type": "Text"}]}]},)";
  for (int n = 1; n <= o.missions; ++n) {
    std::string children = o.goalChildren;
    for (size_t p = children.find("{N}"); p != std::string::npos; p = children.find("{N}"))
      children.replace(p, 3, std::to_string(n));
    s += R"({"id": "goal)" + std::to_string(n) + R"(", "name": "goal)" + std::to_string(n) +
         R"(", "active": false, "children": [)" + children + "]},";
  }
  s += R"({"id": "fail", "name": "fail", "active": false},)";
  s += R"({"id": "com", "name": "com", "active": false},)";
  for (const char* id : {"sfx_fail", "sfx_com", "sfx_sec", "sfx_com2", "sfx_button"})
    s += sound(id) + ",";
  for (int i = 1; i <= 5; ++i)
    s += sound("lose" + std::to_string(i)) + "," + sound("cv" + std::to_string(i)) + ",";
  s += o.extraObjects;
  if (s.back() == ',') s.pop_back();
  s += "]}";
  return s;
}

}  // namespace taxitest
