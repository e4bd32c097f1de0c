#pragma once
// The graphics quality a run starts with when none is asked for.
#include <string_view>

namespace app {

// Software renderers with two threads or fewer cannot afford shadow maps at
// a playable frame rate: they start at "Fast" (1); everything else at
// "Good" (3).
int automaticQuality(std::string_view glRenderer, unsigned renderThreads);

// Threads a software renderer will use: LP_NUM_THREADS when set, else the cores.
unsigned softwareRenderThreads();

}  // namespace app
