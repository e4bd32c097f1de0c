#pragma once
// The preference store: 32-bit ints, 32-bit floats and strings under string
// keys, kept between runs.
//
// The in-memory map is the truth: a write is visible to the next read at
// once. Writes are queued and committed to SQLite in one transaction per
// frame (System::endFrame), or at once by save(). A process killed at any
// moment loses at most the writes not yet committed and never the store.
//
// The file is <dataDir>/prefs.sqlite3, dataDir being the runtime's
// options().dataDir when set (":memory:" keeps the store in memory only),
// else $CURBSIDE_DATA_DIR (same forms), else $XDG_DATA_HOME/curbside, else
// ~/.local/share/curbside. A file that is not a store (or fails its
// integrity check) is moved aside as prefs.sqlite3.corrupt-<timestamp> and a
// fresh store is used. A store that can be read but not written (read-only
// file or folder, full disk) is played from; its changes stay in memory and
// are tried again every frame, and the log says what was not saved. Frame
// commits never wait for another process's lock: they try again next frame.
// Writes that must land together though made in different frames (a
// delivery's count and its reward) are held in a write group.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SystemOrder.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefType { Int, Float, String };

struct PrefEntry {
  std::string key;
  PrefType type = PrefType::Int;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;

  // "int", "float" or "string".
  const char* typeName() const;
  // The value as text: 5, 1.5 (shortest form that reads back exactly), or the string.
  std::string valueText() const;
  // "key type value", as --dump-prefs prints it.
  std::string line() const;
};

class PreferenceStore final : public System {
 public:
  struct InMemory {};

  // The store of the current runtime's data directory (see above).
  PreferenceStore();
  // A store in this file (its folder is created when missing).
  explicit PreferenceStore(const std::string& file);
  // A store without a file; nothing survives the process.
  explicit PreferenceStore(InMemory);
  ~PreferenceStore() override;
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Commits after everything else at the end of the frame.
  int order() const override { return system_order::kPreferences; }
  void endFrame() override;

  // A missing key, or one written with another type, gives `def`; the
  // latter is reported (once per key).
  int32_t getInt(std::string_view key, int32_t def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = {}) const;
  void setInt(std::string_view key, int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();
  // Commits the pending writes now. False (and logged) when the file could
  // not be written; the writes stay pending and are tried again next frame.
  // While a write group is open nothing is committed (true): the writes land
  // when the group closes.
  bool save();

  // A write group holds every commit while it is open, so what is written
  // from its opening to its closing, by whichever behaviours and over however
  // many frames, lands in one transaction at the first frame end after the
  // last group closes: a process killed in between keeps all of it or none.
  // Opening an open group or closing a closed one does nothing. A group still
  // open after kGroupFrameLimit frame ends is closed with a warning, so a
  // writer that never closes it cannot hold the store back for good.
  static constexpr int kGroupFrameLimit = 10;
  void beginGroup(std::string_view name);
  void endGroup(std::string_view name);
  bool groupOpen() const { return !groups_.empty(); }

  // Every key, sorted.
  std::vector<PrefEntry> entries() const;
  size_t size() const { return values_.size(); }
  bool hasPendingWrites() const { return clearAll_ || !pending_.empty(); }
  bool persistent() const { return db_ != nullptr; }
  // The file could be read but not written: changes are not saved.
  bool readOnly() const { return readOnly_; }
  // The store file; empty in memory.
  const std::string& file() const { return file_; }

  // Where the default store lives for these options (without creating it).
  static std::string defaultDataDir(const RuntimeOptions& options);

 private:
  using Stored = std::variant<int32_t, float, std::string>;

  enum class OpenMode { ReadWrite, ReadOnly, Immutable };
  void open(const std::string& file);
  bool openDatabase(const std::string& file, OpenMode mode, std::string& problem);
  bool loadAll(std::string& problem);
  void closeDatabase();
  void moveAside(const std::string& file, const std::string& problem);
  bool commit(int lockWaitMs = 0);
  void reportType(std::string_view key, const Stored& stored, const char* asked) const;
  void put(std::string_view key, Stored value);
  void queue(std::string_view key, const Stored* value);

  std::map<std::string, Stored, std::less<>> values_;
  // Key -> value to write, or none to delete; applied after clearAll_.
  std::map<std::string, std::optional<Stored>, std::less<>> pending_;
  bool clearAll_ = false;
  bool failing_ = false;
  bool readOnly_ = false;
  mutable std::vector<std::string> typeReported_;
  struct Group {
    std::string name;
    int frameEnds = 0;  // frame ends it has held
  };
  std::vector<Group> groups_;

  std::string file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace engine
