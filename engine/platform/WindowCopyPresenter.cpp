#include "engine/platform/WindowCopyPresenter.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Frame pixels are RGBA bytes; the window's are 32-bit with red either
// lowest or third. Anything else is left to the buffer swap.
bool redFirst(const SDL_PixelFormat& f) {
  return f.BytesPerPixel == 4 && f.Rmask == 0x000000ffu && f.Gmask == 0x0000ff00u &&
         f.Bmask == 0x00ff0000u;
}
bool blueFirst(const SDL_PixelFormat& f) {
  return f.BytesPerPixel == 4 && f.Bmask == 0x000000ffu && f.Gmask == 0x0000ff00u &&
         f.Rmask == 0x00ff0000u;
}

uint32_t redBlueSwapped(uint32_t p) {
  return (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
}

// Plain loops over whole rows, so the compiler does several pixels at once.
template <bool kSwapRedBlue>
void exchangeRows(uint32_t* __restrict top, uint32_t* __restrict bottom, size_t w) {
  for (size_t x = 0; x < w; ++x) {
    uint32_t a = top[x], b = bottom[x];
    if constexpr (kSwapRedBlue) a = redBlueSwapped(a), b = redBlueSwapped(b);
    top[x] = b;
    bottom[x] = a;
  }
}

template <bool kSwapRedBlue>
void flipRowsAs(uint8_t* pixels, size_t pitch, size_t w, int h) {
  // Window pixels are 32-bit words on 4-byte aligned rows.
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(pixels + size_t(y) * pitch); };
  for (int y = 0; y < h / 2; ++y) exchangeRows<kSwapRedBlue>(row(y), row(h - 1 - y), w);
  if constexpr (kSwapRedBlue) {
    if (h % 2 == 1) {
      uint32_t* middle = row(h / 2);
      for (size_t x = 0; x < w; ++x) middle[x] = redBlueSwapped(middle[x]);
    }
  }
}
}  // namespace

void flipFrameRows(uint8_t* pixels, size_t pitch, int width, int height, bool swapRedBlue) {
  if (swapRedBlue)
    flipRowsAs<true>(pixels, pitch, size_t(width), height);
  else
    flipRowsAs<false>(pixels, pitch, size_t(width), height);
}

// The window's pixels when they are a layout a frame can be copied into.
static SDL_Surface* fillableSurface(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);  // made again after a resize
  return surface && (redFirst(*surface->format) || blueFirst(*surface->format)) ? surface : nullptr;
}

bool WindowCopyPresenter::start(SDL_Window* window) {
  window_ = window;
  // The window's own pixels, not a texture drawn through another renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!fillableSurface(window)) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    Log::info(std::string("Window: frames go by buffer swap (no window pixels: ") +
              (surface ? SDL_GetPixelFormatName(surface->format->format) : SDL_GetError()) + ")");
    return false;
  }
  Log::info("Window: frames shown by copy while the next one is drawn");
  return true;
}

bool WindowCopyPresenter::show(unsigned fbo, int width, int height) {
  SDL_Surface* surface = fillableSurface(window_);
  if (!surface) return false;
  const int w = std::min(width, surface->w), h = std::min(height, surface->h);
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  const size_t pitch = size_t(surface->pitch);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, surface->pitch / 4);
  // Same byte order as the frame: a plain copy inside the driver.
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // GL rows start at the bottom, the window's at the top; red and blue
  // change places on the way when the window wants blue first.
  flipFrameRows(pixels, pitch, w, h, blueFirst(*surface->format));
  return SDL_UpdateWindowSurface(window_) == 0;
}

}  // namespace engine
