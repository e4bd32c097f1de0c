/*
 * Converts the one stored argument to the type a parameter asks for. Each conversion tries the
 * alternatives that fit, writes `out` on success and otherwise returns false with `out` untouched.
 * An empty value converts to false, 0, 0.0 or an empty string, while toObject() gives null for
 * whatever holds no object pointer.
 */
#include "engine/core/Value.h"

#include <cmath>

namespace engine {

bool Value::toBool(bool& out) const {
  if (auto* b = std::get_if<bool>(&v_)) return out = *b, true;
  if (auto* i = std::get_if<int32_t>(&v_)) return out = *i != 0, true;
  if (isNone()) return out = false, true;
  return false;
}

bool Value::toInt(int32_t& out) const {
  if (auto* i = std::get_if<int32_t>(&v_)) return out = *i, true;
  if (auto* f = std::get_if<float>(&v_)) {
    // Only whole numbers convert: 3.0 gives 3, but 2.5, NaN and infinity are refused. The bound
    // sits below 2147483647, which keeps the cast from overflowing.
    if (std::isfinite(*f) && *f == std::trunc(*f) && std::fabs(*f) < 2.1e9f) {
      out = static_cast<int32_t>(*f);
      return true;
    }
    return false;
  }
  if (auto* b = std::get_if<bool>(&v_)) return out = *b ? 1 : 0, true;
  if (isNone()) return out = 0, true;
  return false;
}

bool Value::toFloat(float& out) const {
  if (auto* f = std::get_if<float>(&v_)) return out = *f, true;
  if (auto* i = std::get_if<int32_t>(&v_)) return out = static_cast<float>(*i), true;
  if (isNone()) return out = 0.0f, true;
  return false;
}

bool Value::toString(std::string& out) const {
  if (auto* s = std::get_if<std::string>(&v_)) return out = *s, true;
  if (isNone()) return out.clear(), true;
  return false;
}

Object* Value::toObject() const {
  if (auto* o = std::get_if<Object*>(&v_)) return *o;
  return nullptr;
}

std::string Value::describe() const {
  // The numbers are positions in Storage, so reordering its alternatives means renumbering these
  // cases.
  switch (v_.index()) {
    case 0: return "no argument";
    case 1: return std::get<bool>(v_) ? "true" : "false";
    case 2: return "int " + std::to_string(std::get<int32_t>(v_));
    case 3: return "float " + std::to_string(std::get<float>(v_));
    case 4: return "string \"" + std::get<std::string>(v_) + "\"";
    default: return "an object";
  }
}

}  // namespace engine
