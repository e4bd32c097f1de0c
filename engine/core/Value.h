#pragma once
// The one argument of a method called by name (messages, delayed calls,
// action lists bound in scene files).
#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/Object.h"

namespace engine {

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, int32_t, float, std::string, Object*>;

  Value() = default;
  Value(bool v) : v_(v) {}
  Value(int32_t v) : v_(v) {}
  Value(float v) : v_(v) {}
  Value(double v) : v_(static_cast<float>(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(Object* v) : v_(v) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
  const Storage& storage() const { return v_; }

  // Conversions used when a method's parameter type differs from the value's
  // (an int given to a float parameter, 0/1 to a bool). False when impossible.
  bool toBool(bool& out) const;
  bool toInt(int32_t& out) const;
  bool toFloat(float& out) const;
  bool toString(std::string& out) const;
  Object* toObject() const;

  std::string describe() const;

 private:
  Storage v_;
};

}  // namespace engine
