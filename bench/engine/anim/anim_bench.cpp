// One frame of animation for a city's worth of animated figures and doors.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

// A walking figure: two limbs swinging, a trigger to stagger, a bool to sit.
const char* kFigure = R"({
  "parameters": [{"name": "HIT", "type": "bool"}, {"name": "Sit", "type": "trigger"},
                 {"name": "Speed", "type": "float", "default": 1}],
  "states": [
    {"name": "Walk", "length": 1.0, "loop": true, "speedParameter": "Speed",
     "tracks": [{"path": "LegL", "rotation": [[0, 30, 0, 0], [0.5, -30, 0, 0], [1, 30, 0, 0]]},
                {"path": "LegR", "rotation": [[0, -30, 0, 0], [0.5, 30, 0, 0], [1, -30, 0, 0]]},
                {"path": "Body", "position": [[0, 0, 1, 0], [0.25, 0, 1.05, 0], [0.5, 0, 1, 0],
                                              [0.75, 0, 1.05, 0], [1, 0, 1, 0]]}]},
    {"name": "Stagger", "length": 0.8, "tracks": [{"path": "Body", "rotation": [[0, 0, 0, 0], [0.4, 0, 0, 25], [0.8, 0, 0, 0]]}]},
    {"name": "Sit", "length": 0.6, "tracks": [{"path": "Body", "position": [[0, 0, 1, 0], [0.6, 0, 0.6, 0.3]]}]}
  ],
  "transitions": [
    {"from": "Walk", "to": "Stagger", "conditions": [["HIT", "If"]], "duration": 0.1},
    {"from": "Stagger", "to": "Walk", "conditions": [["HIT", "IfNot"]], "hasExitTime": true, "exitTime": 1},
    {"from": "Any", "to": "Sit", "conditions": [["Sit", "If"]]}
  ]})";

// Only system.render() is timed. Building the runtime, the controller and the figures happens
// before the loop, and rt.frame() is not called, so the figure holds nothing of the rest of a
// frame.
void BM_AnimateFigures(benchmark::State& state) {
  engine::Log::setQuiet(true);
  engine::Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  std::string err;
  // Parsed once and handed to each Animator, so the number of figures does not change how often
  // the JSON is read.
  auto controller = engine::AnimatorController::parse(kFigure, "figure", err);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto& o = rt.scene().createObject("figure");
    // The object stays inactive while its children and Animator are attached, so the controller is
    // already set and the limbs are in place when it is activated.
    o.setActive(false);
    // These names must match the "path" of the tracks in kFigure, which is how a track names the
    // part it moves.
    for (const char* part : {"LegL", "LegR", "Body"})
      rt.scene().createObject(part).transform().setParent(&o.transform(), false);
    auto& a = o.addComponent<engine::Animator>();
    a.controller = controller;
    o.setActive(true);
    // Figures 0, 10, 20 and so on get HIT, which is 10 of 100. Nothing clears it, and the way back
    // from Stagger needs HIT to be false, so these figures cannot return to Walk.
    if (i % 10 == 0) a.setBool("HIT", true);
  }
  auto& system = engine::AnimationSystem::get();
  for (auto _ : state) system.render();
  // One item is one figure in one pass, so the rates for 100 and 500 figures can be compared
  // directly.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimateFigures)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
