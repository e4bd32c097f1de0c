#pragma once
// The graphics quality a run starts with when none is asked for.
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace app {

// Software renderers with two threads or fewer cannot afford shadow maps at
// a playable frame rate: they start at "Fastest" (0); everything else at
// "Good" (3). Both are levels the options panel offers, so it can name them.
int automaticQuality(std::string_view glRenderer, unsigned renderThreads);

// The level a run starts with: `asked` (--quality) when 0 or more, else the
// options panel's choice from an earlier run, else the automatic one for the
// renderer, which is stored as the panel's choice so that the panel shows
// the level that runs. -1 when there is none (no renderer, headless).
int startQuality(int asked, engine::PreferenceStore& prefs, std::string_view glRenderer,
                 unsigned renderThreads);

// Threads a software renderer will use: LP_NUM_THREADS when set, else the cores.
unsigned softwareRenderThreads();

}  // namespace app
