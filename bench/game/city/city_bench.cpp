// The taxi city's figures.
//
//   build/<dir>/bench/game/city/bench_city                 (all; windowed ones offscreen via EGL)
//   build/<dir>/bench/game/city/bench_city --benchmark_filter=Headless
//   xvfb-run -s "-screen 0 1280x720x24" build/<dir>/bench/game/city/bench_city --benchmark_filter=Windowed
//   LP_NUM_THREADS=2 build/<dir>/bench/game/city/bench_city --benchmark_filter=Windowed
//
// CityFrameHeadless: one frame of the city with every behaviour and physics
//   (traffic, pedestrians, the autopilot driving missions), no drawing;
//   counters p50_us / p99_us.
// AutopilotHeadless: game seconds per real second while the autopilot
//   delivers passengers ("x_realtime").
// CityFrameWindowed: frames per second of the drawn city at 1280 x 720.
// ColdStart: from nothing to the first drawn frame of the first scene, and
//   to the first drawn frame of the city; peak_MB is the process's peak
//   resident memory after the benchmark.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot/Autopilot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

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

struct Game {
  std::unique_ptr<engine::Runtime> rt;
  bool ok = false;

  Game(bool headless, double fixedDt, bool autopilotOn, const char* scene = "LevelFin") {
    engine::Log::setQuiet(true);
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{
        .headless = headless, .fixedFrameTime = fixedDt, .contentDir = contentDir(), .dataDir = ":memory:", .seed = 1});
    rt->service<engine::PreferenceStore>();
    if (!headless &&
        !engine::Window::get().open({.width = 1280, .height = 720, .fullscreen = false, .vsync = false}))
      return;
    rt->service<engine::Input>();
    rt->service<engine::AudioSystem>();
    rt->service<engine::Renderer>();
    std::string error;
    if (!engine::installContent(*rt, error)) return;
    if (autopilotOn) autopilot::install(*rt, {.missions = 0, .quiet = true});
    rt->scenes().load(scene);
    rt->scenes().applyPending();
    ok = true;
  }
};

void CityFrameHeadless(benchmark::State& state) {
  Game g(true, 0.02, true);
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
}
BENCHMARK(CityFrameHeadless)->Iterations(15000)->Unit(benchmark::kMicrosecond);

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

// The argument is the quality level (the game starts at 3, or at 1 on a
// software renderer with two threads or fewer).
void CityFrameWindowed(benchmark::State& state) {
  Game g(false, 1.0 / 60, true);
  if (!g.ok) {
    state.SkipWithError("no window");
    return;
  }
  engine::Window::get().setQualityLevel(static_cast<int>(state.range(0)));
  for (int i = 0; i < 120; ++i) g.rt->frame();
  for (auto _ : state) g.rt->frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = engine::Renderer::get().stats().drawCalls;
  state.counters["visible"] = engine::Renderer::get().stats().visible;
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(CityFrameWindowed)->Arg(1)->Arg(3)->MinTime(5.0)->Unit(benchmark::kMillisecond)->UseRealTime();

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

}  // namespace

BENCHMARK_MAIN();
