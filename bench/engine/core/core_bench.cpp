// Frame dispatch against a bare virtual-call loop, and scene file loading.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"

namespace {

// Shared by the bare loop and the full frame, so their times can be compared directly; divide
// either by 10,000 for the cost per behaviour.
constexpr int kBehaviours = 10000;

// The tick does next to nothing, so what gets measured is the cost of reaching it. The other two
// fields give the scene loader a number and an object reference to fill in.
class Ticker : public engine::Behaviour {
 public:
  int32_t ticks = 0;
  float speed = 1.0f;
  engine::Ref<engine::SceneObject> target;
  void onFrameTick() override { ++ticks; }
};


}  // namespace

// The name must equal the "type" written by sceneWith(), and "speed" and "target" must equal its
// keys. The anonymous namespace is closed before this line and reopened after it, so the
// registration sits at global scope.
ENGINE_REGISTER_TYPE(Ticker, "bench.Ticker") {
  type.field("ticks", &Ticker::ticks).field("speed", &Ticker::speed).field("target", &Ticker::target);
}

namespace {

// The baseline: a plain virtual-call loop over the same behaviour objects.
void BM_BareVirtualLoop(benchmark::State& state) {
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  // The pointers are gathered beforehand, so the timed part is one walk over a vector with a
  // virtual call per entry.
  std::vector<engine::Behaviour*> list;
  for (int i = 0; i < kBehaviours; ++i) list.push_back(&rt.scene().createObject("o").addComponent<Ticker>());
  for (auto _ : state) {
    for (engine::Behaviour* b : list) b->onFrameTick();
    // Makes the compiler treat the tick counters as read, so it cannot drop or merge the
    // increments across iterations.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareVirtualLoop);

// One whole engine frame with 10,000 ticking behaviours and nothing else.
void BM_FrameTickDispatch(benchmark::State& state) {
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  rt.setTimeScale(0.0f);  // no physics ticks: measure the frame-tick pass
  for (int i = 0; i < kBehaviours; ++i) rt.scene().createObject("o").addComponent<Ticker>();
  // One untimed frame first, so that work done once for newly created behaviours stays out of the
  // figure.
  rt.frame();
  for (auto _ : state) {
    rt.frame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameTickDispatch);

// Object i points at object i / 2, so 5 refers to "o2" and 0 to itself. Each target is therefore
// an id that has already been opened in the text, never one further on.
std::string sceneWith(int objects) {
  std::ostringstream s;
  s << R"({"name": "Big", "objects": [)";
  for (int i = 0; i < objects; ++i) {
    if (i) s << ',';
    s << R"({"id": "o)" << i << R"(", "name": "Object)" << i << R"(", "position": [)" << i << R"(, 0, 1],)"
      << R"("components": [{"type": "bench.Ticker", "speed": 2.5, "target": "@o)" << (i / 2) << R"("}]})";
  }
  s << "]}";
  return s.str();
}

void BM_LoadScene5000(benchmark::State& state) {
  engine::Log::setQuiet(true);
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  // The text is built once outside the loop; the timed part is parsing it, building the objects
  // and swapping the scene in.
  std::string json = sceneWith(5000);
  for (auto _ : state) {
    auto scene = std::make_unique<engine::Scene>("Big");
    std::string err;
    if (!engine::buildSceneFromString(*scene, json, "big.json", err)) state.SkipWithError(err.c_str());
    rt.swapScene(std::move(scene));  // goes live: hooks run, as a real load
    // The big scene is swapped for an empty one off the clock, so its removal is not counted and
    // the next load replaces an empty scene.
    state.PauseTiming();
    rt.swapScene(std::make_unique<engine::Scene>("Empty"));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

}  // namespace


namespace {
// The floor for BM_FrameTickDispatch: both use the same options and a time scale of 0, so the
// difference between them is what the 10,000 behaviours add.
void BM_EmptyFrame(benchmark::State& state) {
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  rt.setTimeScale(0.0f);
  for (auto _ : state) rt.frame();
}
BENCHMARK(BM_EmptyFrame);
}  // namespace
BENCHMARK_MAIN();
