#pragma once
// GL program helpers shared by the 3D renderer and the UI pass.
#include <cstdint>
#include <string>

namespace engine::gl {

// Compiles and links; logs and returns 0 on failure.
uint32_t buildProgram(const std::string& vertex, const std::string& fragment,
                      const std::string& label);

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kWaterWaves;
extern const char* const kFogCurve;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kUiSolidFragment;

}  // namespace engine::gl
