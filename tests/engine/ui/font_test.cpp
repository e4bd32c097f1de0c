// Text layout: wrapping, alignment and sizes with the system font.
#include "engine/ui/Font.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

// Measures laid-out glyph quads to check wrapping, alignment, scaling and atlas painting. The
// layout tests pass text through Font::layout and reduce the quads to one bounding box, which
// starts inverted so that the first quad sets all four sides. Y is 0 at the top of the text box
// and falls downwards, so the tests negate it to get a depth. The atlas test goes one step further
// and sums the texels that the quads point at.
struct Extent {
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};
Extent extentOf(const std::vector<GlyphQuad>& q) {
  Extent e;
  for (auto& g : q) {
    e.minX = std::min(e.minX, g.min.x);
    e.maxX = std::max(e.maxX, g.max.x);
    e.minY = std::min(e.minY, g.min.y);
    e.maxY = std::max(e.maxY, g.max.y);
  }
  return e;
}

TEST(Font, FindsTheSystemFontsByName) {
  auto regular = Font::get("DejaVuSans");
  auto bold = Font::get("DejaVuSans-Bold");
  ASSERT_NE(regular, nullptr);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(regular->path(), bold->path());
  // Compares pointers: an unknown name yields the very same font object as DejaVuSans, not null.
  EXPECT_EQ(Font::get("NoSuchFont"), regular) << "unknown names fall back";
}

TEST(Font, WrapsAndAlignsInsideTheBox) {
  auto f = Font::get();
  ASSERT_NE(f, nullptr);
  std::vector<GlyphQuad> q;
  TextLayoutOptions o;
  o.width = 120;
  o.height = 200;
  Vec2 used;
  f->layout("the quick brown fox jumps over the lazy dog", 20, o, q, &used);
  Extent e = extentOf(q);
  // Half a pixel of slack over the 120 wide box allows for glyph edges that stick out a little.
  EXPECT_LE(e.maxX, 120.5f);
  EXPECT_GT(-e.minY, 60.0f) << "several lines";
  // The sentence has 43 characters, 8 of them spaces, which leaves 35 quads.
  EXPECT_EQ(q.size(), 35u) << "spaces draw nothing";
  // Overflow keeps one line.
  o.wrap = false;
  // Reuses q, so layout must replace the old quads: leftovers from the wrapped text, deeper than
  // 60, would break the one-line check below.
  f->layout("the quick brown fox jumps over the lazy dog", 20, o, q);
  EXPECT_GT(extentOf(q).maxX, 300.0f);
  EXPECT_GT(extentOf(q).minY, -30.0f);
  // Alignment table: the text's centre moves with the anchor.
  for (TextAnchor a : {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight,
                       TextAnchor::UpperCenter, TextAnchor::MiddleLeft}) {
    TextLayoutOptions b;
    b.width = 400;
    b.height = 100;
    b.alignment = a;
    f->layout("Hi", 24, b, q);
    Extent x = extentOf(q);
    float centreX = (x.minX + x.maxX) * 0.5f, centreY = -(x.minY + x.maxY) * 0.5f;
    // Relies on the anchors being numbered row by row, three to a row: value 4 gives column 1 and
    // row 1, the middle of the box.
    int col = int(a) % 3, row = int(a) / 3;
    SCOPED_TRACE(int(a));
    if (col == 0) {
      EXPECT_LT(x.minX, 5.0f);
    }
    if (col == 1) {
      EXPECT_NEAR(centreX, 200, 3);
    }
    if (col == 2) {
      EXPECT_GT(x.maxX, 392.0f);
    }
    if (row == 0) {
      EXPECT_LT(-x.maxY, 10.0f);
    }
    if (row == 1) {
      // The vertical tolerance is wider than the horizontal one because the ink of "Hi" need not
      // sit at the exact middle of its line.
      EXPECT_NEAR(centreY, 50, 6);
    }
    if (row == 2) {
      EXPECT_GT(-x.minY, 90.0f);
    }
  }
}

TEST(Font, BiggerSizesMeasureBigger) {
  auto f = Font::get();
  ASSERT_NE(f, nullptr);
  Vec2 small = f->measure("Total Score is :   1234", 12);
  Vec2 big = f->measure("Total Score is :   1234", 36);
  // 36 / 12 is 3; the 0.3 of slack leaves room for sizes that don't scale exactly.
  EXPECT_NEAR(big.x / small.x, 3.0f, 0.3f);
  EXPECT_NEAR(big.y / small.y, 3.0f, 0.3f);
  // Two lines are taller than one.
  EXPECT_GT(f->measure("a\nb", 20).y, f->measure("a", 20).y * 1.8f);
}

// Glyphs are drawn into the atlas when first laid out, into their own
// cells: the quads' texture rectangles cover exactly the coverage drawn.
TEST(Font, GlyphsArePaintedIntoTheAtlasWhenFirstLaidOut) {
  auto f = Font::get();
  ASSERT_NE(f, nullptr);
  FontAtlas& atlas = f->atlas(37);  // a size nothing else uses
  auto coverage = [&](const GlyphQuad& q) {
    const Texture& t = *atlas.texture;
    // Turns the quad's 0 to 1 texture coordinates into texel indices; the upper bounds are
    // exclusive in the loops below.
    int x0 = int(q.uvMin.x * float(t.width())), x1 = int(q.uvMax.x * float(t.width()));
    int y0 = int(q.uvMin.y * float(t.height())), y1 = int(q.uvMax.y * float(t.height()));
    float sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += t.pixel(x, y).a;
    return sum;
  };
  // find returns an entry for a glyph that is not painted yet, so its place is known before any
  // layout.
  EXPECT_FALSE(atlas.find('W')->baked);
  EXPECT_FALSE(atlas.find('i')->baked);
  std::vector<GlyphQuad> quads;
  ASSERT_EQ(f->layout("W", 37, {}, quads), 1u);
  EXPECT_TRUE(atlas.find('W')->baked);
  EXPECT_FALSE(atlas.find('i')->baked) << "only what is laid out";
  // Kept as the reference: the W must still sum to this once the i has been painted.
  float w = coverage(quads[0]);
  EXPECT_GT(w, 20.0f);
  // The quads come back in text order, so index 0 is the i and index 1 the W.
  ASSERT_EQ(f->layout("iW", 37, {}, quads), 2u);
  EXPECT_GT(coverage(quads[0]), 5.0f);
  EXPECT_LT(coverage(quads[0]), w) << "an i covers less than a W, in its own cell";
  EXPECT_FLOAT_EQ(coverage(quads[1]), w) << "painted once, unchanged by later glyphs";
}

}  // namespace
