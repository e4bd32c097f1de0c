#pragma once
// Shows finished frames in a window by copying their pixels into it.
//
// A software GL driver's buffer swap waits until the frame just drawn is
// rasterised, so the game thread and the driver's raster threads take turns.
// Drawn into buffers of its own instead, the game shows the frame before
// while the driver still rasterises the current one (see
// Renderer::presentByCopy for what keeps the read from waiting).
#include <cstddef>
#include <cstdint>

struct SDL_Window;

namespace engine {

// Turns `height` rows of `width` 32-bit pixels (rows `pitch` bytes apart)
// upside down in place, swapping the first and third byte of each pixel
// when asked (RGBA to BGRA).
void flipFrameRows(uint8_t* pixels, size_t pitch, int width, int height, bool swapRedBlue);

class WindowCopyPresenter {
 public:
  // False when the window's pixels cannot be had in a 32-bit layout.
  bool start(SDL_Window* window);

  // Copies the finished single-sample RGBA8 colour of framebuffer `fbo`
  // (`width` x `height`, GL rows bottom first) into the window. Leaves the
  // draw framebuffer as it is. False when the window's pixels cannot be had.
  bool show(unsigned fbo, int width, int height);

 private:
  SDL_Window* window_ = nullptr;
};

}  // namespace engine
