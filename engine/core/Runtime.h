#pragma once
// The runtime owns the frame loop, the clocks, the scene, the sequences and
// the engine's subsystems. Each frame, in this order:
//   1. systems poll input (System::beginFrame)
//   2. physics ticks: while a whole fixed step is due: behaviours' onPhysicsTick,
//      System::physicsStep, System::afterPhysicsStep (trigger and collision
//      events), then sequences waiting for a physics step
//   3. onFirstFrame of behaviours that have not had theirs
//   4. onFrameTick
//   5. sequences due (next frame, scaled and real seconds, predicates) and
//      delayed calls by name
//   6. onLateTick
//   7. System::render, then the immediate-mode pass: System::beginGui,
//      behaviours' onGui, System::endGui
//   8. sequences waiting for the end of the frame
//   9. destroyed objects removed; a requested scene load takes effect;
//      System::endFrame (the preference store commits the frame's writes here)
// A behaviour that becomes active after step 3 (activated, spawned or enabled
// during ticks, sequences or the GUI pass) is held for the rest of that
// frame: no tick, late tick, GUI call or sequence step. Its first-frame call
// comes at step 3 of the next frame, before its first tick.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"

namespace engine {

class Runtime;

// An engine subsystem driven by the runtime (physics world, renderer, audio
// mixer, input, preference store). Created on first use with service<T>().
class System {
 public:
  virtual ~System() = default;
  // Lower runs first within each step (engine/core/SystemOrder.h names the places).
  virtual int order() const { return 0; }
  virtual void beginFrame() {}
  virtual void physicsStep(float /*dt*/) {}
  virtual void afterPhysicsStep() {}
  virtual void render() {}
  virtual void beginGui() {}
  virtual void endGui() {}
  virtual void endFrame() {}
  // The scene is about to be replaced (objects still alive).
  virtual void sceneUnloading() {}
  // A new scene has gone live.
  virtual void sceneLoaded() {}
  // True when this subsystem will draw the current frame (see
  // Runtime::drawsThisFrame).
  virtual bool drawsThisFrame() const { return false; }
};

struct RuntimeOptions {
  bool headless = true;
  // > 0: every frame lasts exactly this long (headless runs, tests).
  double fixedFrameTime = 0.0;
  std::string contentDir;  // content/ folder; empty: found from the executable
  std::string dataDir;     // preference store and saves; empty: the user's data folder
  uint64_t seed = 0;       // 0: seeded from the clock
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {}, std::unique_ptr<Clock> clock = nullptr);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this process (the last one constructed and still alive).
  static Runtime& current();
  static bool exists();

  const RuntimeOptions& options() const { return options_; }
  Clock& clock() { return *clock_; }
  Random& random() { return random_; }
  Scene& scene() { return *scene_; }
  SceneManager& scenes() { return scenes_; }
  Scheduler& scheduler() { return scheduler_; }

  template <class T>
  T& service();
  template <class T>
  T* findService() const;
  // Installs a subsystem explicitly (for example a chosen backend).
  template <class T>
  T& installService(std::unique_ptr<T> system);

  // Runs one frame.
  void frame();
  // Runs frames until quit is requested or `maxFrames` (when >= 0) have run.
  int run(int64_t maxFrames = -1);
  // Frame pacing of run() on the system clock: at most `fps` frames a second
  // (0: as many as it can); frames at time scale 0 (a pause panel, a
  // full-screen ad) come at most kPausedFrameRate times a second. Runs on a
  // fixed frame time or an injected clock are never paced.
  static constexpr double kPausedFrameRate = 30.0;
  void setFrameRateCap(double fps) { frameRateCap_ = fps > 0.0 ? fps : 0.0; }
  double frameRateCap() const { return frameRateCap_; }
  // Seconds the last frame took to run (run()'s waits come after it).
  double lastFrameSeconds() const { return lastFrameSeconds_; }
  void requestQuit(int exitCode = 0);
  bool quitRequested() const { return quit_; }
  int exitCode() const { return exitCode_; }

  // Hooks between frames for tools (autopilot, screenshots): called after
  // every frame.
  void addFrameObserver(std::function<void()> observer);

  // --- time (read through engine::Time) ---
  float deltaTime() const { return inPhysics_ ? 0.02f : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double time() const { return time_; }
  double timeSinceSceneLoad() const { return time_ - sceneLoadTime_; }
  double realTime() const { return realTime_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void setMaximumDeltaTime(float s) { maximumDeltaTime_ = s; }
  int64_t frameCount() const { return frameCount_; }
  int64_t physicsStepCount() const { return physicsSteps_; }
  // Whether anything draws this frame (headless runs draw only the frames a
  // capture or screenshot asks for). Looks that nothing else reads, such as
  // animated limbs and rolling wheels, are posed only for drawn frames.
  // Asked once a frame; a draw requested later in the same frame sees the
  // previous frame's poses.
  bool drawsThisFrame();

  // --- behaviour bookkeeping (called by SceneObject and Behaviour) ---
  void registerBehaviour(Behaviour& b);
  void unregisterBehaviour(Behaviour& b);
  void queueFirstFrame(Behaviour& b);
  // Called when `b` becomes active: held for the rest of the frame when that
  // is after the first-frame step.
  void noteActivated(Behaviour& b);
  bool isHeld(const Behaviour& b) const;
  size_t dispatchCount(DispatchList list) const;

  // Replaces the scene at once with `next` (used by SceneManager at the end
  // of a frame, and by tests that build scenes directly).
  void swapScene(std::unique_ptr<Scene> next);

 private:
  void dispatch(DispatchList list, void (Behaviour::*hook)(), const char* name);
  void compactDispatchLists();
  const std::vector<System*>& orderedSystems();

  RuntimeOptions options_;
  std::unique_ptr<Clock> clock_;
  Random random_;
  std::unique_ptr<Scene> scene_;
  SceneManager scenes_;
  Scheduler scheduler_;
  std::unordered_map<std::type_index, std::unique_ptr<System>> services_;
  // The same subsystems by a small number per type: hot paths look them up
  // every step, and hashing a type's name each time showed in profiles.
  std::vector<System*> serviceSlots_;
  static size_t nextServiceSlot();
  template <class T>
  static size_t serviceSlot() {
    static const size_t slot = nextServiceSlot();
    return slot;
  }
  std::vector<System*> systemOrder_;
  std::vector<System*> systemWalk_;
  std::vector<Behaviour*> lists_[static_cast<int>(DispatchList::Count)];
  bool listsDirty_ = false;
  std::vector<Ref<Behaviour>> firstFrame_;
  std::vector<std::function<void()>> observers_;
  Runtime* previous_ = nullptr;

  bool quit_ = false;
  int exitCode_ = 0;
  bool inPhysics_ = false;
  bool pastFirstFrameStep_ = false;
  double lastReal_ = 0.0;
  double startReal_ = 0.0;
  double realTime_ = 0.0;
  double time_ = 0.0;
  double sceneLoadTime_ = 0.0;
  double physicsAccumulator_ = 0.0;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float timeScale_ = 1.0f;
  double frameRateCap_ = 0.0;
  double lastFrameSeconds_ = 0.0;
  bool paced_ = false;  // the system clock: run() may wait between frames
  float maximumDeltaTime_ = 1.0f / 3.0f;
  int64_t frameCount_ = 0;
  int64_t physicsSteps_ = 0;
  int64_t drawAskedFrame_ = -1;
  bool drawsThisFrame_ = false;
};

template <class T>
T& Runtime::service() {
  if (T* found = findService<T>()) return *found;
  return installService(std::make_unique<T>());
}

template <class T>
T* Runtime::findService() const {
  const size_t slot = serviceSlot<T>();
  if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<T*>(serviceSlots_[slot]);
  auto it = services_.find(std::type_index(typeid(T)));
  return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class T>
T& Runtime::installService(std::unique_ptr<T> system) {
  T& ref = *system;
  services_[std::type_index(typeid(T))] = std::move(system);
  const size_t slot = serviceSlot<T>();
  if (serviceSlots_.size() <= slot) serviceSlots_.resize(slot + 1, nullptr);
  serviceSlots_[slot] = &ref;
  systemOrder_.clear();  // rebuilt on next use
  return ref;
}

}  // namespace engine
