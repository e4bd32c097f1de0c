/*
 * Reads the platform's local time offset, and a monotonic timer counted from its first use.
 */
#include "engine/core/Clock.h"

#include <ctime>

namespace engine {

int64_t Clock::utcOffsetSeconds() {
  std::time_t t = std::chrono::system_clock::to_time_t(now());
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

double SystemClock::realSeconds() {
  using namespace std::chrono;
  // Set once, on the first call, so readings start near zero.
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

}  // namespace engine
