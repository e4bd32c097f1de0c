/*
 * Converts the engine clock to local ticks and formats the time of day from them. TimeUtil reads
 * the current time through DateTime::Now, so the UTC offset is applied in one place.
 */
#include "game/ads/util/TimeUtil.h"

#include <cstdio>

#include "engine/core/Time.h"

namespace zor {

DateTime DateTime::FromSystemTime(std::chrono::system_clock::time_point t,
                                  int64_t utcOffsetSeconds) {
  using namespace std::chrono;
  int64_t sinceEpoch =
      duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(t.time_since_epoch())
          .count();
  return DateTime{kUnixEpochTicks + sinceEpoch + utcOffsetSeconds * kTicksPerSecond};
}

DateTime DateTime::Now() {
  return FromSystemTime(engine::Time::now(), engine::Time::utcOffsetSeconds());
}

int64_t TimeUtil::NowMilliseconds() {
  return DateTime::Now().Ticks / DateTime::kTicksPerMillisecond;
}

std::string TimeUtil::NowText() {
  return Format(DateTime::Now());
}

double TimeUtil::SecondsFrom(DateTime date) {
  // Subtracts as integers first, because present-day tick counts are too large for a double to
  // hold exactly.
  return static_cast<double>(DateTime::Now().Ticks - date.Ticks) /
         static_cast<double>(DateTime::kTicksPerSecond);
}

std::string TimeUtil::Format(DateTime t) {
  constexpr int64_t kTicksPerDay = 86'400 * DateTime::kTicksPerSecond;
  int64_t ofDay = t.Ticks % kTicksPerDay;
  // The remainder keeps the sign of the ticks, so a negative one is moved up into the day.
  if (ofDay < 0) ofDay += kTicksPerDay;
  int64_t seconds = ofDay / DateTime::kTicksPerSecond;
  int hour = static_cast<int>(seconds / 3600);
  int minute = static_cast<int>(seconds / 60 % 60);
  int second = static_cast<int>(seconds % 60);
  int millis = static_cast<int>(ofDay % DateTime::kTicksPerSecond / DateTime::kTicksPerMillisecond);
  // Hours 0 and 12 both show as 12, and 13 shows as 01.
  int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour12, minute, second);
  std::string out = buf;
  if (millis != 0) {
    char frac[8];
    // The leading zeros carry the value: 50 ms becomes "050" and then ".05", not ".5".
    std::snprintf(frac, sizeof frac, "%03d", millis);
    std::string digits = frac;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  return out;
}

}  // namespace zor
