#pragma once
// TrueType fonts (stb_truetype) baked into glyph atlases per pixel size,
// and the text layout shared by UI texts and immediate labels.
//
// Fonts by name: "DejaVuSans" and "DejaVuSans-Bold" are looked up in
// content/fonts/, in $CURBSIDE_FONT_DIR and in the fonts folders of the
// system's data directories ($XDG_DATA_DIRS); a content path to a .ttf
// file works too. Unknown names fall back to the default font.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct GlyphQuad {
  Vec2 min, max;      // pixels, y up, relative to the layout origin
  Vec2 uvMin, uvMax;  // atlas coordinates
};

struct TextLayoutOptions {
  float width = 0;  // box, pixels (0 with no wrapping: unbounded)
  float height = 0;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  bool truncate = false;  // drop lines below the box
  float lineSpacing = 1.0f;
};

class FontAtlas {
 public:
  int pixelSize = 0;
  float scale = 0;                              // font units to pixels
  float ascent = 0, descent = 0, lineGap = 0;  // pixels (descent negative)
  std::shared_ptr<Texture> texture;
  struct Glyph {
    uint16_t x0, y0, x1, y1;  // atlas pixels (y from the top)
    float xoff, yoff, xoff2, yoff2, advance;
    uint32_t codepoint = 0;
    bool baked = false;  // drawn into the atlas yet
  };
  std::unordered_map<uint32_t, Glyph> glyphs;
  const Glyph* find(uint32_t codepoint) const;
  Glyph* find(uint32_t codepoint) { return const_cast<Glyph*>(std::as_const(*this).find(codepoint)); }
  float lineHeight() const { return ascent - descent + lineGap; }
};

class Font {
 public:
  // Cached per process; nullptr only when no font file can be found at all.
  static std::shared_ptr<Font> get(std::string_view name = "DejaVuSans");
  static std::shared_ptr<Font> fromFile(const std::string& path, std::string& error);
  // Where a font name was found ("" when not).
  static std::string locate(std::string_view name);

  const std::string& path() const { return path_; }
  // The atlas for a pixel size (clamped to 4 .. 160): made on first use,
  // each glyph drawn into it when a layout first places it.
  FontAtlas& atlas(int pixelSize);

  // Lays `text` (UTF-8) out in a box; glyph quads are in pixels with the
  // origin at the box's top-left corner (y up, so rows go negative).
  // Returns the number of quads written into `out` (cleared first).
  size_t layout(std::string_view text, int pixelSize, const TextLayoutOptions& options,
                std::vector<GlyphQuad>& out, Vec2* usedSize = nullptr);
  // Width and height the text needs without wrapping.
  Vec2 measure(std::string_view text, int pixelSize, float lineSpacing = 1.0f);

  ~Font();

 private:
  Font() = default;
  std::string path_;
  // The file, mapped read-only: only the tables and glyphs drawn are read in.
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  void* info_ = nullptr;  // stbtt_fontinfo
  std::unordered_map<int, std::unique_ptr<FontAtlas>> atlases_;
  // Scratch for layout, kept to avoid per-frame allocation.
  struct LineSpan {
    size_t begin, end;
    float width;
  };
  std::vector<LineSpan> lines_;
  std::vector<uint32_t> codepoints_;
  std::vector<uint8_t> bakeScratch_;
  void bake(FontAtlas& atlas, FontAtlas::Glyph& glyph);
};

// Decodes UTF-8; invalid bytes become U+FFFD.
void decodeUtf8(std::string_view text, std::vector<uint32_t>& out);

}  // namespace engine
