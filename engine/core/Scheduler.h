/*
 * Declares the scheduler, which holds suspended sequences as tasks and delayed calls as invokes.
 * Callers start and stop work by handle or by behaviour, and the frame steps continue whatever has
 * come due.
 */
#pragma once
// Runs timed sequences and delayed calls by name for the runtime.
#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {

class Behaviour;

class Scheduler {
 public:
  SequenceHandle start(Behaviour* owner, Sequence sequence);
  void stop(SequenceHandle handle);
  void stopAll(const Behaviour* owner);
  bool isRunning(SequenceHandle handle) const;
  size_t runningCount() const;

  // The due time is a point in scaled time, not a delay.
  void invoke(Behaviour& target, std::string method, double dueScaledTime);
  void cancelInvoke(const Behaviour* target, std::string_view method);  // empty: all
  bool isInvoking(const Behaviour* target, std::string_view method) const;

  // Frame steps (see Runtime).
  void resumePhysicsStep();
  void resumeFrame(int64_t frame, double scaledNow, double realNow);
  void resumeEndOfFrame();
  void runInvokes(double scaledNow);

  // Used by the awaiters.
  void park(std::coroutine_handle<> resume, Wait wait);
  // Used by a sequence that threw, from inside its handler.
  void reportFailure();

 private:
  struct Task {
    SequenceHandle id = 0;
    // Compared as an address in stopAll; ownerRef tells whether the behaviour still exists.
    Behaviour* owner = nullptr;
    Ref<Behaviour> ownerRef;
    // Owns the outermost frame, while resume points to the frame to continue.
    Sequence root;
    std::coroutine_handle<> resume;
    Wait wait;
    int64_t parkedFrame = 0;
    // Value of serial_ when last parked; resumeWhere uses it to skip tasks parked during its own
    // pass.
    uint64_t parkedSerial = 0;
    bool finished = false;
    bool stopRequested = false;
    bool running = false;
  };
  struct Invoke {
    Ref<Behaviour> target;
    const Behaviour* targetId = nullptr;
    std::string method;
    double due = 0.0;
    bool cancelled = false;
  };
  void step(Task& task);
  void finish(Task& task);
  void sweep();
  template <class Pred>
  void resumeWhere(Pred pred);

  // Held by pointer so that a Task keeps its address when the vector grows.
  std::vector<std::unique_ptr<Task>> tasks_;
  std::vector<Invoke> invokes_;
  // The task being stepped, null outside a step.
  Task* current_ = nullptr;
  SequenceHandle nextId_ = 1;
  int64_t frame_ = 0;
  uint64_t serial_ = 0;
  // Nesting of steps and passes; sweep runs only at 0.
  int depth_ = 0;
};

}  // namespace engine
