/*
 * Forwards each static call to the PreferenceStore service of the current runtime and keeps no
 * state of its own. Reads, writes and groups therefore follow the store's rules: a write is
 * visible to the next read at once and reaches the file at a later commit.
 */
#pragma once
// Game code's access to the current runtime's preference store.
//   engine::Prefs::setInt("Coins", coins);
//   int level = engine::Prefs::getInt("CarLevelNum", 1);
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/PreferenceStore.h"

namespace engine {

class Prefs {
 public:
  // Looked up on each call and not cached, so a change of the current runtime takes effect with
  // the next call. A runtime must be current.
  static PreferenceStore& store() { return Runtime::current().service<PreferenceStore>(); }

  static int32_t getInt(std::string_view key, int32_t def = 0) { return store().getInt(key, def); }
  static float getFloat(std::string_view key, float def = 0.0f) {
    return store().getFloat(key, def);
  }
  static std::string getString(std::string_view key, std::string_view def = {}) {
    return store().getString(key, def);
  }
  static void setInt(std::string_view key, int32_t value) { store().setInt(key, value); }
  static void setFloat(std::string_view key, float value) { store().setFloat(key, value); }
  static void setString(std::string_view key, std::string_view value) {
    store().setString(key, value);
  }
  static bool hasKey(std::string_view key) { return store().hasKey(key); }
  static void deleteKey(std::string_view key) { store().deleteKey(key); }
  static void deleteAll() { store().deleteAll(); }
  static bool save() { return store().save(); }
  static void beginGroup(std::string_view name) { store().beginGroup(name); }
  static void endGroup(std::string_view name) { store().endGroup(name); }
};

}  // namespace engine
