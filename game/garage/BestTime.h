#pragma once
// How the parking mode writes minutes and seconds: a number in its shortest
// decimal form (2, not 2.0) with a "0" in front when it is below 10.
#include <string>

namespace besttime {

std::string twoDigits(float value);
// minutes text + ":" + whole seconds text (04:07 for 4 min 7.8 s).
std::string clock(float minutes, float seconds);

}  // namespace besttime
