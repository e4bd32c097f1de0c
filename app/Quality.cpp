/*
 * Picks the graphics level a run starts with, trying the asked one, then a valid stored one, then
 * one derived from the renderer's name and thread count, which it stores.
 */
#include "app/Quality.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/platform/Window.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "game/state/PrefKeys.h"

namespace app {

int automaticQuality(std::string_view glRenderer, unsigned renderThreads) {
  return engine::Renderer::softwareRasteriser(glRenderer) && renderThreads <= 2 ? 0 : 3;
}

int startQuality(int asked, engine::PreferenceStore& prefs, std::string_view glRenderer,
                 unsigned renderThreads) {
  if (asked >= 0) return asked;
  if (prefs.hasKey(kQuality.name)) {
    const int stored = prefs.getInt(kQuality.name, kQuality.def);
    // A stored level out of range is passed over and replaced below.
    if (stored >= 0 && stored < engine::Window::kQualityLevels) return stored;
  }
  // Returning before setInt keeps a run without a renderer from storing a choice.
  if (glRenderer.empty()) return -1;
  const int chosen = automaticQuality(glRenderer, renderThreads);
  prefs.setInt(kQuality.name, chosen);
  return chosen;
}

unsigned softwareRenderThreads() {
  if (const char* env = std::getenv("LP_NUM_THREADS"); env && *env) {
    unsigned n = 0;
    auto [p, ec] = std::from_chars(env, env + std::strlen(env), n);
    // "4" gives 4 and "0" gives 1, but "4x" falls through to the cores.
    if (ec == std::errc() && *p == '\0') return n == 0 ? 1 : n;
  }
  unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown.
  return cores == 0 ? 1 : cores;
}

}  // namespace app
