#pragma once
// The one source of every clock the code reads: real time for frame timing
// and real-time waits, and the local date-time.
#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds since an arbitrary start.
  virtual double realSeconds() = 0;
  // Wall-clock time.
  virtual std::chrono::system_clock::time_point now() = 0;
  // Offset of local time from UTC, in seconds.
  virtual int64_t utcOffsetSeconds();
  // Called by the runtime at the start of every frame; a manual clock moves on here.
  virtual void beginFrame() {}
};

class SystemClock final : public Clock {
 public:
  double realSeconds() override;
  std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
};

// Advances by a fixed step each frame (headless runs, tests), or only when told.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double stepPerFrame = 0.0,
                       std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{
                           std::chrono::seconds{1767225600}})  // 2026-01-01T00:00:00Z
      : step_(stepPerFrame), start_(start) {}
  double realSeconds() override { return seconds_; }
  std::chrono::system_clock::time_point now() override {
    return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(seconds_));
  }
  int64_t utcOffsetSeconds() override { return utcOffset_; }
  void beginFrame() override { seconds_ += step_; }
  void advance(double seconds) { seconds_ += seconds; }
  void setStep(double step) { step_ = step; }
  void setNow(std::chrono::system_clock::time_point t) {
    start_ = t - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                     std::chrono::duration<double>(seconds_));
  }
  void setUtcOffset(int64_t seconds) { utcOffset_ = seconds; }

 private:
  double step_;
  double seconds_ = 0.0;
  std::chrono::system_clock::time_point start_;
  int64_t utcOffset_ = 0;
};

}  // namespace engine
