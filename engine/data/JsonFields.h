#pragma once
// Reading optional members of a JSON data file (sounds, animators): an absent
// member gives the fallback, one of the wrong type throws JsonFieldError
// naming where it sits ("controller.layers[0].speed: expected a number").
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

struct JsonFieldError {
  std::string message;
};

template <class T>
T jsonNumber(const nlohmann::json& j, const char* key, T fallback, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number()) throw JsonFieldError{where + "." + key + ": expected a number"};
  return it->get<T>();
}

inline bool jsonBool(const nlohmann::json& j, const char* key, bool fallback, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_boolean()) throw JsonFieldError{where + "." + key + ": expected true or false"};
  return it->get<bool>();
}

}  // namespace engine
