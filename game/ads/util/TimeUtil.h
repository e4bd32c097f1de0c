#pragma once
// Local date-time helpers. A DateTime counts 100-nanosecond ticks of local
// time since the start of year 1; the default value is that zero date-time.
#include <chrono>
#include <cstdint>
#include <string>

namespace zor {

struct DateTime {
  int64_t Ticks = 0;

  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  // Ticks from year 1 to 1970-01-01.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  // The engine clock's local date-time.
  static DateTime Now();
  static DateTime FromSystemTime(std::chrono::system_clock::time_point t, int64_t utcOffsetSeconds);

  constexpr bool operator==(const DateTime&) const = default;
  constexpr auto operator<=>(const DateTime&) const = default;
};

class TimeUtil {
 public:
  // The local date-time as whole milliseconds since the start of year 1.
  static int64_t NowMilliseconds();
  // The local time as "hh:mm:ss.FFF".
  static std::string NowText();
  // Seconds from `date` to now (local clock).
  static double SecondsFrom(DateTime date);
  // Formats a local date-time as "hh:mm:ss.FFF": 12-hour hours, and up to
  // three fraction digits with trailing zeros (and a bare point) dropped.
  static std::string Format(DateTime t);
};

}  // namespace zor
