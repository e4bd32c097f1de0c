#pragma once
// Key names as game code writes them ("w", "space", "left shift", "escape",
// "return", "up", "f1", "keypad 0") and their compact codes.
#include <string_view>

namespace engine {

// Index into the key table; kNoKey when a name is not known.
using KeyCode = int;
constexpr KeyCode kNoKey = -1;

// Number of known keys; codes are 0 .. keyCount() - 1.
int keyCount();
// Code of a key name (case-insensitive), or kNoKey.
KeyCode keyCode(std::string_view name);
// Canonical name of a code ("" for kNoKey or out of range).
std::string_view keyName(KeyCode code);

}  // namespace engine
