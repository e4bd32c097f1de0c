/*
 * Runs coroutine sequences as tasks, and delayed calls from a separate list. start runs a sequence
 * at once up to its first wait; the awaiter calls park, which notes on the task in current_ what
 * it waits for and where to continue. The resume functions then step the tasks whose wait is over.
 * Finished tasks stay in tasks_ until depth_ is back to 0, so no task is erased while a step or
 * pass still refers to it.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
  // A nested sequence hands control straight to the one awaiting it. A root has no continuation,
  // and the no-op handle returns control to step.
  if (auto c = h.promise().continuation) return c;
  return std::noop_coroutine();
}

// The sequence ends; what it threw is reported like a hook of the behaviour
// that started it. Sequences only run inside Scheduler::step, nested ones in
// their root's step, so the task being stepped is the one that threw.
void Sequence::promise_type::unhandled_exception() noexcept {
  // The throwing sequence then ends as usual, so a sequence awaiting it continues and does not see
  // the exception.
  Runtime::current().scheduler().reportFailure();
}

void Scheduler::reportFailure() {
  if (!current_) {
    Log::error("a sequence threw outside the engine's scheduler");
    return;
  }
  callHook(*current_->owner, "sequence", [] { throw; });  // rethrows what the sequence threw
}

namespace detail {
void parkCurrentSequence(std::coroutine_handle<> resume, Wait wait) {
  Runtime::current().scheduler().park(resume, std::move(wait));
}
double scaledNow() { return Runtime::current().time(); }
double realNow() { return Runtime::current().realTime(); }
}  // namespace detail

SequenceHandle Scheduler::start(Behaviour* owner, Sequence sequence) {
  auto task = std::make_unique<Task>();
  task->id = nextId_++;
  task->owner = owner;
  task->ownerRef = owner;
  task->resume = sequence.release();
  // release gave up ownership of the frame, and root takes it back. resume only points to where to
  // continue, which later may be a nested frame.
  task->root = Sequence(std::coroutine_handle<Sequence::promise_type>::from_address(task->resume.address()));
  Task& t = *task;
  // Listed before its first step, so that stop and stopAll can find it while it runs.
  tasks_.push_back(std::move(task));
  // Copied first, because step may sweep the finished task away and leave t dangling.
  SequenceHandle id = t.id;
  step(t);
  return id;
}

void Scheduler::step(Task& task) {
  // Steps nest when a sequence starts another one, so the outer task is put back afterwards.
  Task* previous = current_;
  current_ = &task;
  task.running = true;
  // Cleared so that a kind of None after the resume shows that nothing called park.
  task.wait = Wait{};
  ++depth_;
  task.resume.resume();
  --depth_;
  task.running = false;
  current_ = previous;
  // A stop asked for during the step takes effect here, since a coroutine frame must not be
  // destroyed while it runs.
  if (task.root.done() || task.stopRequested) {
    finish(task);
  } else if (task.wait.kind == Wait::Kind::None) {
    Log::error("sequence suspended on something the engine cannot wait for; stopped");
    finish(task);
  }
  if (depth_ == 0) sweep();
}

void Scheduler::finish(Task& task) {
  // Set before the frame is destroyed, so a stop made by a destructor in it skips this task.
  task.finished = true;
  task.wait = Wait{};
  task.root = Sequence();  // destroys the frame and any nested ones
}

void Scheduler::park(std::coroutine_handle<> resume, Wait wait) {
  if (!current_) {
    Log::error("a sequence waited outside the engine's scheduler");
    return;
  }
  // With nested sequences this is the innermost frame, not the root.
  current_->resume = resume;
  current_->wait = std::move(wait);
  current_->parkedFrame = frame_;
  current_->parkedSerial = ++serial_;
}

void Scheduler::stop(SequenceHandle handle) {
  for (auto& t : tasks_) {
    if (t->id != handle || t->finished) continue;
    // A running task is one stopping itself, or one whose step led to this call. Others end at
    // once but stay listed until the next sweep.
    if (t->running)
      t->stopRequested = true;
    else
      finish(*t);
  }
}

void Scheduler::stopAll(const Behaviour* owner) {
  for (auto& t : tasks_) {
    if (t->owner != owner || t->finished) continue;
    if (t->running)
      t->stopRequested = true;
    else
      finish(*t);
  }
}

bool Scheduler::isRunning(SequenceHandle handle) const {
  for (auto& t : tasks_)
    if (t->id == handle) return !t->finished;
  // Swept tasks and handle 0 end up here, as ids start at 1.
  return false;
}

size_t Scheduler::runningCount() const {
  size_t n = 0;
  for (auto& t : tasks_) n += t->finished ? 0 : 1;
  return n;
}

template <class Pred>
void Scheduler::resumeWhere(Pred pred) {
  // Tasks parked during this pass get a higher serial and are skipped. If serial_ is 7 now, a task
  // that runs and waits again gets 8, so it runs at most once per pass.
  uint64_t passStart = serial_;
  ++depth_;
  // Iterates by index because a step may start sequences and grow tasks_. The reference to the
  // task survives that, since each has its own allocation.
  for (size_t i = 0; i < tasks_.size(); ++i) {
    Task& t = *tasks_[i];
    if (t.finished || t.running || t.parkedSerial > passStart) continue;
    // Only a task that had an owner can lose it; one started without an owner goes on.
    if (!t.ownerRef.get() && t.owner) {
      finish(t);  // its behaviour is gone
      continue;
    }
    // Its behaviour became active late this frame: it steps from the next.
    if (t.owner && Runtime::current().isHeld(*t.owner)) continue;
    if (pred(t)) step(t);
  }
  --depth_;
  if (depth_ == 0) sweep();
}

void Scheduler::resumePhysicsStep() {
  resumeWhere([](Task& t) { return t.wait.kind == Wait::Kind::PhysicsStep; });
}

void Scheduler::resumeFrame(int64_t frame, double scaledNow, double realNow) {
  // Set before the pass, so tasks parking in it record the new frame.
  frame_ = frame;
  resumeWhere([&](Task& t) {
    switch (t.wait.kind) {
      // Parked in frame 10, it resumes in frame 11 at the earliest.
      case Wait::Kind::NextFrame: return t.parkedFrame < frame;
      // The margin absorbs rounding: a wait until 2.0 already ends at 1.9999995.
      case Wait::Kind::ScaledTime: return scaledNow + 1e-6 >= t.wait.until;
      case Wait::Kind::RealTime: return realNow + 1e-6 >= t.wait.until;
      // An empty predicate is never met, so such a task waits until it is stopped.
      case Wait::Kind::Until: return t.wait.predicate && t.wait.predicate();
      default: return false;
    }
  });
}

void Scheduler::resumeEndOfFrame() {
  resumeWhere([](Task& t) { return t.wait.kind == Wait::Kind::EndOfFrame; });
}

void Scheduler::sweep() {
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](auto& t) { return t->finished; }),
               tasks_.end());
}

void Scheduler::invoke(Behaviour& target, std::string method, double dueScaledTime) {
  invokes_.push_back({Ref<Behaviour>(&target), &target, std::move(method), dueScaledTime, false});
}

void Scheduler::cancelInvoke(const Behaviour* target, std::string_view method) {
  // Only marks the entries, since runInvokes may be looping over them; it erases them at its end.
  for (auto& i : invokes_)
    if (i.targetId == target && (method.empty() || i.method == method)) i.cancelled = true;
}

bool Scheduler::isInvoking(const Behaviour* target, std::string_view method) const {
  for (auto& i : invokes_)
    if (!i.cancelled && i.targetId == target && i.target.get() && i.method == method) return true;
  return false;
}

void Scheduler::runInvokes(double scaledNow) {
  // Calls made now may schedule more; those wait for a later frame.
  size_t n = invokes_.size();
  for (size_t k = 0; k < n; ++k) {
    if (invokes_[k].cancelled || scaledNow + 1e-6 < invokes_[k].due) continue;
    // Marked before the call, so each entry fires once and isInvoking no longer reports it from
    // inside the method.
    invokes_[k].cancelled = true;
    Behaviour* b = invokes_[k].target.get();
    // Copied because the call may schedule more and reallocate invokes_.
    std::string method = invokes_[k].method;
    if (!b) continue;
    callHook(*b, "delayed call", [&] {
      std::string error;
      if (!invokeMethod(*b, method, Value{}, &error))
        Log::error("Delayed call of " + method + " failed: " + error);
    });
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [](const Invoke& i) { return i.cancelled || !i.target.get(); }),
                 invokes_.end());
}

}  // namespace engine
