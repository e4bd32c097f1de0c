/*
 * Tests the preference store both directly and through engine::Prefs inside a Runtime. Writes are
 * visible to reads at once but reach the SQLite file only at a commit: save(), the end of a frame,
 * or the store's destruction. Many tests therefore put a store in an inner block, let it close,
 * and open the same path again to see what was kept. rawValue and integrityCheck look at the file
 * through connections of their own, so they see committed data and not the store's memory. The
 * rest covers what happens when things go badly: spoiled files, a folder that cannot be made, a
 * killed process and write groups left open.
 */
#include "engine/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using engine::PreferenceStore;

namespace {

using test::ScopedEnv;

// Each store lives in a folder of its own.
struct TempDir : test::TempDir {
  TempDir() : test::TempDir("curbside-prefs") {}
  // The qualified call matters: a plain file(name) would call this function again without end.
  std::string file(const std::string& name = "prefs.sqlite3") const { return test::TempDir::file(name); }
};


// Reads one row straight from the file, through a connection of its own.
std::optional<std::string> rawValue(const std::string& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  // Read-only without the create flag, so looking at a missing file fails and gives nullopt
  // instead of leaving an empty database behind.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) {
        auto* t = sqlite3_column_text(st, 0);
        // SQLite converts numbers to text here, so a stored 250 reads as "250". A NULL value
        // becomes an empty string, which keeps nullopt for the case where no row could be read.
        out = t ? reinterpret_cast<const char*>(t) : "";
      }
    }
    // Finalizing a null statement is harmless, so this also covers a failed prepare.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Returns SQLite's verdict, "ok" for a sound file, or an error text. The file is opened read-write
// because a read-only connection cannot roll back a journal that a killed writer left behind.
std::string integrityCheck(const std::string& file) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    } else {
      // Copied into the string before the close below, since the message belongs to the
      // connection.
      verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return verdict;
}

std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  }
  return out;
}

// Never leaves a child running when an assertion ends the test early.
struct KillOnExit {
  // Set to 0 once the child has been reaped. The destructor must skip that value, because kill(0,
  // ...) would signal the test's whole process group.
  pid_t pid;
  ~KillOnExit() {
    if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
  }
};


engine::RuntimeOptions headlessOptions(std::string dataDir) {
  engine::RuntimeOptions o;
  o.headless = true;
  o.fixedFrameTime = 0.02;
  o.dataDir = std::move(dataDir);
  return o;
}

}  // namespace

// Each read of each type against each kind of stored value.
TEST(PreferenceStore, TypesAndDefaults) {
  PreferenceStore store{PreferenceStore::InMemory{}};
  store.setInt("i", 5);
  store.setFloat("f", 1.5f);
  store.setString("s", "text");

  // The defaults 7, 7.5 and "def" differ from the stored 5, 1.5 and "text", so a result shows
  // whether the value or the default came back. Types are not converted: reading the int 5 as a
  // float gives 7.5, not 5.0.
  struct Case {
    const char* key;
    int32_t asInt;         // getInt(key, 7)
    float asFloat;         // getFloat(key, 7.5)
    std::string asString;  // getString(key, "def")
  };
  const Case cases[] = {
      {"i", 5, 7.5f, "def"},
      {"f", 7, 1.5f, "def"},
      {"s", 7, 7.5f, "text"},
      {"missing", 7, 7.5f, "def"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store.getInt(c.key, 7), c.asInt);
    EXPECT_EQ(store.getFloat(c.key, 7.5f), c.asFloat);
    EXPECT_EQ(store.getString(c.key, "def"), c.asString);
  }
  // Defaults of the defaults.
  EXPECT_EQ(store.getInt("missing"), 0);
  EXPECT_EQ(store.getFloat("missing"), 0.0f);
  EXPECT_EQ(store.getString("missing"), "");
  // The key exists but holds text, so the built-in default applies just as for a missing key.
  EXPECT_EQ(store.getInt("s"), 0);

  // Writing another type replaces the key's type.
  store.setString("i", "now text");
  // The old int must not linger beside the new string; the default -1 proves it is gone.
  EXPECT_EQ(store.getInt("i", -1), -1);
  EXPECT_EQ(store.getString("i"), "now text");
  EXPECT_TRUE(store.hasKey("i"));
}

TEST(PreferenceStore, DeleteKeyAndDeleteAllPersist) {
  TempDir dir;
  {
    PreferenceStore store(dir.file());
    store.setInt("keep", 1);
    store.setInt("gone", 2);
    store.setString("alsoGone", "x");
    // Puts "gone" into the file first, so the delete below has to remove a stored row and not
    // merely drop a pending write.
    ASSERT_TRUE(store.save());
    store.deleteKey("gone");
    store.deleteKey("neverThere");
    EXPECT_FALSE(store.hasKey("gone"));
    EXPECT_EQ(store.getInt("gone", -1), -1);
    // Deleted before it was ever committed, so the pending write must be cancelled rather than
    // land after the delete. The end of this block is the commit for everything since save().
    store.setInt("pendingThenDeleted", 3);
    store.deleteKey("pendingThenDeleted");
  }
  {
    PreferenceStore store(dir.file());
    EXPECT_EQ(store.getInt("keep"), 1);
    EXPECT_FALSE(store.hasKey("gone"));
    EXPECT_FALSE(store.hasKey("pendingThenDeleted"));
    EXPECT_TRUE(store.hasKey("alsoGone"));

    // deleteAll, then a write in the same frame: only the later write survives.
    store.deleteAll();
    // Deletion counts at once, before anything is committed.
    EXPECT_EQ(store.size(), 0u);
    store.setInt("FirstRun", 3);
  }
  PreferenceStore store(dir.file());
  ASSERT_EQ(store.entries().size(), 1u);
  EXPECT_EQ(store.getInt("FirstRun"), 3);
}

TEST(PreferenceStore, ValuesSurviveReopenExactly) {
  TempDir dir;
  // The explicit length keeps the NUL byte in the string, which a plain literal would cut off. The
  // quotes, the comment marker and the two-byte UTF-8 character must come back unchanged as well.
  const std::string awkward("quote ' \" semicolon ; -- DROP TABLE prefs;\n\xc3\xa9 nul\0end", 50);
  // Pasted into an SQL statement this key would empty the table; the count of nine at the end
  // shows that the other rows survived.
  const std::string awkwardKey = "key'); DELETE FROM prefs; --";
  {
    PreferenceStore store(dir.file());
    store.setInt("min", INT32_MIN);
    store.setInt("max", INT32_MAX);
    store.setFloat("tenth", 0.1f);
    store.setFloat("big", 3.4e38f);
    store.setFloat("negzero", -0.0f);
    store.setFloat("nan", std::nanf(""));
    store.setString("awkward", awkward);
    store.setString("empty", "");
    store.setInt(awkwardKey, 9);
  }
  PreferenceStore store(dir.file());
  EXPECT_TRUE(store.persistent());
  EXPECT_EQ(store.getInt("min"), INT32_MIN);
  EXPECT_EQ(store.getInt("max"), INT32_MAX);
  EXPECT_EQ(store.getFloat("tenth"), 0.1f);
  EXPECT_EQ(store.getFloat("big"), 3.4e38f);
  // -0.0f == 0.0f is true, so only the sign bit tells them apart. NaN equals nothing, itself
  // included, hence isnan on the next line.
  EXPECT_TRUE(std::signbit(store.getFloat("negzero")));
  EXPECT_TRUE(std::isnan(store.getFloat("nan")));
  EXPECT_EQ(store.getString("awkward"), awkward);
  EXPECT_TRUE(store.hasKey("empty"));
  // A stored empty string is a value; getting "def" here would mean it was treated as missing.
  EXPECT_EQ(store.getString("empty", "def"), "");
  EXPECT_EQ(store.getInt(awkwardKey), 9);
  EXPECT_EQ(store.size(), 9u);
}

TEST(PreferenceStore, EntriesAreSortedLines) {
  PreferenceStore store{PreferenceStore::InMemory{}};
  store.setString("c", "some text");
  store.setFloat("b", 1.5f);
  store.setInt("a", 5);
  store.setFloat("d", 0.1f);
  // Uppercase sorts before lowercase, so "A" and "a" are separate keys and "A" leads the list. The
  // float 0.1f must print in its short form, not as 0.100000001.
  store.setInt("A", -2);
  std::vector<std::string> lines;
  for (const auto& e : store.entries()) lines.push_back(e.line());
  EXPECT_EQ(lines, (std::vector<std::string>{"A int -2", "a int 5", "b float 1.5",
                                             "c string some text", "d float 0.1"}));
}

// The runtime commits each frame's writes at the end of the frame, to the
// store in its data directory.
TEST(PreferenceStore, RuntimeCommitsAtEndOfFrame) {
  TempDir dir;
  // The "nested" folder does not exist yet; the store has to create it.
  const std::string file = (dir.path() / "nested" / "prefs.sqlite3").string();
  {
    engine::Runtime rt(headlessOptions((dir.path() / "nested").string()));
    engine::Prefs::setInt("Coins", 250);
    EXPECT_EQ(engine::Prefs::getInt("Coins"), 250);  // visible at once
    EXPECT_EQ(engine::Prefs::store().file(), file);
    // Nothing is in the file before the frame ends, although the read above already returned 250.
    EXPECT_FALSE(rawValue(file, "Coins").has_value());
    rt.frame();
    EXPECT_EQ(rawValue(file, "Coins"), "250");
    EXPECT_FALSE(engine::Prefs::store().hasPendingWrites());

    engine::Prefs::setString("sceneToLoad", "MainMenu");
    // save() commits in the middle of a frame, without waiting for its end.
    EXPECT_TRUE(engine::Prefs::save());
    EXPECT_EQ(rawValue(file, "sceneToLoad"), "MainMenu");
  }
  // The first runtime is gone by now, so this value can only come from the file.
  engine::Runtime rt(headlessOptions((dir.path() / "nested").string()));
  EXPECT_EQ(engine::Prefs::getInt("Coins"), 250);
}

TEST(PreferenceStore, InMemoryDataDirWritesNoFile) {
  TempDir dir;
  ScopedEnv env("CURBSIDE_DATA_DIR", nullptr);
  // Points the default data location at the empty temp folder, so a store that ignored ":memory:"
  // would leave a file there for the last check to find.
  ScopedEnv xdg("XDG_DATA_HOME", dir.path().c_str());
  engine::Runtime rt(headlessOptions(":memory:"));
  engine::Prefs::setInt("x", 1);
  rt.frame();
  EXPECT_FALSE(engine::Prefs::store().persistent());
  EXPECT_EQ(engine::Prefs::getInt("x"), 1);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(PreferenceStore, DefaultDataDir) {
  // Pins the order of precedence: the dataDir option, then CURBSIDE_DATA_DIR, then XDG_DATA_HOME,
  // then HOME. In the first row "saves" beats all three variables. An empty CURBSIDE_DATA_DIR is
  // passed over, and so is a relative XDG_DATA_HOME, which sends the fourth row to the folder
  // under HOME.
  struct Case {
    const char* dataDir;
    const char* env;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"saves", ":memory:", "/xdg", "/home/u", "saves"},
      {"", ":memory:", "/xdg", "/home/u", ":memory:"},
      {"", "", "/xdg", "/home/u", "/xdg/curbside"},
      {"", nullptr, "relative/ignored", "/home/u", "/home/u/.local/share/curbside"},
      {"", nullptr, nullptr, "/home/u", "/home/u/.local/share/curbside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv env("CURBSIDE_DATA_DIR", c.env);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    engine::RuntimeOptions options;
    options.dataDir = c.dataDir;
    EXPECT_EQ(PreferenceStore::defaultDataDir(options), c.expected);
  }
}

// Bad files of several kinds are moved aside; the game gets a working store.
TEST(PreferenceStore, UnusableFileIsMovedAside) {
  struct Case {
    const char* name;
    // Leaves something unusable at the given path, where the store will then be opened.
    std::function<void(const std::string& file)> spoil;
  };
  const Case cases[] = {
      {"text file",
       [](const std::string& file) { std::ofstream(file) << "this is not a database at all\n"; }},
      {"directory", [](const std::string& file) { fs::create_directories(file + "/inside"); }},
      {"damaged pages",
       [](const std::string& file) {
         {
           // Writes enough rows to fill many pages, and the inner block closes the store before
           // the raw bytes are changed.
           PreferenceStore store(file);
           for (int i = 0; i < 2000; ++i)
             store.setString("k" + std::to_string(i), std::string(40, 'v'));
         }
         // Keep the header, scribble over the b-tree pages behind it.
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         // With SQLite's default pages of 4096 bytes, the 8192 bytes from offset 4196 reach into
         // pages 2 to 4. Page 1 stays intact, so the file still looks like a database at first
         // glance.
         f.seekp(4096 + 100);
         std::string junk(8192, '\x5a');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
      {"foreign schema",
       [](const std::string& file) {
         // A sound database whose prefs table lacks the key and value columns, so the file format
         // alone cannot reveal the problem.
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT); INSERT INTO prefs VALUES('x');", nullptr,
                      nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.file();
    c.spoil(file);
    // Starts after the spoiling, which in one case opens a store itself, so only the recovery is
    // captured.
    engine::Log::Capture log;
    {
      PreferenceStore store(file);
      EXPECT_TRUE(store.persistent());
      store.setInt("after", 42);
    }
    EXPECT_TRUE(log.contains("moved it to " + file + ".corrupt-"))
        << (log.lines().empty() ? "" : log.lines()[0].text);
    // Exactly one line: recovery is reported once. It is an ASSERT because the next check indexes
    // the first line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-").size(), 1u);
    PreferenceStore again(file);
    EXPECT_EQ(again.getInt("after"), 42);
  }
}

// A second bad file in the same second does not overwrite the first one set aside.
TEST(PreferenceStore, MovedAsideFilesDoNotCollide) {
  TempDir dir;
  engine::Runtime rt(headlessOptions(":memory:"));  // frozen clock
  engine::Log::Capture log;
  for (int i = 0; i < 2; ++i) {
    // In the second round this overwrites the working store that the first round left at the same
    // path. The temporary stream is closed at the end of the statement, before the store opens the
    // file.
    std::ofstream(dir.file()) << "garbage " << i;
    PreferenceStore store(dir.file());
  }
  EXPECT_EQ(filesStartingWith(dir.path(), "prefs.sqlite3.corrupt-").size(), 2u);
}

// A child process writes frame after frame and is killed with SIGKILL at a
// random moment. The file must pass an integrity check and hold every frame
// the child reported committed, each frame whole.
TEST(PreferenceStore, SurvivesSigkillMidWrite) {
  constexpr int kKeys = 100;
  // A fixed seed repeats the same targets and delays on every run, though the exact point of the
  // kill still depends on scheduling.
  std::mt19937 rng(12345);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const std::string file = dir.file();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeFds[0]);
      engine::Log::setQuiet(true);
      // Opened after the fork, because an SQLite connection must not be carried into a child
      // process.
      PreferenceStore store(file);
      for (int32_t frame = 1;; ++frame) {
        for (int k = 0; k < kKeys; ++k) {
          store.setInt("k" + std::to_string(k), frame);
          // The length encodes the frame: frame 73 gives 64 + 23 = 87 characters. A string left
          // over from the neighbouring frame would have another length.
          store.setString("s" + std::to_string(k), std::string(64 + (frame % 50), 'a' + k % 26));
        }
        store.setInt("frame", frame);
        store.endFrame();
        // Sent only after endFrame(), so a number in the pipe stands for a finished commit. _exit
        // keeps the child from running the rest of the test program.
        if (write(pipeFds[1], &frame, sizeof frame) != sizeof frame) _exit(1);
      }
    }
    // The parent must drop its copy of the write end, or the draining loop below would never see
    // the end of the pipe and would block.
    close(pipeFds[1]);
    KillOnExit guard{pid};
    // Between 20 and 59 frames, so the kill comes after a varying number of commits.
    const int target = 20 + static_cast<int>(rng() % 40);
    int32_t committed = 0;
    while (committed < target) {
      ASSERT_EQ(read(pipeFds[0], &committed, sizeof committed),
                static_cast<ssize_t>(sizeof committed));
    }
    // Up to about 3 ms more, to let the kill fall at different points inside a frame.
    usleep(static_cast<useconds_t>(rng() % 3000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child is reaped and its pid may be reused, so the guard must not signal it again.
    guard.pid = 0;
    // Drain what the child reported before it died.
    int32_t more = 0;
    while (read(pipeFds[0], &more, sizeof more) == static_cast<ssize_t>(sizeof more))
      committed = more;
    close(pipeFds[0]);
    // Confirms that the kill ended the child, not its own _exit after a failed write.
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(integrityCheck(file), "ok");
    engine::Log::Capture log;
    PreferenceStore store(file);
    // A quiet open means the store accepted the file as it was and did not move it aside.
    EXPECT_TRUE(log.lines().empty());
    const int32_t frame = store.getInt("frame");
    EXPECT_GE(frame, committed);
    // The child can die between the commit and its report: if 37 was the last number read, the
    // file may hold 37 or 38.
    EXPECT_LE(frame, committed + 1);  // the frame in progress may have landed
    for (int k = 0; k < kKeys; ++k) {
      // Every key must carry the same frame number; a mix would mean that part of a frame was
      // committed.
      ASSERT_EQ(store.getInt("k" + std::to_string(k)), frame) << "key " << k;
      ASSERT_EQ(store.getString("s" + std::to_string(k)).size(),
                static_cast<size_t>(64 + frame % 50));
    }
  }
}

// A write group holds the frame commits (and save()) until it closes, so
// writes made frames apart land in one transaction; a group nobody closes
// gives way after its frame limit, and one open at exit is saved as it is.
TEST(PreferenceStore, AWriteGroupLandsWhole) {
  TempDir dir;
  const std::string file = dir.file();
  // Reads both keys from the file itself, with "-" for a missing one, so "-/-" means nothing has
  // landed and "1/150" that both have.
  auto onDisk = [&] {
    return rawValue(file, "Passen").value_or("-") + "/" + rawValue(file, "MoneyPre").value_or("-");
  };
  // Outlives the runtime in the block below, so the message logged at exit is captured too.
  engine::Log::Capture log;
  {
    engine::Runtime rt(headlessOptions(dir.path().string()));
    PreferenceStore& store = engine::Prefs::store();
    engine::Prefs::beginGroup("delivery");
    engine::Prefs::beginGroup("delivery");  // already open: still one group
    engine::Prefs::setInt("Passen", 1);
    rt.frame();
    // Reports success although the write is only held back, so callers need not know about open
    // groups.
    EXPECT_TRUE(engine::Prefs::save());
    EXPECT_EQ(onDisk(), "-/-") << "held across the frame end and save()";
    engine::Prefs::setInt("MoneyPre", 150);
    engine::Prefs::endGroup("delivery");
    engine::Prefs::endGroup("delivery");  // closing a closed group does nothing
    EXPECT_FALSE(store.groupOpen());
    EXPECT_EQ(onDisk(), "-/-") << "lands at the frame end, with the rest of the frame";
    rt.frame();
    EXPECT_EQ(onDisk(), "1/150");

    engine::Prefs::beginGroup("forgotten");
    engine::Prefs::setInt("Passen", 2);
    // Runs the group right up to its limit of 10 frames, and the write is still held. Only the
    // eleventh frame, below, gives up waiting, commits and logs.
    for (int i = 0; i < PreferenceStore::kGroupFrameLimit; ++i) rt.frame();
    EXPECT_EQ(onDisk(), "1/150");
    EXPECT_FALSE(log.contains("write group"));
    rt.frame();
    EXPECT_EQ(onDisk(), "2/150");
    EXPECT_TRUE(log.contains("write group 'forgotten' was not closed within 10 frames"));

    engine::Prefs::beginGroup("delivery");
    // The block ends with the group still open, and closing the runtime must save this write
    // rather than drop it.
    engine::Prefs::setInt("Passen", 3);
  }
  EXPECT_EQ(onDisk(), "3/150");
  EXPECT_TRUE(log.contains("write group 'delivery' still open at exit"));
}

// A data folder that cannot be made (a file is in the way): the game runs on
// with a store in memory.
TEST(PreferenceStore, UncreatableFolderFallsBackToMemory) {
  TempDir dir;
  // A regular file named "blocker" sits where a folder is needed, so creating the path below it
  // must fail.
  std::ofstream(dir.file("blocker")) << "x";
  engine::Log::Capture log;
  PreferenceStore store((dir.path() / "blocker" / "prefs.sqlite3").string());
  EXPECT_FALSE(store.persistent());
  EXPECT_TRUE(log.contains("kept in memory only"));
  store.setInt("Coins", 5);
  // Saving succeeds in memory as well, so game code needs no special case for the fallback.
  EXPECT_TRUE(store.save());
  EXPECT_EQ(store.getInt("Coins"), 5);
}
