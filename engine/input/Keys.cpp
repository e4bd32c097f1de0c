/*
 * Builds one table of key names in which a name's position is its KeyCode, and translates both
 * ways between names and codes. The table and the hash map over it are created on first use and
 * then only read; the map is filled from the table, so codes in the two agree. A name given to
 * keyCode is found as it is, or after lowercasing if it holds capitals, while keyName indexes the
 * table directly.
 */
#include "engine/input/Keys.h"

#include <array>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Canonical names match SDL's key names lowercased, so the windowed source
// maps SDL keys by name with no second table to keep in step.
const std::vector<std::string>& names() {
  // The order here sets the codes: letters take 0 to 25, digits 26 to 35, f1 to f15 36 to 50,
  // keypad digits 51 to 60, and "space" is 61. An entry put in the middle shifts the code of every
  // later one.
  static const std::vector<std::string> table = [] {
    std::vector<std::string> n;
    for (char c = 'a'; c <= 'z'; ++c) n.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
    for (int i = 1; i <= 15; ++i) n.push_back("f" + std::to_string(i));
    for (int i = 0; i <= 9; ++i) n.push_back("keypad " + std::to_string(i));
    for (const char* s : {"space",
                          "return",
                          "escape",
                          "backspace",
                          "tab",
                          "left shift",
                          "right shift",
                          "left ctrl",
                          "right ctrl",
                          "left alt",
                          "right alt",
                          "left gui",
                          "right gui",
                          "up",
                          "down",
                          "left",
                          "right",
                          "insert",
                          "delete",
                          "home",
                          "end",
                          "page up",
                          "page down",
                          "capslock",
                          "numlock",
                          "scrolllock",
                          "printscreen",
                          "pause",
                          "menu",
                          "-",
                          "=",
                          "[",
                          "]",
                          "\\",
                          ";",
                          "'",
                          ",",
                          ".",
                          "/",
                          "`",
                          "keypad enter",
                          "keypad +",
                          "keypad -",
                          "keypad *",
                          "keypad /",
                          "keypad .",
                          "keypad ="})
      n.emplace_back(s);
    return n;
  }();
  return table;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters because std::tolower is undefined for negative values, which
  // a plain char above 127 can have.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Lookup {
  struct Hash {
    using is_transparent = void;
    // Hashes a string_view the same as a std::string with equal text, so find can take a view
    // without building a string.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, KeyCode, Hash, std::equal_to<>> byName;
  Lookup() {
    const auto& n = names();
    for (size_t i = 0; i < n.size(); ++i) byName.emplace(n[i], static_cast<KeyCode>(i));
    // Other spellings people (and SDL) use for the same keys.
    const std::pair<const char*, const char*> aliases[] = {
        {"enter", "return"},           {"esc", "escape"},
        {"leftshift", "left shift"},   {"rightshift", "right shift"},
        {"left control", "left ctrl"}, {"right control", "right ctrl"},
        {"[0]", "keypad 0"},           {"[1]", "keypad 1"},
        {"[2]", "keypad 2"},           {"[3]", "keypad 3"},
        {"[4]", "keypad 4"},           {"[5]", "keypad 5"},
        {"[6]", "keypad 6"},           {"[7]", "keypad 7"},
        {"[8]", "keypad 8"},           {"[9]", "keypad 9"},
        {"left windows", "left gui"},  {"right windows", "right gui"},
        {"application", "menu"},       {"pageup", "page up"},
        {"pagedown", "page down"}};
    // An alias shares its target's code, so "esc" and "escape" are one key. A target that is not
    // in the table makes at() throw during the first lookup, and emplace leaves an existing name
    // untouched.
    for (auto [alias, target] : aliases) byName.emplace(alias, byName.at(target));
  }
};

const Lookup& lookup() {
  static const Lookup l;
  return l;
}

// Only A to Z count as capitals; an empty name passes too, then finds nothing and yields kNoKey.
bool isLowerAscii(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return false;
  return true;
}

}  // namespace

int keyCount() {
  return static_cast<int>(names().size());
}

KeyCode keyCode(std::string_view name) {
  const auto& map = lookup().byName;
  // Fast path without a copy for names already in lower case.
  if (isLowerAscii(name)) {
    auto it = map.find(name);
    return it == map.end() ? kNoKey : it->second;
  }
  // "Left Shift" arrives here, becomes "left shift" and is then found.
  auto it = map.find(lower(name));
  return it == map.end() ? kNoKey : it->second;
}

// The view points into the static table, so it stays valid after the call. Aliases do not survive
// a round trip: the code of "enter" gives back "return".
std::string_view keyName(KeyCode code) {
  const auto& n = names();
  if (code < 0 || code >= static_cast<KeyCode>(n.size())) return {};
  return n[static_cast<size_t>(code)];
}

}  // namespace engine
