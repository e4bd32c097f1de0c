/*
 * Keeps typed preferences in a map that answers the reads, and carries changes to SQLite through a
 * second map of pending writes. Opening tries the file read-write, then read-only, then immutable,
 * and falls back to a fresh file or to memory alone; a successful open fills values_ from the
 * table. Setters and deletes change values_ and queue the same change, and commit() replays the
 * queue in one transaction, emptying it only on success. Open groups hold back endFrame() and
 * save(), but not the commit in the destructor. A null db_ means memory only, while readOnly_
 * keeps the queue and refuses to write.
 */
#include "engine/prefs/PreferenceStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kInMemoryDir = ":memory:";

// Type codes in the file; kept stable because stores outlive builds.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

std::string homeDir() {
  // An empty HOME counts as unset; the working directory is the last resort.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

// Names of moved-aside files come from the wall clock: a run's injected
// clock may stand still and would make every name the same.
std::string timestamp() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  // The text takes 8 + 1 + 6 = 15 characters and a terminator, so it fits. It is in UTC, so a
  // change of time zone does not reorder the names.
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// The errors that mean "this file is not a store" (as opposed to one that
// cannot be written: read-only, in a read-only folder, on a full disk, or
// locked by another process). Only such a file is moved aside.
bool isBadFile(int code) {
  // Extended result codes carry the primary code in their low byte: 267 & 0xff = 11, which is
  // SQLITE_CORRUPT.
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // schema that does not fit
      return true;
    default:
      return false;
  }
}

// Frame commits never wait for another process's lock (the frame would
// stall); they try again next frame. Opening and the last save wait a little.
constexpr int kOpenWaitMs = 1000;
constexpr int kFinalSaveWaitMs = 2000;

// A path as the file part of an SQLite URI.
std::string uriPath(const std::string& file) {
  std::string out;
  for (char c : fs::absolute(file).string()) {
    // Left alone, these would start an escape, the query or the fragment and change the file name.
    // A '?' becomes %3F, three characters that fill buf exactly with the terminator.
    if (c == '%' || c == '?' || c == '#') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

// Resets the statement whether or not the step worked, so it can be bound and run again; its
// bindings stay until they are cleared.
bool stepDone(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

}  // namespace

// --- PrefEntry ---------------------------------------------------------------

const char* PrefEntry::typeName() const {
  switch (type) {
    case PrefType::Int:
      return "int";
    case PrefType::Float:
      return "float";
    case PrefType::String:
      return "string";
  }
  return "?";
}

std::string PrefEntry::valueText() const {
  switch (type) {
    case PrefType::Int:
      return std::to_string(intValue);
    case PrefType::Float: {
      char buf[64];
      // to_chars ignores the locale, so the decimal separator is a point everywhere: 0.1f gives
      // 0.1.
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, floatValue);
      return ec == std::errc() ? std::string(buf, end) : std::string("nan");
    }
    case PrefType::String:
      return stringValue;
  }
  return {};
}

std::string PrefEntry::line() const {
  return key + " " + typeName() + " " + valueText();
}

// --- PreferenceStore ---------------------------------------------------------

std::string PreferenceStore::defaultDataDir(const RuntimeOptions& options) {
  if (!options.dataDir.empty()) return options.dataDir;
  // Set for test processes, so they never share or touch the player's store.
  if (const char* env = std::getenv("CURBSIDE_DATA_DIR"); env && *env) return env;
  // Relative values are invalid for XDG variables and are ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return (fs::path(xdg) / "curbside").string();
  }
  return (fs::path(homeDir()) / ".local" / "share" / "curbside").string();
}

PreferenceStore::PreferenceStore() {
  std::string dir =
      defaultDataDir(Runtime::exists() ? Runtime::current().options() : RuntimeOptions{});
  // Without open() db_ stays null, which the other methods take as memory only.
  if (dir == kInMemoryDir) return;
  open((fs::path(dir) / kFileName).string());
}

PreferenceStore::PreferenceStore(const std::string& file) {
  open(file);
}

PreferenceStore::PreferenceStore(InMemory) {}

PreferenceStore::~PreferenceStore() {
  // At exit an open group's writes are kept rather than lost with the rest.
  for (const Group& g : groups_)
    Log::warning("Preference store: write group '" + g.name +
                 "' still open at exit; saving it as it is");
  groups_.clear();
  // There is no next frame to retry in, so this waits up to two seconds for another process's
  // lock.
  commit(kFinalSaveWaitMs);
  // Without a database commit() has emptied the queue, so what is left was refused by a read-only
  // store or a failed write. clearAll_ counts as one change however many keys it removed.
  if (db_ && hasPendingWrites())
    Log::error("Preference store: " + std::to_string(pending_.size() + (clearAll_ ? 1 : 0)) +
               " change(s) could not be saved to " + file_ +
               (readOnly_ ? " (it cannot be written)" : ""));
  else if (readOnly_)
    Log::warning("Preference store: " + file_ + " cannot be written; nothing changed this run");
  closeDatabase();
}

void PreferenceStore::open(const std::string& file) {
  std::error_code ec;
  fs::path parent = fs::path(file).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) {
    Log::warning("Preference store: cannot create folder " + parent.string() + " (" + ec.message() +
                 "); preferences are kept in memory only");
    return;
  }

  fs::file_status st = fs::status(file, ec);
  // Anything but a regular file is renamed first, so that the read-write attempt can create a new
  // file in its place.
  if (fs::exists(st) && !fs::is_regular_file(st))
    moveAside(file, fs::is_directory(st) ? "a folder, not a file" : "not a regular file");

  std::string problem;
  if (openDatabase(file, OpenMode::ReadWrite, problem)) return;
  // openDatabase() does not clean up after a failure: its handle and statements may still be
  // there, and loadAll() may have stopped with some rows already in values_.
  closeDatabase();
  values_.clear();
  // An empty problem says nothing against the contents, so the file must not be moved aside yet.
  if (problem.empty()) {
    // Readable but not writable (a read-only file or folder, a full disk, a
    // lock): play from what it holds; changes stay in memory.
    std::string readProblem;
    bool read = false;
    // A file that does not exist leaves readProblem empty, which leads to memory only below.
    if (fs::exists(file, ec)) {
      read = openDatabase(file, OpenMode::ReadOnly, readProblem);
      if (!read && readProblem.empty()) {
        // A read-only folder cannot hold the shared-memory file a plain
        // read needs; nothing else writes a file nobody can write to.
        closeDatabase();
        // An immutable open makes SQLite skip locking and change detection, so it comes last,
        // after the plain read failed for a reason other than the contents.
        read = openDatabase(file, OpenMode::Immutable, readProblem);
      }
    }
    if (read) {
      // db_ stays set here, so commit() keeps the queue and returns false instead of dropping it.
      readOnly_ = true;
      Log::warning("Preference store " + file +
                   " cannot be written; playing from what it holds, but changes will not be saved");
      return;
    }
    closeDatabase();
    values_.clear();
    if (readProblem.empty()) {
      Log::warning("Preference store " + file +
                   " is unavailable; preferences are kept in memory only");
      return;
    }
    // The read-only attempt found the contents bad, so the file is now treated like one the first
    // attempt rejected.
    problem = readProblem;
  }
  moveAside(file, problem);
  std::string again;
  // This is the last try: if the rename failed, the bad file may still be in place and fail again,
  // and the store stays in memory.
  if (openDatabase(file, OpenMode::ReadWrite, again)) return;
  closeDatabase();
  values_.clear();
  Log::error("Preference store: cannot create " + file + " (" + again +
             "); preferences are kept in memory only");
}

// `problem` is set when the file itself is bad; left empty for errors that
// say nothing about the file.
bool PreferenceStore::openDatabase(const std::string& file, OpenMode mode, std::string& problem) {
  problem.clear();
  const bool readOnly = mode != OpenMode::ReadWrite;
  int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                       : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // The read-write path is passed as it is; the other modes need a query part, hence a URI with an
  // escaped path.
  std::string name = !readOnly ? file
                     : "file:" + uriPath(file) +
                           (mode == OpenMode::Immutable ? "?immutable=1" : "?mode=ro");
  // SQLite usually hands back a handle even when opening fails. The message is read from it, and
  // the caller has to close it.
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  auto fail = [&](int code) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    if (isBadFile(code)) problem = message.empty() ? "unreadable" : message;
    return false;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kOpenWaitMs);
  // SQLite may fall back to a read-only handle and still return SQLITE_OK. Returning with problem
  // empty sends open() on to its read-only attempts.
  if (!readOnly && sqlite3_db_readonly(db_, "main") == 1) return false;  // not a bad file

  // In WAL mode with NORMAL, most commits do not sync the disk, which keeps a commit per frame
  // cheap; a power cut can lose the latest commits but does not corrupt the file.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;";
  if (!readOnly && (rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(rc);

  sqlite3_stmt* check = nullptr;
  if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr)) != SQLITE_OK) {
    return fail(rc);
  }
  // A sound file gives the single row "ok"; otherwise the rows describe problems, and the first is
  // enough to reject it. The text is copied because finalizing frees it.
  rc = sqlite3_step(check);
  std::string verdict;
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check, 0);
    verdict = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return fail(rc);
  if (verdict != "ok") {
    // SQLite's message can span lines; this keeps it on one line in the log.
    for (char& c : verdict)
      if (c == '\n' || c == '\r') c = ' ';
    problem = "integrity check failed: " + verdict;
    return false;
  }

  if (readOnly) {
    if (!loadAll(problem)) return false;
    file_ = file;
    return true;
  }
  // The value column has no declared type, so SQLite stores what is bound without converting it:
  // the string "5" stays text. An existing table is left alone; if it lacks these columns,
  // preparing the statements below fails with SQLITE_ERROR, which isBadFile() counts as a bad
  // file.
  const char* schema =
      "CREATE TABLE IF NOT EXISTS prefs("
      "  key TEXT PRIMARY KEY NOT NULL,"
      "  type INTEGER NOT NULL,"
      "  value"
      ") WITHOUT ROWID;";
  if ((rc = sqlite3_exec(db_, schema, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);

  // Prepared once, so that a commit only binds and steps. BEGIN IMMEDIATE asks for the write lock
  // up front, so another writer is noticed before any row is changed.
  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } statements[] = {
      {&upsert_,
       "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
      {&eraseAll_, "DELETE FROM prefs"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (auto& s : statements) {
    if ((rc = sqlite3_prepare_v2(db_, s.sql, -1, s.stmt, nullptr)) != SQLITE_OK) return fail(rc);
  }
  if (!loadAll(problem)) return false;
  // From here on a lock fails at once unless commit() sets a wait of its own.
  sqlite3_busy_timeout(db_, 0);
  file_ = file;
  return true;
}

bool PreferenceStore::loadAll(std::string& problem) {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
  if (rc != SQLITE_OK) {
    if (isBadFile(rc)) problem = sqlite3_errmsg(db_);
    return false;
  }
  int skipped = 0;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    // The text is fetched before its length, so that the length is that of the UTF-8 text. Passing
    // it explicitly keeps zero bytes inside a key.
    auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    switch (sqlite3_column_int(select, 1)) {
      case kTypeInt:
        values_[key] = static_cast<int32_t>(sqlite3_column_int(select, 2));
        break;
      case kTypeFloat:
        // SQLite stores NaN as NULL.
        values_[key] = sqlite3_column_type(select, 2) == SQLITE_NULL
                           ? std::nanf("")
                           : static_cast<float>(sqlite3_column_double(select, 2));
        break;
      case kTypeString: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        values_[key] =
            std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select, 2)));
        break;
      }
      default:
        // The row stays in the file, since loading writes nothing; only values_ lacks it.
        ++skipped;
    }
  }
  // The message must be read before further calls on the connection can replace it.
  if (rc != SQLITE_DONE && isBadFile(rc)) problem = sqlite3_errmsg(db_);
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return false;
  if (skipped > 0) {
    Log::warning("Preference store: ignored " + std::to_string(skipped) +
                 " entries of an unknown type");
  }
  return true;
}

void PreferenceStore::closeDatabase() {
  // Statements go first, because sqlite3_close refuses to close a connection that still has one.
  // Finalizing null does nothing, so this also works after an open that failed halfway.
  for (sqlite3_stmt** s : {&upsert_, &erase_, &eraseAll_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  file_.clear();
}

void PreferenceStore::moveAside(const std::string& file, const std::string& problem) {
  std::string base = file + ".corrupt-" + timestamp();
  std::string target = base;
  std::error_code ec;
  // Renaming onto an existing file would replace it, so a second file within the same second gets
  // -1, then -2. symlink_status counts a dangling link as taken too.
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    Log::warning("Preference store " + file + " is unusable (" + problem +
                 ") and could not be moved aside (" + ec.message() + ")");
    return;
  }
  // A journal left beside a bad file belongs to it, not to the fresh store.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::error_code ignored;
    if (fs::exists(file + suffix, ignored)) fs::rename(file + suffix, target + suffix, ignored);
  }
  Log::warning("Preference store " + file + " is unusable (" + problem + "); moved it to " +
               target + " and started a fresh store");
}

// Holds one entry per key, so the last change wins: setting a key to 1, then to 2, then deleting
// it leaves a single delete. A null value means delete; any other is copied.
void PreferenceStore::queue(std::string_view key, const Stored* value) {
  auto it = pending_.find(key);
  if (it == pending_.end()) it = pending_.emplace(std::string(key), std::nullopt).first;
  if (value) {
    it->second = *value;
  } else {
    it->second.reset();
  }
}

void PreferenceStore::reportType(std::string_view key, const Stored& stored,
                                 const char* asked) const {
  if (std::find(typeReported_.begin(), typeReported_.end(), key) != typeReported_.end()) return;
  typeReported_.emplace_back(key);
  // Indexed by the variant's alternative, so the order must match Stored: int32_t is 0, float 1,
  // string 2.
  static const char* const kNames[] = {"an int", "a float", "a string"};
  Log::warning("Preference '" + std::string(key) + "' holds " + kNames[stored.index()] +
               ", read as " + asked + ": the default is used");
}

int32_t PreferenceStore::getInt(std::string_view key, int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // The type must match exactly, with no conversion: a key set to 5.0 by setFloat() gives def
  // here.
  const int32_t* v = std::get_if<int32_t>(&it->second);
  if (!v) reportType(key, it->second, "an int");
  return v ? *v : def;
}

float PreferenceStore::getFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  if (!v) reportType(key, it->second, "a float");
  return v ? *v : def;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const std::string* v = std::get_if<std::string>(&it->second);
  if (!v) reportType(key, it->second, "a string");
  return v ? *v : std::string(def);
}

// Replaces the type along with the value, so setInt() on a key that held a string makes it an int.
// The write is queued even when the value is unchanged.
void PreferenceStore::put(std::string_view key, Stored value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(value)).first;
  } else {
    it->second = std::move(value);
  }
  queue(key, &it->second);
}

void PreferenceStore::setInt(std::string_view key, int32_t value) {
  put(key, value);
}

void PreferenceStore::setFloat(std::string_view key, float value) {
  put(key, value);
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
  put(key, std::string(value));
}

bool PreferenceStore::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PreferenceStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  // A key that is not in the map queues nothing, so it causes no commit.
  if (it == values_.end()) return;
  values_.erase(it);
  queue(key, nullptr);
}

void PreferenceStore::deleteAll() {
  values_.clear();
  // Deleting every row makes the earlier changes pointless, while later ones are queued anew and
  // written after that delete: set A, deleteAll(), set B leaves only B.
  pending_.clear();
  clearAll_ = true;
}

bool PreferenceStore::save() {
  if (groupOpen()) return true;
  return commit(kFinalSaveWaitMs);
}

void PreferenceStore::endFrame() {
  for (auto it = groups_.begin(); it != groups_.end();) {
    // The count goes up before the test, so with a limit of 10 a group survives ten frame ends and
    // is dropped at the eleventh, which then commits unless another group is open.
    if (++it->frameEnds <= kGroupFrameLimit) {
      ++it;
      continue;
    }
    Log::warning("Preference store: write group '" + it->name + "' was not closed within " +
                 std::to_string(kGroupFrameLimit) + " frames; saving it as it is");
    it = groups_.erase(it);
  }
  if (!groupOpen()) commit();
}

void PreferenceStore::beginGroup(std::string_view name) {
  // Groups do not nest: a repeated name neither adds an entry nor restarts the frame count, and
  // one endGroup() closes it.
  for (const Group& g : groups_)
    if (g.name == name) return;
  groups_.push_back({std::string(name)});
}

void PreferenceStore::endGroup(std::string_view name) {
  // This only lifts the hold; the next endFrame() or save() does the writing.
  std::erase_if(groups_, [&](const Group& g) { return g.name == name; });
}

bool PreferenceStore::commit(int lockWaitMs) {
  if (!hasPendingWrites()) return true;
  // In memory values_ already holds everything, and without this the queue would only grow.
  if (!db_) {
    pending_.clear();
    clearAll_ = false;
    return true;
  }
  if (readOnly_) return false;  // kept in memory; said at open and at the end

  sqlite3_busy_timeout(db_, lockWaitMs);
  bool ok = stepDone(begin_);
  // This must come before the queued changes, or it would delete the rows they have just written.
  if (ok && clearAll_) ok = stepDone(eraseAll_);
  // The first failure ends the loop and, through ok, also skips COMMIT.
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    const std::string& key = it->first;
    if (!it->second) {
      // SQLITE_STATIC makes SQLite use the pointer without copying. The key lives in pending_,
      // which does not change until the statement has run, and clearing the bindings drops the
      // pointer.
      sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      ok = stepDone(erase_);
      sqlite3_clear_bindings(erase_);
      continue;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const Stored& v = *it->second;
    if (const int32_t* i = std::get_if<int32_t>(&v)) {
      sqlite3_bind_int(upsert_, 2, kTypeInt);
      sqlite3_bind_int(upsert_, 3, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
      sqlite3_bind_int(upsert_, 2, kTypeFloat);
      // Every finite float fits a double exactly, so the cast back in loadAll() gives the same
      // value.
      sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
    } else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_int(upsert_, 2, kTypeString);
      sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    ok = stepDone(upsert_);
    sqlite3_clear_bindings(upsert_);
  }
  if (ok) ok = stepDone(commit_);

  sqlite3_busy_timeout(db_, 0);
  if (!ok) {
    // Nothing of this frame is written, so writes made together stay
    // together; all of them are tried again next frame.
    std::string message = sqlite3_errmsg(db_);
    // Autocommit is off only inside a transaction. After a failed BEGIN there is nothing to roll
    // back, and after some errors SQLite has already done it.
    if (!sqlite3_get_autocommit(db_)) stepDone(rollback_);
    // Only the first failure in a row is logged, or a lasting one would fill the log frame by
    // frame.
    if (!failing_) {
      Log::error("Preference store: cannot write " + file_ + " (" + message + "); will retry");
    }
    failing_ = true;
    return false;
  }
  pending_.clear();
  clearAll_ = false;
  if (failing_) Log::info("Preference store: writing " + file_ + " works again");
  failing_ = false;
  return true;
}

std::vector<PrefEntry> PreferenceStore::entries() const {
  std::vector<PrefEntry> out;
  out.reserve(values_.size());
  // The map is ordered by key, which gives the sorted result. Only the field that matches the type
  // is filled; the others keep their defaults.
  for (const auto& [key, v] : values_) {
    PrefEntry e;
    e.key = key;
    if (const int32_t* i = std::get_if<int32_t>(&v)) {
      e.type = PrefType::Int;
      e.intValue = *i;
    } else if (const float* f = std::get_if<float>(&v)) {
      e.type = PrefType::Float;
      e.floatValue = *f;
    } else {
      e.type = PrefType::String;
      e.stringValue = std::get<std::string>(v);
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace engine
