// Whole headless runs of the game started from a scene file: what the log
// says about scene loads and what the exit code says about failed ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>

#include "app/Options.h"
#include "app/Startup.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Opens another scene file on its first frame.
class OpenOnFirstFrame : public engine::Behaviour {
 public:
  std::string path;
  // The load is asked for from inside a running frame, so a failure here comes after the run has
  // started well.
  void onFirstFrame() override { engine::Runtime::current().scenes().loadFile(path); }
};

// Counts one more delivery on its first frame, as a level would.
class DeliverOnFirstFrame : public engine::Behaviour {
 public:
  // Reads, adds one and writes back, so a store holding 3 is asked to hold 4.
  void onFirstFrame() override { engine::Prefs::setInt("Passen", engine::Prefs::getInt("Passen") + 1); }
};

}  // namespace

// The quoted name is what a scene file gives as "type", and the field line lets its "path" key
// fill the member. Both must match the JSON that opener() writes.
ENGINE_REGISTER_TYPE(OpenOnFirstFrame, "test.OpenOnFirstFrame") {
  type.field("path", &OpenOnFirstFrame::path);
}
ENGINE_REGISTER_TYPE(DeliverOnFirstFrame, "test.DeliverOnFirstFrame") {}

namespace {

// gtest builds a new fixture for each test, so scene files and the data folder are not shared
// between tests.
struct StartupTest : ::testing::Test {
  test::TempDir dir{"curbside-startup"};
  void write(const std::string& name, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is in the file before a
    // run reads it.
    std::ofstream(dir.file(name)) << text;
  }
  std::string opener(const std::string& next) {
    // The path is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    return R"({"objects": [{"id": "o", "components": [{"type": "test.OpenOnFirstFrame", "path": ")" +
           dir.file(next) + R"("}]}]})";
  }
  int run(const std::string& sceneFile) {
    app::Options o;
    o.headless = true;
    o.sceneFile = sceneFile;
    // A few frames are enough for the first-frame hook to fire and for the scene it asks for to be
    // loaded.
    o.frames = 4;
    o.dataDir = dir.file("data");
    return app::runGame(o);
  }
};

TEST_F(StartupTest, EveryLoadIsLoggedAndAFailedOneEndsTheRunWithAnError) {
  write("first.json", opener("second.json"));
  write("second.json", R"({"objects": [{"id": "plain"}]})");
  write("opens_broken.json", opener("broken.json"));
  // Well-formed JSON but a bad scene: the id is a number where a string is expected. The object
  // then has no usable id, and the message calls it '?'.
  write("broken.json", "{\"objects\": [{\"id\": 1}]}");
  {
    // The block ends this capture before the second run starts its own, so each set of checks sees
    // one run's lines.
    engine::Log::Capture log;
    EXPECT_EQ(run(dir.file("first.json")), 0);
    EXPECT_TRUE(log.contains("Scene load: (none) -> first (scene file)"));
    EXPECT_TRUE(log.contains("Scene load: first -> second (scene file)"));
  }
  engine::Log::Capture log;
  // The opening scene itself loads; the one it opens does not, and that alone turns the exit code
  // from 0 to 1.
  EXPECT_EQ(run(dir.file("opens_broken.json")), 1);
  EXPECT_TRUE(log.contains("broken.json: object '?': field 'id': expected a string"));
  EXPECT_TRUE(log.contains("1 scene load(s) failed during the run"));
}

TEST_F(StartupTest, ARelativeSceneFileIsFoundInTheCurrentFolderFirst) {
  write("here.json", R"({"objects": [{"id": "plain"}]})");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  engine::Log::Capture log;
  int code = run("here.json");
  // The current folder belongs to the whole process, so it is put back before the checks and
  // before later tests run.
  std::filesystem::current_path(before);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(log.contains("Scene load: (none) -> here (scene file)"));
}

TEST_F(StartupTest, FlagsShowTheSceneAtExitAndStampLogLinesWithTheFrame) {
  write("here.json", R"({"objects": [{"id": "box", "position": [1, 2, 3],
      "children": [{"id": "lid", "active": false}]}]})");
  app::Options o;
  o.headless = true;
  o.sceneFile = dir.file("here.json");
  o.frames = 3;
  o.dataDir = dir.file("data");
  o.logFile = dir.file("run.log");
  o.dumpScene = true;
  o.logFrames = true;
  testing::internal::CaptureStdout();
  EXPECT_EQ(app::runGame(o), 0);
  std::string out = testing::internal::GetCapturedStdout();
  engine::Log::setFile("");
  EXPECT_NE(out.find("object box active=1/1 position=1.000,2.000,3.000\n"), std::string::npos) << out;
  // A child is listed by its path through the parent, here box/lid.
  EXPECT_NE(out.find("object box/lid active=0/0"), std::string::npos) << out;
  std::ifstream log(dir.file("run.log"));
  std::string first;
  std::getline(log, first);
  // The starting scene is loaded before time advances, hence frame 0 and t=0.000 on the first
  // line.
  EXPECT_EQ(first, "[frame 0 t=0.000] Scene load: (none) -> here (scene file)");
}

// A store the player cannot write (left read-only by another account): the
// run plays from it, says so when it opens, and its last log line says what
// was not saved; the exit code stays that of the run.
TEST_F(StartupTest, AStoreThatCannotBeWrittenIsSaidAtTheEndOfTheRun) {
  namespace fs = std::filesystem;
  // Mode 0755: the owner may write, while other accounts may only enter and read.
  const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir.path(), readable);
  fs::create_directories(dir.file("data"));
  fs::permissions(dir.file("data"), readable);
  // Must be the file name runGame opens inside its data folder, or the run would start a store of
  // its own.
  const std::string store = dir.file("data/prefs.sqlite3");
  { engine::PreferenceStore(store).setInt("Passen", 3); }
  // Write access goes only after the value 3 has been written and that store object closed.
  fs::permissions(store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  write("level.json", R"({"objects": [{"id": "o", "components": [{"type": "test.DeliverOnFirstFrame"}]}]})");
  write("menu.json", R"({"objects": [{"id": "o"}]})");
  // The first scene changes a value and the second changes nothing, so the closing log line
  // differs.
  const struct {
    const char* scene;
    std::string last;
  } cases[] = {
      {"level.json", "Preference store: 1 change(s) could not be saved to " + store + " (it cannot be written)"},
      {"menu.json", "Preference store: " + store + " cannot be written; nothing changed this run"},
  };
  for (const auto& c : cases) {
    // The child's findings come back as one string, so a mismatch shows exit code, warning and
    // last line together.
    std::string seen = test::inChild(
        [&] {
          engine::Log::setQuiet(true);
          engine::Log::Capture log;
          std::ostringstream o;
          // The run has to finish before the next two statements read what it logged.
          o << "exit=" << run(dir.file(c.scene));
          o << " warnedAtOpen=" << log.contains("cannot be written; playing from what it holds");
          o << " last=" << (log.lines().empty() ? "" : log.lines().back().text);
          return o.str();
        },
        true);
    EXPECT_EQ(seen, "exit=0 warnedAtOpen=1 last=" + c.last);
  }
  // The level scene counted on to 4 during its run, yet the file still says 3.
  EXPECT_EQ(engine::PreferenceStore(store).getInt("Passen"), 3) << "the file was not touched";
}

}  // namespace
