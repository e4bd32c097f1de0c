#pragma once
// Pictures the parking content needs, drawn in code and written as TGA
// files (read by the engine's image decoder): the painted bay frame, the
// gear indicator letters, the loading screen's pictures and those of the
// level list.
#include "app/citygen/SceneJson.h"

namespace parkgen {

void emitPictures(citygen::Files& files);

inline constexpr const char* kBayTexture = "textures/parking_bay.tga";
inline constexpr const char* kGearDrive = "textures/gear_d.tga";
inline constexpr const char* kGearReverse = "textures/gear_r.tga";
inline constexpr const char* kLoadingPicture = "textures/loading_parking.tga";
inline constexpr const char* kLevelPicture = "textures/level_taxi.tga";
inline constexpr const char* kHarbourPicture = "textures/level_harbour.tga";

}  // namespace parkgen
