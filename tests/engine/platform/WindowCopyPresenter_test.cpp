#include "engine/platform/WindowCopyPresenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A frame as GL reads it (bottom row first), each pixel R, G, B, A with R
// naming its column and G its row; rows padded to `pitch` with 0xEE.
std::vector<uint32_t> glRows(int w, int h, size_t pitch) {
  std::vector<uint32_t> words(pitch * size_t(h) / 4, 0xEEEEEEEEu);
  auto* px = reinterpret_cast<uint8_t*>(words.data());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = px + size_t(y) * pitch + size_t(x) * 4;
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 200, p[3] = 255;
    }
  return words;
}

TEST(WindowCopyPresenter, FramesArriveTopRowFirstInTheWindowsByteOrder) {
  struct Case {
    int w, h;
    size_t pitch;
    bool blueFirst;
  };
  for (Case c : {Case{3, 3, 12, false}, Case{3, 4, 12, true}, Case{2, 5, 16, true}, Case{1, 1, 4, true}}) {
    std::vector<uint32_t> words = glRows(c.w, c.h, c.pitch);
    auto* px = reinterpret_cast<uint8_t*>(words.data());
    engine::flipFrameRows(px, c.pitch, c.w, c.h, c.blueFirst);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const uint8_t* p = px + size_t(y) * c.pitch + size_t(x) * 4;
        const int glRow = c.h - 1 - y;  // the window's top row is GL's last
        EXPECT_EQ(p[c.blueFirst ? 2 : 0], x) << c.w << "x" << c.h << " at " << x << "," << y;
        EXPECT_EQ(p[1], glRow) << c.w << "x" << c.h << " at " << x << "," << y;
        EXPECT_EQ(p[c.blueFirst ? 0 : 2], 200);
        EXPECT_EQ(p[3], 255);
      }
      // Row padding is the window's, never written.
      for (size_t b = size_t(c.w) * 4; b < c.pitch; ++b) EXPECT_EQ(px[size_t(y) * c.pitch + b], 0xEE);
    }
  }
}

}  // namespace
