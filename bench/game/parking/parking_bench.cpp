// The parking mode's figures.
//
//   build/<dir>/bench/game/parking/bench_parking
//   build/<dir>/bench/game/parking/bench_parking --benchmark_filter=Headless
//   LP_NUM_THREADS=2 xvfb-run -s "-screen 0 1280x720x24"
//   build/<dir>/bench/game/parking/bench_parking
//     --benchmark_filter=Windowed
//
// ParkingFrameHeadless: one frame of a parking level (the bot driving the
//   car series' "Long Way Round": cones, parked cars, reversing), no
//   drawing; counters p50_us / p99_us.
// ParkingBotAllLevels/S: the bot plays every level of series S (0 car,
//   1 bus, 2 truck) headless; "x_realtime" is game seconds per real second,
//   "parked" the levels finished with at most one hit (the run is an error
//   when any level is not).
// ParkingFrameWindowed/Q: frames per second of a drawn parking level at
//   1280 x 720 at quality Q (1 Fast, the start on a two-thread software
//   renderer; 3 Good), the bot driving.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot/ParkingPilot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string contentDir() {
  const char* root = std::getenv("CURBSIDE_SOURCE_DIR");
  return std::string(root ? root : CURBSIDE_SOURCE_ROOT) + "/content";
}

struct Level {
  std::unique_ptr<engine::Runtime> rt;
  bool ok = false;
  Level(bool headless, double fixedDt, int series, std::vector<int> levels) {
    engine::Log::setQuiet(true);
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.headless = headless,
                                                                  .fixedFrameTime = fixedDt,
                                                                  .contentDir = contentDir(),
                                                                  .dataDir = ":memory:",
                                                                  .seed = 1});
    rt->service<engine::PreferenceStore>();
    if (!headless && !engine::Window::get().open(
                         {.width = 1280, .height = 720, .fullscreen = false, .vsync = false}))
      return;
    rt->service<engine::Input>();
    rt->service<engine::AudioSystem>();
    rt->service<engine::Renderer>();
    std::string error;
    if (!engine::installContent(*rt, error)) return;
    autopilot::installParking(*rt, {.series = series, .levels = std::move(levels), .quiet = true});
    rt->scenes().load("MainLevel");
    rt->scenes().applyPending();
    ok = true;
  }
};

void ParkingFrameHeadless(benchmark::State& state) {
  Level l(true, 0.02, 0, {13});
  if (!l.ok) {
    state.SkipWithError("cannot load the parking level");
    return;
  }
  for (int i = 0; i < 50; ++i) l.rt->frame();
  std::vector<double> us;
  us.reserve(4000);
  for (auto _ : state) {
    auto t0 = Clock::now();
    l.rt->frame();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(us.begin(), us.end());
  auto pct = [&](double p) {
    return us[std::min(us.size() - 1, static_cast<size_t>(p * us.size()))];
  };
  state.counters["p50_us"] = pct(0.50);
  state.counters["p99_us"] = pct(0.99);
  state.counters["max_us"] = us.back();
}
BENCHMARK(ParkingFrameHeadless)->Iterations(2500)->Unit(benchmark::kMicrosecond);

void ParkingBotAllLevels(benchmark::State& state) {
  const int series = static_cast<int>(state.range(0));
  double game = 0, real = 0;
  autopilot::ParkingSummary sum;
  for (auto _ : state) {
    Level l(true, 0.02, series, {});
    if (!l.ok) {
      state.SkipWithError("cannot load the parking level");
      return;
    }
    const double g0 = engine::Time::timeAsDouble();
    const auto t0 = Clock::now();
    for (int i = 0; i < 200000 && !autopilot::parkingSummary(*l.rt).over; ++i) l.rt->frame();
    real += std::chrono::duration<double>(Clock::now() - t0).count();
    game += engine::Time::timeAsDouble() - g0;
    sum = autopilot::parkingSummary(*l.rt);
  }
  state.counters["x_realtime"] = game / real;
  state.counters["levels"] = sum.played;
  state.counters["parked"] = sum.parked;
  state.counters["hits"] = sum.hits;
  if (!sum.over || sum.parked != sum.played)
    state.SkipWithError("a level was not parked with at most one hit");
}
BENCHMARK(ParkingBotAllLevels)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void ParkingFrameWindowed(benchmark::State& state) {
  Level l(false, 1.0 / 60, 0, {13});
  if (!l.ok) {
    state.SkipWithError("no window");
    return;
  }
  engine::Window::get().setQualityLevel(static_cast<int>(state.range(0)));
  for (int i = 0; i < 120; ++i) l.rt->frame();
  for (auto _ : state) l.rt->frame();
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = engine::Renderer::get().stats().drawCalls;
}
BENCHMARK(ParkingFrameWindowed)
    ->Arg(1)
    ->Arg(3)
    ->MinTime(5.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
