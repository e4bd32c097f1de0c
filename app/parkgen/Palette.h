#pragma once
// The colours the parking menus and the level's panels share.
#include "engine/core/Math.h"

namespace parkgen {

inline constexpr engine::Color kGold{1.0f, 0.84f, 0.2f, 1};
inline constexpr engine::Color kGreen{0.15f, 0.6f, 0.25f, 1};
inline constexpr engine::Color kBlue{0.15f, 0.45f, 0.8f, 1};

}  // namespace parkgen
