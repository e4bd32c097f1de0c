/*
 * Turns file text into JSON, and JSON values into numbers, vectors, colours and call arguments for
 * the builder. readFile() and parseJson() explain a failure in a message that begins with the path
 * or label. The value readers only return false and leave the wording to the caller, who knows
 * which field is meant.
 */
#include "engine/data/JsonRead.h"

#include <limits>

#include "engine/core/Content.h"

namespace engine::loader {

namespace {

// Line and column (from 1) of a byte offset into `text`.
std::string whereInText(std::string_view text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool readFile(const std::string& path, std::string& out, std::string& error) {
  std::string why;
  if (readWholeFile(path, out, &why)) return true;
  error = path + ": " + why;
  return false;
}

bool parseJson(std::string_view text, const std::string& label, json& out, std::string& error) {
  try {
    // The null is the parser callback, not used here. parse_error derives from json::exception, so
    // its handler has to come first or the position would be lost.
    out = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                      /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    // The error's byte is one past where reading stopped.
    error = label + ": not valid JSON at " + whereInText(text, e.byte > 0 ? e.byte - 1 : 0);
    return false;
  } catch (const json::exception& e) {
    // A number too large to hold (1e999): the parser says which, not where.
    std::string_view what = e.what();
    // Cuts the library's "[json.exception...] " prefix, leaving only the readable part of the
    // message.
    if (size_t end = what.find("] "); what.starts_with("[json.exception") && end != what.npos)
      what.remove_prefix(end + 2);
    error = label + ": not valid JSON: " + std::string(what);
    return false;
  }
  return true;
}

std::string kindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

// A list must have exactly `n` entries; an object is read by member name. `n` can be 4 at most,
// the number of names. On failure `out` may be partly written, so callers pass a temporary array.
bool readNumbers(const json& v, float* out, size_t n) {
  if (v.is_array()) {
    if (v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!v[i].is_number()) return false;
      out[i] = v[i].get<float>();
    }
    return true;
  }
  if (v.is_object()) {
    static const char* names[] = {"x", "y", "z", "w"};
    for (size_t i = 0; i < n; ++i) {
      auto it = v.find(names[i]);
      if (it == v.end() || !it->is_number()) return false;
      out[i] = it->get<float>();
    }
    return true;
  }
  return false;
}

bool readVec3(const json& v, Vec3& out) {
  float f[3];
  if (!readNumbers(v, f, 3)) return false;
  out = {f[0], f[1], f[2]};
  return true;
}

bool readColor(const json& v, Color& out) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    // Seven characters are "#rrggbb", nine add two digits of alpha.
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned value = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      char c = s[i];
      int d = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) return false;
      value = value * 16 + static_cast<unsigned>(d);
    }
    // Adds full alpha so both lengths unpack alike: "#ff8000" becomes 0xff8000ff, giving red 1,
    // green 128/255, blue 0 and alpha 1.
    if (s.size() == 7) value = (value << 8) | 0xff;
    out = {((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f,
           ((value >> 8) & 0xff) / 255.0f, (value & 0xff) / 255.0f};
    return true;
  }
  float f[4] = {1, 1, 1, 1};
  // Numbers in a list are used as they are, without dividing by 255. Three of them get alpha 1.
  if (v.is_array() && v.size() == 3 && readNumbers(v, f, 3)) {
    out = {f[0], f[1], f[2], 1.0f};
    return true;
  }
  if (readNumbers(v, f, 4)) {
    out = {f[0], f[1], f[2], f[3]};
    return true;
  }
  return false;
}

bool readValue(const json& v, Value& out) {
  if (v.is_null()) return out = Value(), true;
  if (v.is_boolean()) return out = Value(v.get<bool>()), true;
  if (v.is_number_integer() || v.is_number_unsigned()) {
    auto i = v.get<int64_t>();
    // A whole number beyond 32 bits is refused, not turned into a float.
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
      return false;
    return out = Value(static_cast<int32_t>(i)), true;
  }
  if (v.is_number_float()) return out = Value(v.get<float>()), true;
  if (v.is_string()) return out = Value(v.get<std::string>()), true;
  return false;
}

}  // namespace engine::loader
