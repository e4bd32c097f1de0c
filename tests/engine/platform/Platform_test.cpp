/*
 * Checks how the engine deals with its host: which addresses may be opened and how they reach the
 * opener, what size the screen reports, and how a run ends. Each test builds an engine::Runtime
 * before it calls the static functions of Application and Device. Started openers are tracked in
 * that runtime's ApplicationState, so an empty children list shows that no process was launched.
 * Headless runs only record and log an address; one test switches to real opening and puts its own
 * xdg-open script first in PATH.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Window.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;
using engine::Application;
using engine::Device;

namespace {

// The fixed step of 0.02 makes frame time independent of the machine's speed, and ":memory:" keeps
// preferences off the disk.
engine::RuntimeOptions options(bool headless) {
  engine::RuntimeOptions o;
  o.headless = headless;
  o.fixedFrameTime = 0.02;
  o.dataDir = ":memory:";
  return o;
}


// Binary mode keeps the bytes as they are. A missing file gives an empty string, so the caller's
// comparison fails instead of throwing.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A line break inside an address would forge a line of the log: control
// characters never reach the handler, and log lines show them escaped.
TEST(Platform, AddressesWithControlCharactersInsideAreRefused) {
  engine::Runtime rt(options(true));
  engine::Log::Capture log;
  // Compared as a before and after count, so the check holds whatever was recorded earlier.
  const size_t openedBefore = Application::openedUrls().size();
  for (const char* url : {"market://x\nOpen URL: https://evil.example", "https://example.org/\t",
                          "market://\x1b[2Jx", "https://example.org/\x7fx", "https://a\r\nb.example/"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(Application::isAllowedUrl(url));
    EXPECT_FALSE(Application::openUrl(url));
  }
  EXPECT_EQ(Application::openedUrls().size(), openedBefore);
  for (const auto& line : log.lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
  // The doubled backslash matches four visible characters, \x0a, in place of the raw line feed.
  EXPECT_TRUE(log.contains("Refusing to open 'market://x\\x0aOpen URL"));
}

}  // namespace

TEST(Device, HeadlessScreenAndWindow) {
  engine::Runtime rt(options(true));
  EXPECT_EQ(Device::screenWidth(), 1280);
  EXPECT_EQ(Device::screenHeight(), 720);
  EXPECT_EQ(Device::dpi(), 96.0f);
  EXPECT_EQ(Device::platformName(), "Linux");

  Device::setHeadlessScreen(1080, 1920, 420.0f);
  EXPECT_EQ(Device::screenWidth(), 1080);
  EXPECT_EQ(Device::screenHeight(), 1920);
  EXPECT_EQ(Device::dpi(), 420.0f);

  Device::setResolution(900, 506, true);
  EXPECT_EQ(Device::screenWidth(), 900);
  EXPECT_EQ(Device::screenHeight(), 506);
  EXPECT_TRUE(Device::fullScreen());
  Device::setResolution(0, 720, false);  // nonsense is ignored
  EXPECT_EQ(Device::screenWidth(), 900);

  // Once a window exists it is the screen, and resolution changes go to it.
  auto& window = engine::Window::get();
  // Fetching the window replaces the 900 set above as the source of the screen size.
  EXPECT_EQ(Device::screenWidth(), window.width());
  Device::setResolution(1920, 1080, false);
  EXPECT_EQ(window.width(), 1920);
  EXPECT_EQ(window.height(), 1080);
  EXPECT_EQ(Device::screenHeight(), 1080);
  EXPECT_FALSE(Device::fullScreen());
  // With a window present this resizes the window too, not just the reported screen.
  Device::setHeadlessScreen(640, 480);
  EXPECT_EQ(window.width(), 640);
  EXPECT_EQ(Device::screenHeight(), 480);
}

TEST(Application, OnlyWebAndMarketLinksAreAccepted) {
  struct Case {
    // A std::string rather than a char pointer, so the last row keeps its NUL: 20 bytes of
    // address, the NUL and 6 bytes of "--help" make 27.
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.org/game", true},
      {"http://example.org", true},
      {"HTTPS://example.org/x", true},
      {"market://details?id=com.example.game", true},
      {"https://example.org/link\n", true},  // link texts are used as they come
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.org", false},
      {"market:details?id=x", false},
      {"ftp://example.org/", false},
      {" https://example.org", false},
      {"-https://example.org", false},
      {"https://", false},
      {"", false},
      {std::string("https://example.org/\0--help", 27), false},
  };
  engine::Runtime rt(options(true));
  engine::Log::Capture log;
  // Filled in table order and compared whole, which also pins that the trailing line feed is
  // recorded and not trimmed.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Application::isAllowedUrl(c.url), c.allowed);
    EXPECT_EQ(Application::openUrl(c.url), c.allowed);
    if (c.allowed) expected.push_back(c.url);
  }
  // Headless: recorded and logged, nothing started.
  EXPECT_EQ(Application::openedUrls(), expected);
  EXPECT_TRUE(log.contains("recorded, not opened"));
  // Ten rows are refused, and each goes through both isAllowedUrl and openUrl. One line per row
  // means only one of the two calls logs; logging in both would give 20.
  EXPECT_EQ(log.count("Refusing to open"), 10);
  EXPECT_TRUE(rt.service<engine::ApplicationState>().children.empty());
  Application::clearOpenedUrls();
  EXPECT_TRUE(Application::openedUrls().empty());
}

TEST(Application, RecordSettingWinsInWindowedRuns) {
  // Set before the runtime exists, so the setting is in place whenever it is read.
  test::ScopedEnv urls("CURBSIDE_URLS", "record");
  engine::Runtime rt(options(false));
  EXPECT_TRUE(Application::openUrl("https://example.org/"));
  EXPECT_TRUE(rt.service<engine::ApplicationState>().children.empty());
  EXPECT_EQ(Application::openedUrls().size(), 1u);
}

// The address reaches the opener as one argument, untouched, and no shell
// ever sees it.
TEST(Application, OpenerGetsTheAddressAsOneArgument) {
  test::TempDir temp("curbside-open");
  const fs::path& dir = temp.path();
  const fs::path out = dir / "args";
  {
    // The script writes its argument count and then each argument, every item followed by '|'. It
    // writes to a .tmp name and renames it, so the polling loop below never sees a half-written
    // file. The block closes the stream before the script can be run.
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << ".tmp'\nmv '"
           << out.string() << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  // The script's folder comes first so it is found before a system xdg-open; the rest of PATH
  // stays because the script calls mv.
  test::ScopedEnv path("PATH", dir.string() + ":" + std::getenv("PATH"));

  engine::Runtime rt(options(true));
  // A headless run would only record the address, so real opening has to be switched on.
  Application::setUrlMode(Application::UrlMode::Open);
  // A shell would split this at the space, run touch and expand $(id); the "pwned" file would then
  // exist.
  const std::string url = "https://example.org/a b;touch " + (dir / "pwned").string() + ";$(id)\n";
  ASSERT_TRUE(Application::openUrl(url));
  // The opener runs on its own time, so the test polls. After five seconds it goes on and the
  // comparison fails against an empty string.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Split at the space, the address would arrive as several arguments and the output would start
  // with a higher count than 1.
  EXPECT_EQ(readFile(out), "1|" + url + "|");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  // The finished opener is collected.
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto& state = rt.service<engine::ApplicationState>();
  while (!state.children.empty() && std::chrono::steady_clock::now() < deadline) {
    // Finished children are collected while frames run, so waiting alone would not empty the list.
    rt.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(state.children.empty());
  fs::remove_all(dir);
}

TEST(Application, QuitEndsTheRun) {
  engine::Runtime rt(options(true));
  rt.frame();
  Application::quit();
  EXPECT_TRUE(rt.quitRequested());
  EXPECT_EQ(rt.exitCode(), 0);
  EXPECT_EQ(rt.run(100), 0);
  // One frame ran before quit(), so run() may add at most one more.
  EXPECT_LE(rt.frameCount(), 2);
}
