// The game played end to end by the autopilot, headless, as CI runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include "tests/support/SourcePath.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct GameRun {
  // Stays -1 if the game could not be started, and is set to -1 if a signal ended it.
  int exitCode = -1;
  std::string output;
  std::map<std::string, std::string> prefs;  // key -> "type value"
};

GameRun play(const fs::path& dataDir, int missions) {
  // The fixed seed makes runs repeatable, and the frame limit ends one that never finishes its
  // missions. popen reads only standard output, so 2>&1 brings the error stream along. The folder
  // goes to the shell unquoted and must not contain spaces.
  std::string cmd = std::string(CURBSIDE_BINARY) + " --headless --autoplay --missions " + std::to_string(missions) +
                    " --data-dir " + dataDir.string() + " --seed 7 --dump-prefs --frames 60000 2>&1";
  GameRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  // pclose gives a wait status, not the exit code, so the code has to be unpacked from it.
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream w(line);
    std::string key, type, value;
    // The type word tells store lines from log lines: "Passen int 3" becomes prefs["Passen"] =
    // "int 3". Only the first word of a value is kept.
    if (w >> key >> type >> value && (type == "int" || type == "float" || type == "string"))
      r.prefs[key] = type + " " + value;
  }
  return r;
}

// Rewards of the missions as the scene sets them.
int reward(int mission) {
  std::ifstream in(test::sourcePath("content/scenes/LevelFin.json"));
  // The arguments mean no callback, no exceptions and comments allowed in the JSON.
  auto scene = nlohmann::json::parse(in, nullptr, false, true);
  for (const auto& o : scene["objects"])
    for (const auto& c : o["components"])
      if (c["type"] == "LevelMananger") return c["MoneyLevel" + std::to_string(mission)].get<int>();
  // No LevelMananger in the scene. The caller's check that the sum is above 0 catches this.
  return -1;
}


}  // namespace

TEST(Autoplay, DeliversThreePassengersAndTheStoreKeepsMoneyAndCount) {
  test::TempDir dir("curbside-e2e");
  GameRun first = play(dir.path(), 3);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("Mission1 selected"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("delivery #3"), std::string::npos) << first.output;
  EXPECT_EQ(first.output.find("failure:"), std::string::npos) << first.output;
  // The expected money comes from the scene file, so changing a reward there does not break the
  // test.
  int money = reward(1) + reward(2) + reward(3);
  ASSERT_GT(money, 0);
  EXPECT_EQ(first.prefs["Passen"], "int 3") << first.output;
  EXPECT_EQ(first.prefs["MoneyPre"], "int " + std::to_string(money)) << first.output;

  // A second run goes on from the stored count: mission 4, paid on top.
  GameRun second = play(dir.path(), 1);
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_NE(second.output.find("Mission4 selected"), std::string::npos) << second.output;
  EXPECT_EQ(second.prefs["Passen"], "int 4");
  // The total is now the rewards of missions 1 to 4, which shows that the second run added to the
  // stored sum and did not start over.
  EXPECT_EQ(second.prefs["MoneyPre"], "int " + std::to_string(money + reward(4)));
}

namespace {

std::string readAll(const fs::path& p) {
  // A file that does not exist yet reads as an empty string, so polling may begin before the child
  // has created it.
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(HeadlessRun, SaysWhatItDoesAndCtrlCSavesAndExitsCleanly) {
  // The autopilot drives so that there is progress to save.
  test::TempDir dir("curbside-e2e");
  fs::path out = dir.path() / "out.txt";
  // fork gives the game's own process id, which the signal below needs; popen would put a shell in
  // between.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FILE* f = std::freopen(out.c_str(), "w", stdout);
    // Descriptor 2 is copied after stdout has been redirected, so both streams end up in the same
    // file.
    if (!f || dup2(fileno(stdout), 2) < 0) _exit(127);
    std::string data = (dir.path() / "data").string();
    execl(CURBSIDE_BINARY, CURBSIDE_BINARY, "--headless", "--autoplay", "--data-dir", data.c_str(), "--seed", "7",
          "--dump-prefs", static_cast<char*>(nullptr));
    // Reached only if execl failed. _exit leaves at once, without running the exit handlers and
    // buffer flushes the child inherited from the test program.
    _exit(127);
  }
  // The first delivery, then Ctrl+C.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  std::string text;
  while (std::chrono::steady_clock::now() < deadline) {
    text = readAll(out);
    if (text.find("delivery #1") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Sent even when the deadline passed without a delivery, so the game is not left running and the
  // checks below can print its output.
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Read again after waitpid: the summary and the store dump are written only once the signal has
  // arrived.
  text = readAll(out);
  // False if SIGINT simply killed the game, so this proves that it caught the signal and left by
  // itself.
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_NE(text.find("curbside: headless run from scene"), std::string::npos) << text;
  EXPECT_NE(text.find("status: [    5.0 s] scene LevelFin, mission 1 (driving to the pickup), money 0, delivered 0"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("(passenger aboard), money 0, delivered 0, countdown "), std::string::npos) << text;
  EXPECT_NE(text.find("summary: "), std::string::npos) << text;
  EXPECT_NE(text.find("; exit 0"), std::string::npos) << text;
  // --dump-prefs still prints the store, and what was written is kept.
  EXPECT_NE(text.find("Passen int 1"), std::string::npos) << text;
  // A new process on the same data folder, without the autopilot and for one frame only, so the
  // count of 1 must come from the saved store.
  std::string cmd = std::string(CURBSIDE_BINARY) + " --headless --frames 1 --dump-prefs --data-dir " +
                    (dir.path() / "data").string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string again;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) again += buf;
  pclose(p);
  EXPECT_NE(again.find("Passen int 1"), std::string::npos) << again;
}
