// Saves are never thrown away: a store that cannot be written is played
// from, writes that fail are kept and tried again whole, a lock held by
// another process does not stall frames, and odd reads are reported.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

using test::inChild;

struct StoreDir : test::TempDir {
  StoreDir() : test::TempDir("curbside-saves") {
    // Readable by the other user the child may become.
    fs::permissions(path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  std::string store() const { return file("prefs.sqlite3"); }
  // Writes the player's progress and closes the store cleanly.
  void saveProgress() const {
    PreferenceStore s(store());
    s.setInt("MoneyPre", 250);
    s.setInt("Passen", 3);
  }
  size_t movedAside() const {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(path()))
      n += e.path().filename().string().find(".corrupt-") != std::string::npos;
    return n;
  }
};

TEST(SavesAreKept, AStoreThatCannotBeWrittenIsPlayedFromAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const StoreDir&)> lock;
  } cases[] = {
      {"read-only file", [](const StoreDir& d) { chmod(d.store().c_str(), 0444); }},
      {"read-only folder", [](const StoreDir& d) { chmod(d.path().c_str(), 0555); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreDir dir;
    dir.saveProgress();
    c.lock(dir);
    std::string seen = inChild(
        [&] {
          engine::Log::setQuiet(true);
          engine::Log::Capture log;
          std::ostringstream o;
          {
            PreferenceStore s(dir.store());
            o << "money=" << s.getInt("MoneyPre") << " passen=" << s.getInt("Passen")
              << " readOnly=" << s.readOnly();
            s.setInt("MoneyPre", 400);
            o << " inMemory=" << s.getInt("MoneyPre");
          }
          o << " warned=" << log.contains("cannot be written; playing from what it holds")
            << " toldAtEnd=" << log.contains("1 change(s) could not be saved");
          return o.str();
        },
        true);
    EXPECT_EQ(seen, "money=250 passen=3 readOnly=1 inMemory=400 warned=1 toldAtEnd=1");
    chmod(dir.path().c_str(), 0755);
    chmod(dir.store().c_str(), 0644);
    EXPECT_EQ(dir.movedAside(), 0u);
    PreferenceStore again(dir.store());
    EXPECT_EQ(again.getInt("MoneyPre"), 250) << "the file was not touched";
  }
}

// The disk fills up as a delivery is made: the count (one frame) and the
// money (the next) are both kept pending, and land together once there is
// room again, never the count without the money.
TEST(SavesAreKept, WritesThatFailAreRetriedWholeUntilTheyLand) {
  StoreDir dir;
  dir.saveProgress();
  std::string seen = inChild(
      [&] {
        engine::Log::setQuiet(true);
        engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02, .dataDir = dir.path().string()});
        auto& store = rt.service<PreferenceStore>();
        rt.frame();
        std::ostringstream o;
        auto onDisk = [&](const char* key) {
          PreferenceStore peek(dir.store());
          return peek.getInt(key);
        };
        // No room: no file may grow.
        signal(SIGXFSZ, SIG_IGN);
        rlimit full{1, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &full);
        store.setInt("Passen", 4);
        rt.frame();
        store.setInt("MoneyPre", 400);
        rt.frame();
        o << "pending=" << store.hasPendingWrites();
        rlimit room{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &room);
        o << " fullDisk=" << onDisk("Passen") << "/" << onDisk("MoneyPre");
        rt.frame();
        o << " pendingAfter=" << store.hasPendingWrites() << " landed=" << onDisk("Passen") << "/"
          << onDisk("MoneyPre");
        return o.str();
      },
      false);
  EXPECT_EQ(seen, "pending=1 fullDisk=3/250 pendingAfter=0 landed=4/400");
}

namespace {

// Every wait SQLite makes for a lock goes through its file layer's sleep;
// this layer passes everything to the default one and counts the sleeps.
struct CountingSleeps {
  CountingSleeps() : base(sqlite3_vfs_find(nullptr)), layer(*base) {
    layer.zName = "curbside-counting-sleeps";
    // The default layer keeps its own state in pAppData, so the count
    // lives outside it.
    counter = this;
    layer.xSleep = [](sqlite3_vfs*, int micros) {
      ++counter->sleeps;
      return counter->base->xSleep(counter->base, micros);
    };
    sqlite3_vfs_register(&layer, 1);
  }
  ~CountingSleeps() {
    sqlite3_vfs_unregister(&layer);
    sqlite3_vfs_register(base, 1);
    counter = nullptr;
  }
  static inline CountingSleeps* counter = nullptr;
  sqlite3_vfs* base;
  sqlite3_vfs layer;
  int sleeps = 0;
};

// What the file holds for `key`, read through the connection `db`.
std::string storedValue(sqlite3* db, const char* key) {
  sqlite3_stmt* read = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &read, nullptr);
  sqlite3_bind_text(read, 1, key, -1, SQLITE_STATIC);
  std::string value = "(none)";
  if (sqlite3_step(read) == SQLITE_ROW)
    value = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
  sqlite3_finalize(read);
  return value;
}

}  // namespace

// Another process holds the store's write lock: a frame's commit gives up at
// once (no wait for the lock), keeps the writes pending and plays on; the
// first frame after the lock is let go lands them together.
TEST(SavesAreKept, ALockHeldElsewhereDoesNotStallAFrame) {
  StoreDir dir;
  dir.saveProgress();
  CountingSleeps waits;
  engine::Log::Capture log;
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02, .dataDir = dir.path().string()});
  auto& store = rt.service<PreferenceStore>();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.store().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.setInt("Passen", 4);
  store.setInt("MoneyPre", 400);
  waits.sleeps = 0;
  for (int i = 0; i < 3; ++i) rt.frame();
  EXPECT_EQ(waits.sleeps, 0) << "a frame waited for the lock";
  EXPECT_TRUE(store.hasPendingWrites());
  EXPECT_EQ(store.getInt("MoneyPre"), 400) << "played from memory meanwhile";
  EXPECT_EQ(storedValue(other, "Passen") + "/" + storedValue(other, "MoneyPre"), "3/250");
  EXPECT_EQ(log.count("cannot write"), 1) << "said once, not every frame";

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  rt.frame();
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(storedValue(other, "Passen") + "/" + storedValue(other, "MoneyPre"), "4/400");
  EXPECT_TRUE(log.contains("works again"));
  sqlite3_close(other);
}

TEST(SavesAreKept, AValueOfAnotherTypeIsReportedOnce) {
  PreferenceStore store(PreferenceStore::InMemory{});
  store.setFloat("Coins", 1.5f);
  engine::Log::Capture log;
  EXPECT_EQ(store.getInt("Coins", 7), 7);
  EXPECT_EQ(store.getInt("Coins", 7), 7);
  EXPECT_EQ(log.count("Preference 'Coins' holds a float, read as an int"), 1);
}

// A run's clock may be frozen or anywhere in time; moved-aside files carry
// the real date.
TEST(SavesAreKept, MovedAsideFilesAreNamedFromTheWallClock) {
  StoreDir dir;
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02, .dataDir = ":memory:"});
  { std::ofstream(dir.store()) << "not a store"; }
  { PreferenceStore store(dir.store()); }
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char today[16];
  std::strftime(today, sizeof today, "%Y%m%d", &tm);
  ASSERT_EQ(dir.movedAside(), 1u);
  bool named = false;
  for (auto& e : fs::directory_iterator(dir.path()))
    named |= e.path().filename().string().find(std::string(".corrupt-") + today) != std::string::npos;
  EXPECT_TRUE(named) << "the run's clock says 2026-01-01";
}

}  // namespace
