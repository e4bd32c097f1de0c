// What the GL texture holds after pixels change in place, read back from GL.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// Checks that a Texture's own pixels and its GL copy agree after rows are edited in place. The
// test first makes a headless Runtime and a GL context, since the calls here need one to be
// current. It then creates the GL texture, edits rows, and reads back through this helper, whose
// glTexture() call is the point where pending edits have to reach GL. Alpha textures are read from
// the red channel, one byte a texel, and a pack alignment of 1 keeps narrow mip rows from being
// padded past the end of the buffer.
std::vector<uint8_t> readBack(Texture& t, int level) {
  glBindTexture(GL_TEXTURE_2D, t.glTexture());
  const bool alpha = t.format() == TextureFormat::Alpha;
  int w = std::max(1, t.width() >> level), h = std::max(1, t.height() >> level);
  std::vector<uint8_t> out(size_t(w) * size_t(h) * (alpha ? 1 : 4));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

// Each case changes rows in place twice, uploading between the changes or
// not: GL must end with the pixels the texture has, at every mip level.
TEST(TextureUpload, PixelsChangedInPlaceReachTheGlTexture) {
  Runtime rt{{.headless = true}};
  ASSERT_TRUE(Window::get().ensureContext());
  struct Edit {
    int first, count;
    bool uploadAfter;
  };
  struct Case {
    const char* what;
    TextureFormat format;
    bool mipmaps;
    std::vector<Edit> edits;
  };
  const Case cases[] = {
      {"one byte a pixel, two bands uploaded apart", TextureFormat::Alpha, false, {{1, 2, true}, {5, 3, true}}},
      {"two bands uploaded together", TextureFormat::Alpha, false, {{6, 1, false}, {0, 2, true}}},
      {"four bytes a pixel", TextureFormat::Rgba, false, {{3, 2, true}, {7, 1, true}}},
      {"the whole picture through editPixels", TextureFormat::Rgba, false, {{0, 8, true}, {2, 1, true}}},
      {"with mipmaps the levels below follow", TextureFormat::Rgba, true, {{2, 2, true}, {6, 2, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int channels = c.format == TextureFormat::Alpha ? 1 : 4;
    Texture t(8, 8, std::vector<uint8_t>(size_t(64 * channels), 10), c.format);
    t.mipmaps = c.mipmaps;
    t.filtered = c.mipmaps;
    // Creates the GL texture before any edit, so the edits must update an existing texture and
    // can't simply ride along with the first upload. The mipmap and filter flags are set before
    // this call.
    ASSERT_NE(t.glTexture(), 0u);
    uint8_t value = 100;
    for (const Edit& e : c.edits) {
      // Both calls return the whole pixel buffer, not a slice: the loop below indexes it by
      // absolute row.
      std::vector<uint8_t>& px = e.count == 8 ? t.editPixels() : t.editRows(e.first, e.count);
      for (int y = e.first; y < e.first + e.count; ++y)
        for (int x = 0; x < 8 * channels; ++x) px[size_t(y * 8 * channels + x)] = uint8_t(value + y * 8 + x);
      // The new base differs from the last one and from the initial fill of 10, so stale rows show
      // up. The largest value written is 150 + 7 * 8 + 31 = 237, which still fits a byte.
      value += 50;
      if (e.uploadAfter) {
        EXPECT_EQ(readBack(t, 0), t.pixels());
        // Far surfaces are drawn in it: it follows every change.
        double sum = 0;
        // Steps one texel at a time, so only alpha or red is summed; dividing by 64 texels and by
        // 255 gives the 0 to 1 average.
        for (size_t i = 0; i < t.pixels().size(); i += size_t(channels)) sum += t.pixels()[i];
        EXPECT_NEAR(channels == 1 ? t.averageColor().a : t.averageColor().r, sum / 64 / 255, 1e-4);
      }
    }
    if (c.mipmaps) {
      // A texture built at once from the final pixels gives the expected chain, so no downscaling
      // formula is repeated here. Levels 1 to 3 are 4x4, 2x2 and 1x1.
      Texture whole(8, 8, t.pixels(), c.format);
      for (int level = 1; level < 4; ++level) {
        EXPECT_EQ(readBack(t, level), readBack(whole, level)) << level;
      }
    }
  }
}

}  // namespace
