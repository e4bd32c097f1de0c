#pragma once
// The scene loader's reading of its files: the text, the JSON with line and
// column on errors, and the value shapes fields take (vectors, colours,
// arguments). Used only inside engine/data.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace engine::loader {

using json = nlohmann::json;

// The whole file, under the load limits; `error` names the path and why not.
bool readFile(const std::string& path, std::string& out, std::string& error);
// Parses with comments allowed; the error says "not valid JSON at line L, column C".
bool parseJson(std::string_view text, const std::string& label, json& out, std::string& error);
// "a number", "a list", ... for error messages.
std::string kindOf(const json& v);

// [x, y, ...] or {"x": .., "y": ..}, exactly n numbers.
bool readNumbers(const json& v, float* out, size_t n);
bool readVec3(const json& v, Vec3& out);
// [r, g, b], [r, g, b, a], "#rrggbb" or "#rrggbbaa".
bool readColor(const json& v, Color& out);
// An action's argument: null, a boolean, a 32-bit integer, a number or a string.
bool readValue(const json& v, Value& out);

}  // namespace engine::loader
