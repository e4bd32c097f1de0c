// The taxi city's figures.
//
//   build/<dir>/bench/game/city/bench_city                 (all; windowed ones offscreen via EGL)
//   build/<dir>/bench/game/city/bench_city --benchmark_filter=Headless
//   xvfb-run -s "-screen 0 1280x720x24" build/<dir>/bench/game/city/bench_city --benchmark_filter=Windowed
//   LP_NUM_THREADS=2 build/<dir>/bench/game/city/bench_city --benchmark_filter=Windowed
//
// CityFrameHeadless/N: one frame of the city with every behaviour and physics
//   (traffic, pedestrians, the autopilot driving missions), no drawing, with
//   N times the generated traffic and pedestrians; counters p50_us / p99_us
//   and, for N > 1, x_of_1x (its median over the 1x median of the same run).
// AutopilotHeadless: game seconds per real second while the autopilot
//   delivers passengers ("x_realtime").
// CityFrameWindowed/Q/D: frames per second of the drawn city at 1280 x 720
//   at quality Q (0 Fastest, 1 Fast, 3 Good), the first-run hint already dismissed;
//   D = 0 at native size, D = 1 with the dynamic render scale (render_scale
//   is where it ended). The camera goes once round a fixed loop along the
//   streets in a fixed number of frames (CURBSIDE_LOOP_FRAMES, default 480),
//   so every build draws the same views whatever its speed. main_cpu_ms and
//   raster_cpu_ms are CPU per frame of the game's thread and of the software
//   renderer's raster threads (comparable on a busy machine); triangles,
//   draws and visible are means per frame over the loop.
// ColdStart: from nothing to the first drawn frame of the first scene, and
//   to the first drawn frame of the city, inside this process.
// ProcessColdStart: the game as a whole new process (needs a display) until
//   it logs its first presented frame; peak_MB is that process's peak.
// WindowedPeakMemory: the game's peak resident memory, as a process, after
//   ten seconds of the city drawn at Good.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot/Autopilot.h"
#include "app/citygen/City.h"
#include "app/citygen/Emit.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "platform/vehicles/VehicleControl.h"  // before Guidance.h, whose Refs need it
#include "game/level/taxi/Guidance.h"

namespace {

using Clock = std::chrono::steady_clock;

double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

std::string contentDir() {
  const char* root = std::getenv("CURBSIDE_SOURCE_DIR");
  return std::string(root ? root : CURBSIDE_SOURCE_ROOT) + "/content";
}

// The city scene as the generator writes it with `scale` times the traffic.
std::string scaledCityFile(int scale) {
  auto dir = std::filesystem::temp_directory_path() / ("curbside-city-x" + std::to_string(scale));
  std::filesystem::create_directories(dir);
  auto path = dir / "LevelFin.json";
  citygen::Files files = citygen::emitContent(citygen::buildCity(20260101, scale));
  std::ofstream(path, std::ios::binary) << files.at("scenes/LevelFin.json");
  return path.string();
}

struct Game {
  std::unique_ptr<engine::Runtime> rt;
  bool ok = false;

  Game(bool headless, double fixedDt, bool autopilotOn, const char* scene = "LevelFin",
       const std::string& sceneFile = {}, bool hintSeen = false) {
    engine::Log::setQuiet(true);
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{
        .headless = headless, .fixedFrameTime = fixedDt, .contentDir = contentDir(), .dataDir = ":memory:", .seed = 1});
    rt->service<engine::PreferenceStore>();
    // A player meets the first-run hint once; the figures are for the drive.
    if (hintSeen) engine::Prefs::setInt(FirstRunHint::kShownKey, 1);
    if (!headless &&
        !engine::Window::get().open({.width = 1280, .height = 720, .fullscreen = false, .vsync = false}))
      return;
    rt->service<engine::Input>();
    rt->service<engine::AudioSystem>();
    rt->service<engine::Renderer>();
    std::string error;
    if (!engine::installContent(*rt, error)) return;
    if (autopilotOn) autopilot::install(*rt, {.missions = 0, .quiet = true});
    if (!sceneFile.empty())
      rt->scenes().loadFile(sceneFile, scene);
    else
      rt->scenes().load(scene);
    rt->scenes().applyPending();
    ok = true;
  }
};

std::map<int64_t, double> gHeadlessMedians;  // by traffic scale, this run

void CityFrameHeadless(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  Game g(true, 0.02, true, "LevelFin", scale == 1 ? std::string() : scaledCityFile(scale));
  if (!g.ok) {
    state.SkipWithError("cannot load the city");
    return;
  }
  for (int i = 0; i < 100; ++i) g.rt->frame();  // settle, traffic moving
  std::vector<double> us;
  us.reserve(200000);
  for (auto _ : state) {
    auto t0 = Clock::now();
    g.rt->frame();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  auto pct = [&](double p) { return us[std::min(us.size() - 1, static_cast<size_t>(p * us.size()))]; };
  state.counters["p50_us"] = pct(0.50);
  state.counters["p99_us"] = pct(0.99);
  state.counters["max_us"] = us.back();
  state.counters["peak_MB"] = peakMegabytes();
  gHeadlessMedians[scale] = pct(0.50);
  if (scale > 1 && gHeadlessMedians.count(1)) state.counters["x_of_1x"] = pct(0.50) / gHeadlessMedians[1];
}
BENCHMARK(CityFrameHeadless)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(15000)->Unit(benchmark::kMicrosecond);

void AutopilotHeadless(benchmark::State& state) {
  double game = 0, real = 0;
  for (auto _ : state) {
    Game g(true, 0.02, true);
    if (!g.ok) {
      state.SkipWithError("cannot load the city");
      return;
    }
    double g0 = engine::Time::timeAsDouble();
    auto t0 = Clock::now();
    for (int i = 0; i < 15000; ++i) g.rt->frame();  // five minutes of play
    real += std::chrono::duration<double>(Clock::now() - t0).count();
    game += engine::Time::timeAsDouble() - g0;
  }
  state.counters["x_realtime"] = game / real;
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(AutopilotHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU seconds of this process's threads so far, split into the calling
// thread and the software renderer's raster threads ("llvmpipe-N"): on a
// shared machine the per-frame CPU stays comparable when wall time is not.
struct ThreadCpu {
  double main = 0, raster = 0;
};
ThreadCpu threadCpu() {
  ThreadCpu t;
  const std::string self = std::to_string(gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm"), sched(task.path() / "schedstat");
    std::string name;
    double ns = 0;
    std::getline(comm, name);
    sched >> ns;
    if (task.path().filename() == self)
      t.main += ns * 1e-9;
    else if (name.rfind("llvmpipe", 0) == 0)
      t.raster += ns * 1e-9;
  }
  return t;
}

// A loop along the streets a block in from the edge, at a chase camera's
// height, looking where it goes; `along` is the distance round it in metres.
constexpr float kLoopLo = 60, kLoopHi = 300, kLoopSide = kLoopHi - kLoopLo;
constexpr float kLoopLength = 4 * kLoopSide;
void placeOnLoop(engine::Transform& t, float along) {
  float d = std::fmod(along, kLoopLength);
  int side = static_cast<int>(d / kLoopSide);
  float a = d - static_cast<float>(side) * kLoopSide;
  const engine::Vec3 corners[4] = {
      {kLoopLo, 0, kLoopLo}, {kLoopHi, 0, kLoopLo}, {kLoopHi, 0, kLoopHi}, {kLoopLo, 0, kLoopHi}};
  engine::Vec3 from = corners[side], to = corners[(side + 1) % 4];
  engine::Vec3 dir = (to - from).normalized();
  t.setPosition(from + dir * a + engine::Vec3{0, 4.5f, 0});
  t.setEulerAngles({10, engine::kRad2Deg * std::atan2(dir.x, dir.z), 0});
}

// Frames the measured pass round the loop takes: a fixed count, so runs of
// different builds draw the same views (fewer under a profiler).
int64_t loopFrames() {
  const char* v = std::getenv("CURBSIDE_LOOP_FRAMES");
  int64_t n = v ? std::atoll(v) : 0;
  return n > 0 ? n : 480;
}

// The argument is the quality level (the game starts at 3, or at 0 on a
// software renderer with two threads or fewer).
void CityFrameWindowed(benchmark::State& state) {
  Game g(false, 1.0 / 60, false, "LevelFin", {}, true);
  if (!g.ok) {
    state.SkipWithError("no window");
    return;
  }
  engine::Window::get().setQualityLevel(static_cast<int>(state.range(0)));
  const bool dynamicScale = state.range(1) != 0;
  engine::Renderer::get().setDynamicRenderScale(dynamicScale);
  for (auto* cam : g.rt->scene().findComponents<engine::Camera>()) cam->setEnabled(false);
  auto& eye = g.rt->scene().createObject("BenchCamera");
  eye.setTag("MainCamera");
  eye.addComponent<engine::Camera>().farClipPlane = 400;
  // A quick pass round the loop builds every program its views need; a
  // dynamic scale then gets time to settle (a step every 30 frames).
  const double frames = static_cast<double>(state.max_iterations);
  auto at = [](int64_t frame, double of) {
    return kLoopLength * static_cast<float>(static_cast<double>(frame) / of);
  };
  for (int64_t i = 0; i < 60; ++i) {
    placeOnLoop(eye.transform(), at(i, 60));
    g.rt->frame();
  }
  for (int64_t i = 0; dynamicScale && i < 240; ++i) {
    placeOnLoop(eye.transform(), at(i, frames));
    g.rt->frame();
  }
  double triangles = 0, draws = 0, visible = 0;
  int64_t n = 0;
  const ThreadCpu cpu0 = threadCpu();
  for (auto _ : state) {
    placeOnLoop(eye.transform(), at(n++, frames));
    g.rt->frame();
    const engine::RenderStats& s = engine::Renderer::get().stats();
    triangles += s.triangles;
    draws += s.drawCalls;
    visible += s.visible;
  }
  const ThreadCpu cpu1 = threadCpu();
  state.counters["main_cpu_ms"] = (cpu1.main - cpu0.main) * 1e3 / frames;
  state.counters["raster_cpu_ms"] = (cpu1.raster - cpu0.raster) * 1e3 / frames;
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["draws"] = draws / frames;
  state.counters["visible"] = visible / frames;
  state.counters["triangles"] = triangles / frames;
  state.counters["peak_MB"] = peakMegabytes();
  state.counters["render_scale"] = engine::Renderer::get().renderScale();
}
BENCHMARK(CityFrameWindowed)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({3, 1})
    ->Iterations(loopFrames())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void ColdStart(benchmark::State& state) {
  double toFirst = 0, toCity = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Game g(false, 0.0, false, "Start");
    if (!g.ok) {
      state.SkipWithError("no window");
      return;
    }
    g.rt->frame();  // the first drawn frame
    toFirst += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    // On to the city (Start -> PreLoadGame -> LevelFin) and its first frame.
    g.rt->scenes().load("LevelFin");
    g.rt->frame();
    g.rt->frame();
    toCity += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  state.counters["first_frame_ms"] = toFirst / static_cast<double>(state.iterations());
  state.counters["city_frame_ms"] = toCity / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(ColdStart)->Iterations(3)->Unit(benchmark::kMillisecond);

// Runs the game as its own process with `args`, stderr to a pipe; returns the
// milliseconds from the start until a log line holding `marker` arrives (-1
// when none does), and the process's peak resident megabytes.
std::pair<double, double> runGame(const std::vector<std::string>& args, const std::string& marker) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, 0};
  auto dataDir = std::filesystem::temp_directory_path() / ("curbside-bench-" + std::to_string(getpid()));
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  auto t0 = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<std::string> all = {CURBSIDE_GAME_BINARY, "--data-dir", dataDir.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("CURBSIDE_CONTENT_DIR", contentDir().c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  double ms = -1;
  std::string line;
  char c;
  while (read(fds[0], &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (ms < 0 && line.find(marker) != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    line.clear();
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  std::filesystem::remove_all(dataDir);
  return {ms, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

bool haveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void ProcessColdStart(benchmark::State& state) {
  if (!haveDisplay()) {
    state.SkipWithError("needs a display (DISPLAY)");
    return;
  }
  std::vector<double> ms, mb;
  for (auto _ : state) {
    auto [t, peak] = runGame({"--frames", "1"}, "First frame shown");
    if (t < 0) {
      state.SkipWithError("the game logged no first frame");
      return;
    }
    ms.push_back(t);
    mb.push_back(peak);
  }
  state.counters["first_frame_ms"] = median(ms);
  state.counters["peak_MB"] = median(mb);
}
BENCHMARK(ProcessColdStart)->Iterations(9)->Unit(benchmark::kMillisecond);

void WindowedPeakMemory(benchmark::State& state) {
  if (!haveDisplay()) {
    state.SkipWithError("needs a display (DISPLAY)");
    return;
  }
  std::vector<double> mb;
  for (auto _ : state)
    mb.push_back(runGame({"--scene", "LevelFin", "--quality", "3", "--fixed-dt", "0.0166667", "--frames", "600"}, "")
                     .second);
  state.counters["peak_MB"] = median(mb);
}
BENCHMARK(WindowedPeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
