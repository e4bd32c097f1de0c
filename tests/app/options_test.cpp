/*
 * Checks how command-line arguments become an app::Options and how the starting quality level is
 * settled from flag, store and machine. Parser cases hand parseOptions a list of arguments, an
 * Options to fill and an error string, then look at the fields, the message or just the result.
 * The quality case first reads the options panel's template for the levels its buttons set, then
 * runs startQuality against a table of situations, each with its own in-memory store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// One call mixes flags that take a value with switches that stand alone, so a switch that
// swallowed its neighbour, or a flag that left its value behind, would upset the ones after it.
TEST(Options, ParsesEveryFlag) {
  app::Options o;
  std::string err;
  ASSERT_TRUE(app::parseOptions({"--headless", "--scene", "LevelFin", "--frames", "30", "--fixed-dt", "0.05",
                                 "--data-dir", "/tmp/x", "--seed", "7", "--dump-prefs", "--log-file", "l.txt",
                                 "--screenshot", "s.png", "--size", "640x360", "--autoplay", "--missions", "3",
                                 "--offline"},
                                o, err))
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "LevelFin");
  EXPECT_EQ(o.frames, 30);
  EXPECT_DOUBLE_EQ(o.fixedDt, 0.05);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.dumpPrefs);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 360);
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.missions, 3);
  EXPECT_TRUE(o.offline);
}

TEST(Options, RejectsBadValuesWithAClearMessage) {
  // The message is only a fragment to be found in the error, so the wording around it may change.
  // "3x" must fail as a whole: reading the leading 3 and dropping the rest is not accepted.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3"}, "--frames takes a whole number"},
      {{"--frames", "3x"}, "--frames takes a whole number"},
      {{"--fixed-dt", "0"}, "--fixed-dt takes seconds"},
      {{"--fixed-dt", "abc"}, "--fixed-dt takes seconds"},
      {{"--size", "1280"}, "--size takes WIDTHxHEIGHT"},
      {{"--missions", "0"}, "--missions takes a number above 0"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--scene", "A", "--scene-file", "b.json"}, "exclude each other"},
  };
  for (auto& c : cases) {
    // Options and error start afresh for each case, so a message left by one cannot satisfy the
    // next.
    app::Options o;
    std::string err;
    EXPECT_FALSE(app::parseOptions(c.args, o, err)) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/Quality.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/support/SourcePath.h"

namespace {

// The levels the options panel's quality buttons choose.
std::set<int> offeredQualities() {
  std::ifstream in(test::contentDir() + "/templates/menus/options_panel.json");
  std::stringstream text;
  text << in.rdbuf();
  // The regex iterators point into this string, so it must be a named one that outlives the loop.
  const std::string s = text.str();
  std::set<int> levels;
  // Matches the raw text, not parsed JSON: key order and the single spaces count. A reformatted
  // template, or one that could not be opened, yields an empty set, which the caller asserts
  // against.
  const std::regex button(R"re("SetQualityLevel", "arg": (\d+))re");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), button); it != std::sregex_iterator(); ++it)
    levels.insert(std::stoi((*it)[1]));
  return levels;
}

// llvmpipe is Mesa's software renderer. With it the thread count decides: 2 threads start at level
// 0, 15 at level 3, while the Radeon gets 3 with only 2 threads.
constexpr const char* kSoftware = "llvmpipe (LLVM 15.0.6, 256 bits)";

TEST(Quality, AnAutomaticChoiceIsOneTheOptionsPanelOffersAndIsStoredAsItsChoice) {
  const std::set<int> offered = offeredQualities();
  ASSERT_FALSE(offered.empty());
  struct Case {
    int asked;           // --quality, -1 when not given
    int stored;          // "Quality" before the run, -1 when absent
    const char* renderer;
    unsigned threads;
    int runs;            // the level the run starts with
    int storedAfter;     // -1: absent
  } cases[] = {
      {-1, -1, kSoftware, 2, 0, 0},            // fresh store, weak software renderer
      {-1, -1, kSoftware, 1, 0, 0},
      {-1, -1, kSoftware, 15, 3, 3},
      {-1, -1, "AMD Radeon RX 6600", 2, 3, 3},
      {-1, 5, kSoftware, 2, 5, 5},             // the panel's earlier choice holds
      {-1, 0, "AMD Radeon RX 6600", 8, 0, 0},
      {1, -1, kSoftware, 15, 1, -1},           // --quality is this run's only
      {4, 3, kSoftware, 15, 4, 3},
      {-1, -1, "", 4, -1, -1},                 // headless: no renderer, nothing chosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.renderer) + " threads " + std::to_string(c.threads) + " asked " +
                 std::to_string(c.asked) + " stored " + std::to_string(c.stored));
    engine::PreferenceStore prefs{engine::PreferenceStore::InMemory{}};
    // For -1 the key is left unset, because a stored 0 is a real choice and must hold even on a
    // fast card.
    if (c.stored >= 0) prefs.setInt("Quality", c.stored);
    EXPECT_EQ(app::startQuality(c.asked, prefs, c.renderer, c.threads), c.runs);
    EXPECT_EQ(prefs.hasKey("Quality") ? prefs.getInt("Quality") : -1, c.storedAfter);
    // Only automatic choices must match a panel button. Rows with a flag or a stored level are
    // skipped, as is the headless one, which gives -1.
    if (c.asked < 0 && c.stored < 0 && c.runs >= 0) {
      EXPECT_TRUE(offered.count(c.runs)) << "the options panel cannot name level " << c.runs;
    }
  }
  app::Options o;
  std::string err;
  EXPECT_FALSE(app::parseOptions({"--quality", "6"}, o, err));
  // Level 0 is valid and must arrive as 0, distinct from the -1 that stands for no flag.
  ASSERT_TRUE(app::parseOptions({"--quality", "0"}, o, err)) << err;
  EXPECT_EQ(o.quality, 0);
}

TEST(Options, FrameCapAndRenderScaleTakeOnlySaneValues) {
  app::Options o;
  std::string err;
  // The defaults are read before the first parse, which overwrites both fields.
  EXPECT_EQ(o.maxFps, -1) << "the display's rate by default";
  EXPECT_LT(o.renderScale, 0) << "dynamic by default";
  ASSERT_TRUE(app::parseOptions({"--max-fps", "0", "--render-scale", "0.8"}, o, err)) << err;
  EXPECT_EQ(o.maxFps, 0);
  EXPECT_FLOAT_EQ(o.renderScale, 0.8f);
  // A cap of 0 was accepted above but -5 is not; a scale of 0.8 passes while 0.5 and 1.5 fall
  // outside the range.
  for (auto bad : std::vector<std::vector<std::string>>{
           {"--max-fps", "-5"}, {"--max-fps", "fast"}, {"--render-scale", "0.5"}, {"--render-scale", "1.5"}}) {
    app::Options fresh;
    EXPECT_FALSE(app::parseOptions(bad, fresh, err)) << bad[0] << " " << bad[1];
  }
}

TEST(Options, SwitchesThatShowInsideARun) {
  app::Options o;
  std::string err;
  ASSERT_TRUE(app::parseOptions({"--dump-scene", "--dump-sounds", "--log-frames", "--ad-log"}, o, err))
      << err;
  // None of these switches takes a value, and the usage text has to name each of them too.
  EXPECT_TRUE(o.dumpScene && o.dumpSounds && o.logFrames && o.adLog);
  for (const char* flag : {"--dump-scene", "--dump-sounds", "--log-frames", "--ad-log"})
    EXPECT_NE(std::string(app::usage()).find(flag), std::string::npos) << flag;
}

}  // namespace
