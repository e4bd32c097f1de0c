#pragma once
// Timed sequences: C++20 coroutines that wait between steps.
//
//   engine::Sequence Foo::blink() {
//     co_await engine::waitSeconds(1.0f);      // scaled time
//     co_await engine::waitRealSeconds(0.5f);  // real time, runs while paused
//     co_await engine::nextFrame();
//     co_await engine::until([this] { return ready; });
//     co_await otherSequence();                // runs a nested sequence to its end
//   }
//   handle = startSequence(blink());
//
// A sequence belongs to the behaviour that started it and is destroyed with
// it (or when its object is deactivated, or by stopSequence).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace engine {

class Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    std::coroutine_handle<> continuation;  // the sequence awaiting this one
    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept;
  };

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a sequence runs it as a nested step of the awaiting one.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    handle_.promise().continuation = parent;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Identifies a running sequence; 0 is none.
using SequenceHandle = uint64_t;

// What a suspended sequence waits for. Filled by the awaiters below and read
// by the scheduler.
struct Wait {
  enum class Kind { None, NextFrame, EndOfFrame, PhysicsStep, ScaledTime, RealTime, Until };
  Kind kind = Kind::None;
  double until = 0.0;  // target time for ScaledTime / RealTime
  std::function<bool()> predicate;
};

namespace detail {
// Parks the running sequence: `resume` continues when `wait` is satisfied.
void parkCurrentSequence(std::coroutine_handle<> resume, Wait wait);
double scaledNow();
double realNow();
}  // namespace detail

struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { detail::parkCurrentSequence(h, std::move(wait)); }
  void await_resume() const noexcept {}
};

// A reusable wait of N seconds of scaled time: each co_await waits afresh.
struct WaitSeconds {
  float seconds = 0.0f;
  WaitAwaiter operator co_await() const {
    return {Wait{Wait::Kind::ScaledTime, detail::scaledNow() + seconds, {}}};
  }
};
// The same in real time: it runs on while the time scale is 0.
struct WaitRealSeconds {
  float seconds = 0.0f;
  WaitAwaiter operator co_await() const {
    return {Wait{Wait::Kind::RealTime, detail::realNow() + seconds, {}}};
  }
};

inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitRealSeconds waitRealSeconds(float s) { return {s}; }
inline WaitAwaiter nextFrame() { return {Wait{Wait::Kind::NextFrame, 0.0, {}}}; }
inline WaitAwaiter endOfFrame() { return {Wait{Wait::Kind::EndOfFrame, 0.0, {}}}; }
inline WaitAwaiter nextPhysicsStep() { return {Wait{Wait::Kind::PhysicsStep, 0.0, {}}}; }
// Checked once a frame, with the frame-tick sequences.
inline WaitAwaiter until(std::function<bool()> predicate) {
  return {Wait{Wait::Kind::Until, 0.0, std::move(predicate)}};
}

}  // namespace engine
