#include "app/Startup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/Quality.h"
#include "app/RunDump.h"
#include "app/RunReport.h"
#include "app/autopilot/Autopilot.h"
#include "app/autopilot/ParkingPilot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/net/Net.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowWarmUp.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/ads/util/CLog.h"
#include "game/state/PrefKeys.h"

namespace app {

namespace {
// Frames a second the window is paced to.
double frameRateCap(int asked, int displayHz) {
  if (asked >= 0) return asked;
  return displayHz > 0 ? displayHz : 60;
}

// A relative --scene-file is looked for in the current folder first, as on
// any command line, then in the content folder.
std::string sceneFilePath(const std::string& given) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(given);
  if (p.is_relative() && fs::is_regular_file(p, ec)) return fs::absolute(p, ec).string();
  return given;
}

// The parking bot: its series (the stored one unless --series names it),
// the levels to play, and the level scene to start in.
bool setUpParkingRun(engine::Runtime& runtime, Options& o) {
  autopilot::ParkingOptions po;
  po.series = engine::Prefs::getInt("ParkingSeries", 0);
  if (!o.series.empty()) autopilot::parseSeries(o.series, po.series);
  if (!o.levels.empty()) {
    const int count = autopilot::routeCount(runtime.scenes().contentDir(), po.series);
    if (!autopilot::parseLevels(o.levels, count, po.levels)) {
      std::cerr << "curbside: --levels takes all, N, A-B or A,B,C within 0.." << count - 1 << "\n";
      return false;
    }
  }
  if (o.scene.empty() && o.sceneFile.empty()) o.scene = "MainLevel";
  autopilot::installParking(runtime, po);
  return true;
}

bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// The window (none when headless) and the graphics quality: --quality, else
// the options panel's choice from an earlier run, else one that suits the
// renderer. False when a window was wanted and none opened.
bool openWindow(const Options& o, engine::PreferenceStore& prefs) {
  // Headless runs keep no window; the size still sets the screen and screenshots.
  engine::WindowConfig window;
  if (o.width > 0) {
    window.width = o.width;
    window.height = o.height;
  }
  window.fullscreen = o.fullscreen;
  engine::Window& win = engine::Window::get();
  if (!win.open(window) && !o.headless) {
    engine::Log::error("could not open a window; run with --headless");
    return false;
  }
  const bool chosenBefore = o.quality >= 0 || prefs.hasKey(kQuality.name);
  const int quality =
      startQuality(o.quality, prefs, win.glRendererName(), softwareRenderThreads());
  if (quality < 0) return true;
  if (!chosenBefore)
    engine::Log::info("Quality: " + std::string(engine::Window::qualityLevelInfo(quality).name) +
                      " (--quality N chooses another)");
  win.setQualityLevel(quality);
  return true;
}

// Input, sound and rendering, and the watching the command line asked for.
void installServices(engine::Runtime& runtime, const Options& o) {
  if (!o.headless)
    runtime.setFrameRateCap(frameRateCap(o.maxFps, engine::Window::get().refreshRate()));
  runtime.service<engine::Input>();
  if (!o.recordAudio.empty())
    runtime.installService(
        std::make_unique<engine::AudioSystem>(std::make_unique<engine::RecordingAudioBackend>()));
  runtime.service<engine::AudioSystem>();
  auto& renderer = runtime.service<engine::Renderer>();
  if (o.renderScale > 0)
    renderer.setRenderScale(o.renderScale);
  else
    renderer.setDynamicRenderScale(!o.headless);
  if (o.logFrames) stampLogWithFrames(runtime);
  if (o.dumpSounds) recordSounds(runtime);
  if (o.adLog) zor::CLog::SetEnabledDeviceLog(true);
  if (!o.screenshot.empty())
    engine::scheduleScreenshot(runtime, o.screenshot, o.frames > 0 ? o.frames : 1);
}

// The first scene: --scene-file, --scene, else the first of the build list.
// False when it did not load (the log says why).
bool loadFirstScene(engine::Runtime& runtime, const Options& o) {
  if (!o.sceneFile.empty()) {
    runtime.scenes().loadFile(sceneFilePath(o.sceneFile));
  } else {
    std::string first = o.scene.empty() ? runtime.scenes().firstSceneName() : o.scene;
    if (!runtime.scenes().canLoad(first)) {
      engine::Log::error("no scene '" + first + "' in the build list");
      return false;
    }
    runtime.scenes().load(first);
  }
  runtime.scenes().applyPending();
  return !runtime.scenes().activeSceneName().empty();
}

// After the run: failed scene loads, the saved preferences, the recording,
// the summary (real time since `started`) and the dumps asked for.
// Returns the exit code.
int finishRun(engine::Runtime& runtime, const Options& o, int code,
              std::chrono::steady_clock::time_point started) {
  auto& prefs = runtime.service<engine::PreferenceStore>();
  if (int failed = runtime.scenes().failedLoads(); failed > 0 && o.headless) {
    engine::Log::error(std::to_string(failed) + " scene load(s) failed during the run");
    if (code == 0) code = 1;
  }
  prefs.save();
  if (!o.recordAudio.empty() && !reportRecording(runtime, o.recordAudio)) code = code ? code : 1;
  if (o.headless)
    printSummary(runtime, code,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  if (o.dumpPrefs)
    for (const auto& e : prefs.entries()) std::cout << e.line() << "\n";
  if (o.dumpScene) printScene(runtime, std::cout);
  if (o.dumpSounds) printSounds(std::cout);
  engine::Log::setLineStamp({});  // it reads this runtime
  return code;
}

}  // namespace

int runGame(Options o) {
  const auto launched = std::chrono::steady_clock::now();
  if (!o.logFile.empty() && !engine::Log::setFile(o.logFile)) {
    std::cerr << "curbside: cannot write the log file " << o.logFile << "\n";
    return 2;
  }
  if (!o.headless && !displayAvailable()) {
    engine::Log::warning("No display found: running headless (pass --headless to silence this)");
    o.headless = true;
  }
  // The window's context creation waits for the worker's driver load (one
  // loader lock) and overlaps only the rest of it.
  std::optional<engine::WindowWarmUp> warmUp;  // while the runtime starts and the window opens
  if (!o.headless) warmUp.emplace();
  engine::RuntimeOptions ro;
  ro.headless = o.headless;
  ro.fixedFrameTime = o.fixedDt > 0.0 ? o.fixedDt : (o.headless ? 0.02 : 0.0);
  ro.dataDir = o.dataDir;
  ro.seed = o.seed;
  engine::Runtime runtime(ro);

  auto& prefs = runtime.service<engine::PreferenceStore>();
  engine::net::setOffline(o.offline);

  const bool opened = openWindow(o, prefs);
  warmUp.reset();
  if (!opened) return 1;
  installServices(runtime, o);
  const bool parking = o.autoplay && (!o.series.empty() || o.scene.rfind("MainLevel", 0) == 0);
  if (o.autoplay && !parking) autopilot::install(runtime, {.missions = o.missions});

  std::string error;
  if (!engine::installContent(runtime, error)) {
    engine::Log::error(error);
    return 1;
  }
  if (parking && !setUpParkingRun(runtime, o)) return 2;
  if (!loadFirstScene(runtime, o)) return 1;

  quitOnInterrupt(runtime);
  if (o.headless) {
    std::printf("curbside: headless run from scene %s%s, %s; Ctrl+C saves and stops\n",
                runtime.scenes().activeSceneName().c_str(),
                o.autoplay ? " with the autopilot driving" : "",
                o.frames >= 0 ? (std::to_string(o.frames) + " frames").c_str() : "no frame limit");
    reportStatus(runtime, 5.0);
  }
  auto started = std::chrono::steady_clock::now();
  if (!o.headless)
    runtime.addFrameObserver([&runtime, launched] {
      if (runtime.frameCount() != 1) return;
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - launched);
      engine::Log::info("First frame shown " + std::to_string(ms.count()) + " ms after start");
    });
  int code = runtime.run(o.frames);
  if (parking)
    code = autopilot::parkingExitCode(runtime, code);  // a level not parked is a failure
  else if (o.autoplay)
    code = autopilot::exitCode(runtime, code);  // short of --missions N is a failure
  return finishRun(runtime, o, code, started);
}

}  // namespace app
