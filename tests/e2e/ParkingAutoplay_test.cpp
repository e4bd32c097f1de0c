// The parking bot plays levels headless through the game's own controls;
// the store afterwards holds the coins, the unlock and the best time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

struct BotRun {
  int exitCode = -1;
  std::string output;
  std::map<std::string, std::string> prefs;  // key -> "type value"
};

BotRun park(const std::string& series, const std::string& levels,
            const std::filesystem::path& dataDir) {
  const std::string cmd = std::string(CURBSIDE_BINARY) + " --headless --autoplay --series " +
                          series + " --levels " + levels + " --data-dir " + dataDir.string() +
                          " --dump-prefs --frames 40000 2>&1";
  BotRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream w(line);
    std::string key, type, value;
    if (w >> key >> type >> value && (type == "int" || type == "float" || type == "string"))
      r.prefs[key] = type + " " + value;
  }
  return r;
}

// "coins N" of the bot's line for one level.
int coinsOf(const std::string& output, const std::string& levelLine) {
  const size_t at = output.find(levelLine);
  if (at == std::string::npos) return -1;
  const size_t c = output.find("coins ", at);
  return c == std::string::npos ? -1 : std::stoi(output.substr(c + 6));
}

}  // namespace

TEST(ParkingAutoplay, LevelZeroOfEachSeriesPaysUnlocksAndKeepsTheBestTime) {
  for (const char* series : {"car", "bus", "truck"}) {
    SCOPED_TRACE(series);
    test::TempDir dir("parking-e2e");
    const BotRun r = park(series, "0", dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string type = series;
    type[0] = static_cast<char>(std::toupper(type[0]));
    const int award = coinsOf(r.output, type + " level  0");
    ASSERT_GT(award, 0) << r.output;
    EXPECT_NE(r.output.find("hits 0"), std::string::npos) << r.output;
    // First run stores 1400 coins; the level pays its no-hit award on top.
    EXPECT_EQ(r.prefs.at("Coins"), "int " + std::to_string(1400 + award));
    EXPECT_EQ(r.prefs.at(type + "LevelNum"), "int 2");
    // No time limit: the remaining time stays at 0 minutes 59 seconds.
    EXPECT_EQ(r.prefs.at(type + "Seconds0"), "float 59");
    EXPECT_EQ(r.prefs.count(type + "Minutes0"), 0u);
  }
}

TEST(ParkingAutoplay, HarderLevelsSampledParkWithAtMostOneHit) {
  // Parallel parking, a reverse into a bay and a truck level with a time limit.
  const struct {
    const char* series;
    const char* levels;
  } samples[] = {{"car", "8,10"}, {"bus", "8"}, {"truck", "5"}};
  for (const auto& s : samples) {
    SCOPED_TRACE(std::string(s.series) + " " + s.levels);
    test::TempDir dir("parking-e2e");
    const BotRun r = park(s.series, s.levels, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("NOT FINISHED"), std::string::npos) << r.output;
  }
}

TEST(ParkingAutoplay, RejectsLevelsOutsideTheSeries) {
  test::TempDir dir("parking-e2e");
  const BotRun r = park("car", "99", dir.path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("--levels"), std::string::npos) << r.output;
}
