/*
 * Formats minutes and seconds as text; clock drops fractions of a second and pads both parts
 * through twoDigits.
 */
#include "game/garage/BestTime.h"

#include <charconv>
#include <cmath>

namespace besttime {

std::string twoDigits(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc{} ? end : buf);
  // Negative zero would otherwise come out as "0-0".
  if (text == "-0") text = "0";
  return value < 10.0f ? "0" + text : text;
}

std::string clock(float minutes, float seconds) {
  return twoDigits(minutes) + ":" + twoDigits(std::floor(seconds));
}

}  // namespace besttime
