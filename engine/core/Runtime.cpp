/*
 * Drives the engine one frame at a time: run() repeats frame(), which advances the clocks, steps
 * physics by a fixed amount, makes first-frame calls, ticks behaviours and sequences, draws, then
 * destroys objects and changes scenes. Ticking behaviours sit in one list per hook and are called
 * through dispatch(). Leaving a list only nulls the slot, and the lists are packed late in the
 * frame, when no pass is running. Systems are walked by their order() at fixed points around those
 * passes. The static Time functions read whichever runtime is current.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
Runtime* gCurrent = nullptr;
// The fixed step as the float the game reads, so whole steps add up exactly.
constexpr double kFixedStep = static_cast<double>(Time::kFixedDeltaTime);
}  // namespace

Runtime::Runtime(RuntimeOptions options, std::unique_ptr<Clock> clock)
    : options_(std::move(options)), scene_(std::make_unique<Scene>()), scenes_(*this) {
  // Runtimes nest: each remembers the one it displaced and its destructor puts that one back, so
  // they must be destroyed in reverse order of creation.
  previous_ = gCurrent;
  gCurrent = this;
  if (!options_.contentDir.empty()) setContentRoot(options_.contentDir);
  if (clock)
    clock_ = std::move(clock);
  else if (options_.fixedFrameTime > 0.0)
    clock_ = std::make_unique<ManualClock>(options_.fixedFrameTime);
  else
    clock_ = std::make_unique<SystemClock>();
  paced_ = !clock && options_.fixedFrameTime <= 0.0;
  lastReal_ = clock_->realSeconds();
  realTime_ = 0.0;
  startReal_ = lastReal_;
  uint64_t seed = options_.seed;
  // A seed of zero asks for a different sequence on each run; any other value makes the sequence
  // repeatable.
  if (seed == 0)
    seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  random_.seed(seed);
}

Runtime::~Runtime() {
  // Shutting down is a scene unload too: subsystems end their bookkeeping
  // quietly (no trigger exits into half-destroyed callers).
  for (System* s : orderedSystems()) s->sceneUnloading();
  scene_->destroyAll();
  scene_->removeDestroyed();
  // The scene goes before the services, so objects being destroyed can still reach the subsystems.
  scene_.reset();
  systemOrder_.clear();
  serviceSlots_.clear();  // subsystems shutting down find each other by type
  services_.clear();
  // Restored last, so destructors run above still find this runtime through current().
  gCurrent = previous_;
}

size_t Runtime::nextServiceSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

Runtime& Runtime::current() {
  // The static Time functions pass through here, so reading the time with no runtime throws.
  if (!gCurrent) throw std::logic_error("no engine runtime exists");
  return *gCurrent;
}

bool Runtime::exists() { return gCurrent != nullptr; }

const std::vector<System*>& Runtime::orderedSystems() {
  if (systemOrder_.size() != services_.size()) {
    systemOrder_.clear();
    for (auto& [type, s] : services_) systemOrder_.push_back(s.get());
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                     [](System* a, System* b) { return a->order() < b->order(); });
  }
  // Walks go over a copy, so a subsystem installed during one never disturbs
  // it; the copy's buffer is kept, so a frame allocates nothing here.
  systemWalk_.assign(systemOrder_.begin(), systemOrder_.end());
  return systemWalk_;
}

bool Runtime::drawsThisFrame() {
  // Services are asked once per frame and the answer is kept, so callers within a frame agree even
  // if a service changes its mind.
  if (drawAskedFrame_ != frameCount_) {
    drawAskedFrame_ = frameCount_;
    drawsThisFrame_ = std::any_of(services_.begin(), services_.end(),
                                  [](const auto& s) { return s.second->drawsThisFrame(); });
  }
  return drawsThisFrame_;
}

void Runtime::registerBehaviour(Behaviour& b) {
  // Entry i is the hook bit for list i, so this order must follow DispatchList.
  static constexpr uint32_t kBits[] = {kHookFrameTick, kHookPhysicsTick, kHookLateTick, kHookGui};
  for (int i = 0; i < static_cast<int>(DispatchList::Count); ++i) {
    // A slot of zero or more means the behaviour is already listed; registering it again adds
    // nothing.
    if (!(b.hooks_ & kBits[i]) || b.dispatchSlot_[i] >= 0) continue;
    b.dispatchSlot_[i] = static_cast<int32_t>(lists_[i].size());
    lists_[i].push_back(&b);
  }
}

void Runtime::unregisterBehaviour(Behaviour& b) {
  for (int i = 0; i < static_cast<int>(DispatchList::Count); ++i) {
    int32_t slot = b.dispatchSlot_[i];
    if (slot < 0) continue;
    // Nulled instead of erased, so the other slots stay valid and a dispatch pass in progress
    // keeps its indexes.
    if (static_cast<size_t>(slot) < lists_[i].size() && lists_[i][slot] == &b)
      lists_[i][slot] = nullptr;
    b.dispatchSlot_[i] = -1;
    listsDirty_ = true;
  }
}

size_t Runtime::dispatchCount(DispatchList list) const {
  size_t n = 0;
  for (Behaviour* b : lists_[static_cast<int>(list)]) n += b ? 1 : 0;
  return n;
}

void Runtime::compactDispatchLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  // Packs each list in place, keeping its order: [A, null, C] becomes [A, C] and C's slot goes
  // from 2 to 1. Entries move, so this must not run during a dispatch pass.
  for (int i = 0; i < static_cast<int>(DispatchList::Count); ++i) {
    auto& l = lists_[i];
    size_t w = 0;
    for (size_t r = 0; r < l.size(); ++r) {
      if (!l[r]) continue;
      l[r]->dispatchSlot_[i] = static_cast<int32_t>(w);
      l[w++] = l[r];
    }
    l.resize(w);
  }
}

void Runtime::queueFirstFrame(Behaviour& b) {
  // startQueued_ prevents a duplicate entry, and started_ keeps the hook from running a second
  // time.
  if (b.started_ || b.startQueued_ || !b.hasHook(kHookFirstFrame)) return;
  b.startQueued_ = true;
  firstFrame_.emplace_back(&b);
}

void Runtime::noteActivated(Behaviour& b) {
  // Activated after the first-frame step, a behaviour must wait for the next frame's step before
  // it ticks. One activated during the frame ticks of frame 10 is held for the rest of 10 and
  // first ticks in 11.
  if (pastFirstFrameStep_) b.heldFrame_ = frameCount_;
}

bool Runtime::isHeld(const Behaviour& b) const { return b.heldFrame_ == frameCount_; }

void Runtime::dispatch(DispatchList list, void (Behaviour::*hook)(), const char* name) {
  auto& l = lists_[static_cast<int>(list)];
  // Behaviours added during the pass wait for the next one.
  const size_t n = l.size();
  for (size_t k = 0; k < n; ++k) {
    // Read by index each time, because a hook may grow the list or null an entry still to come.
    Behaviour* b = l[k];
    if (!b || !b->live_ || b->heldFrame_ == frameCount_) continue;
    callHook(*b, name, [b, hook] { (b->*hook)(); });
  }
}

void Runtime::frame() {
  const auto frameStart = std::chrono::steady_clock::now();
  ++frameCount_;
  pastFirstFrameStep_ = false;

  // Clocks.
  clock_->beginFrame();
  double now = clock_->realSeconds();
  double dt = std::max(0.0, now - lastReal_);
  lastReal_ = now;
  realTime_ = now - startReal_;
  // Caps the step after a stall, which limits how many physics steps must catch up. With a maximum
  // of 0.1, a 3 second stall advances game time by 0.1 at normal scale, while realTime_ gains the
  // full 3.
  unscaledDeltaTime_ = static_cast<float>(std::min(dt, static_cast<double>(maximumDeltaTime_)));
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  time_ += deltaTime_;

  // 1. Input.
  for (System* s : orderedSystems()) s->beginFrame();

  // 2. Physics ticks.
  physicsAccumulator_ += deltaTime_;
  // The unused remainder carries over: if the step were 0.02, a frame of 0.05 would run two steps
  // and keep 0.01. The tolerance stops rounding error from delaying a step that is due.
  while (physicsAccumulator_ + 1e-7 >= kFixedStep) {
    physicsAccumulator_ -= kFixedStep;
    inPhysics_ = true;
    dispatch(DispatchList::PhysicsTick, &Behaviour::onPhysicsTick, "onPhysicsTick");
    for (System* s : orderedSystems()) s->physicsStep(Time::kFixedDeltaTime);
    for (System* s : orderedSystems()) s->afterPhysicsStep();
    scheduler_.resumePhysicsStep();
    inPhysics_ = false;
    ++physicsSteps_;
  }
  // The tolerance can run a step slightly early and leave a tiny negative remainder, which is
  // dropped.
  if (physicsAccumulator_ < 0.0) physicsAccumulator_ = 0.0;

  // 3. First-frame calls, including those queued by other first-frame calls.
  for (size_t i = 0; i < firstFrame_.size(); ++i) {
    Behaviour* b = firstFrame_[i].get();
    if (!b) continue;
    // Cleared before the activity check, so a behaviour skipped as inactive can be queued again
    // later.
    b->startQueued_ = false;
    if (b->started_ || !b->isActiveAndEnabled()) continue;
    // Set before the call, so the hook cannot queue its own behaviour again.
    b->started_ = true;
    callHook(*b, "onFirstFrame", [b] { b->onFirstFrame(); });
  }
  firstFrame_.clear();
  pastFirstFrameStep_ = true;

  // 4. Frame ticks.
  dispatch(DispatchList::FrameTick, &Behaviour::onFrameTick, "onFrameTick");

  // 5. Sequences and delayed calls.
  scheduler_.resumeFrame(frameCount_, time_, realTime_);
  scheduler_.runInvokes(time_);

  // 6. Late ticks.
  dispatch(DispatchList::LateTick, &Behaviour::onLateTick, "onLateTick");

  // 7. Rendering and the immediate-mode pass.
  const std::vector<System*>& systems = orderedSystems();
  for (System* s : systems) s->render();
  for (System* s : systems) s->beginGui();
  dispatch(DispatchList::Gui, &Behaviour::onGui, "onGui");
  for (System* s : systems) s->endGui();

  // 8. End of frame.
  scheduler_.resumeEndOfFrame();

  // 9. Destruction, scene change, commits.
  scene_->removeDestroyed();
  compactDispatchLists();
  scenes_.applyPending();
  // A scene change can empty more slots, so the lists are packed again; this costs almost nothing
  // when none were.
  compactDispatchLists();
  for (System* s : orderedSystems()) s->endFrame();

  for (size_t i = 0; i < observers_.size(); ++i) observers_[i]();
  lastFrameSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
}

int Runtime::run(int64_t maxFrames) {
  using Steady = std::chrono::steady_clock;
  // A negative maxFrames runs until a quit is requested. The request is read between frames, so
  // the current frame finishes.
  for (int64_t n = 0; !quit_ && (maxFrames < 0 || n < maxFrames); ++n) {
    const Steady::time_point start = Steady::now();
    frame();
    if (!paced_) continue;
    double period = frameRateCap_ > 0.0 ? 1.0 / frameRateCap_ : 0.0;
    // The longer period wins, so pausing can slow the loop but never speed it up. Sleep is
    // measured from the frame's start, so work time counts towards the period.
    if (timeScale_ == 0.0f) period = std::max(period, 1.0 / kPausedFrameRate);
    if (period > 0.0)
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Steady::duration>(
                                                std::chrono::duration<double>(period)));
  }
  return exitCode_;
}

void Runtime::requestQuit(int exitCode) {
  quit_ = true;
  exitCode_ = exitCode;
}

void Runtime::addFrameObserver(std::function<void()> observer) {
  observers_.push_back(std::move(observer));
}

void Runtime::swapScene(std::unique_ptr<Scene> next) {
  for (System* s : orderedSystems()) s->sceneUnloading();
  scene_->unloadInto(*next);
  scene_ = std::move(next);
  // Must follow the assignment above, which frees the old scene and its holds on assets. Assets
  // the new scene already holds survive.
  AssetLoaders::instance().releaseUnused();
  sceneLoadTime_ = time_;
  // Drops entries whose behaviour died with the old scene; those still alive stay queued for the
  // next frame.
  firstFrame_.erase(std::remove_if(firstFrame_.begin(), firstFrame_.end(),
                                   [](const Ref<Behaviour>& r) { return !r.get(); }),
                    firstFrame_.end());
  scene_->goLivePending();
  for (System* s : orderedSystems()) s->sceneLoaded();
}

// ---- Time ----
float Time::deltaTime() { return Runtime::current().deltaTime(); }
float Time::unscaledDeltaTime() { return Runtime::current().unscaledDeltaTime(); }
// Narrowed from double: past 16384 seconds a float moves in steps of about 0.002, so long sessions
// need timeAsDouble() for fine timing.
float Time::time() { return static_cast<float>(Runtime::current().time()); }
double Time::timeAsDouble() { return Runtime::current().time(); }
float Time::timeSinceLevelLoad() { return static_cast<float>(Runtime::current().timeSinceSceneLoad()); }
float Time::realtimeSinceStartup() { return static_cast<float>(Runtime::current().realTime()); }
double Time::realtimeAsDouble() { return Runtime::current().realTime(); }
float Time::timeScale() { return Runtime::current().timeScale(); }
void Time::setTimeScale(float scale) { Runtime::current().setTimeScale(scale); }
float Time::maximumDeltaTime() { return Runtime::current().maximumDeltaTime(); }
void Time::setMaximumDeltaTime(float s) { Runtime::current().setMaximumDeltaTime(s); }
int64_t Time::frameCount() { return Runtime::current().frameCount(); }
std::chrono::system_clock::time_point Time::now() { return Runtime::current().clock().now(); }
int64_t Time::utcOffsetSeconds() { return Runtime::current().clock().utcOffsetSeconds(); }

}  // namespace engine
