#include "app/Quality.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/render/Renderer.h"

namespace app {

int automaticQuality(std::string_view glRenderer, unsigned renderThreads) {
  return engine::Renderer::softwareRasteriser(glRenderer) && renderThreads <= 2 ? 1 : 3;
}

unsigned softwareRenderThreads() {
  if (const char* env = std::getenv("LP_NUM_THREADS"); env && *env) {
    unsigned n = 0;
    auto [p, ec] = std::from_chars(env, env + std::strlen(env), n);
    if (ec == std::errc() && *p == '\0') return n == 0 ? 1 : n;
  }
  unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace app
