/*
 * Finds TrueType files by name, maps them into memory and turns strings into textured quads.
 * Font::get resolves a name through locate and fromFile and keeps the result in a cache shared by
 * the process. layout then decodes the text, breaks it into lines and places the glyphs, taking
 * their metrics from the atlas of the requested size and having bake draw each glyph the first
 * time it is needed. Glyph boxes count y from the top of the atlas while the texture stores its
 * bottom row first, so bake and layout must flip y in the same way.
 */
#include "engine/ui/Font.h"

#include <fcntl.h>
#include <stb/stb_truetype.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {

// The lead byte gives the sequence length, and each following byte adds its low six bits: E2 82 AC
// becomes 0x2000 + 0x80 + 0x2C = 0x20AC. A stray continuation byte, or a sequence cut off by the
// end of the string, gives U+FFFD and advances one byte, so the loop always moves on and never
// reads past the end.
void decodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = uint8_t(s[i]);
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < s.size()) {
      cp = ((c & 0x1fu) << 6) | (uint8_t(s[i + 1]) & 0x3fu);
      n = 2;
    } else if ((c >> 4) == 14 && i + 2 < s.size()) {
      cp = ((c & 0x0fu) << 12) | ((uint8_t(s[i + 1]) & 0x3fu) << 6) | (uint8_t(s[i + 2]) & 0x3fu);
      n = 3;
    } else if ((c >> 3) == 30 && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((uint8_t(s[i + 1]) & 0x3fu) << 12) |
           ((uint8_t(s[i + 2]) & 0x3fu) << 6) | (uint8_t(s[i + 3]) & 0x3fu);
      n = 4;
    }
    out.push_back(cp);
    i += n;
  }
}

// Characters outside the atlas set, U+FFFD included, come back as the '?' glyph. The result is
// null only if '?' itself has no entry, so callers still test it.
const FontAtlas::Glyph* FontAtlas::find(uint32_t cp) const {
  auto it = glyphs.find(cp);
  if (it != glyphs.end()) return &it->second;
  it = glyphs.find('?');
  return it == glyphs.end() ? nullptr : &it->second;
}

namespace {

// Tries the file directly in `dir` before walking the whole tree, which is much slower. A missing
// directory or an iteration error ends in an empty string rather than an exception, since the
// calls take an error_code.
std::string findFileIn(const std::filesystem::path& dir, const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return {};
  auto direct = dir / file;
  if (std::filesystem::is_regular_file(direct, ec)) return direct.string();
  for (auto it = std::filesystem::recursive_directory_iterator(
           dir, std::filesystem::directory_options::skip_permission_denied, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->path().filename() == file && it->is_regular_file(ec)) return it->path().string();
  }
  return {};
}

// The order is the priority: locate stops at the first directory with a match, so fonts shipped
// with the content win over the environment's and the system's.
std::vector<std::filesystem::path> fontDirs() {
  std::vector<std::filesystem::path> dirs;
  dirs.push_back(contentPath("fonts"));
  if (const char* d = std::getenv("CURBSIDE_FONT_DIR"); d && *d) dirs.emplace_back(d);
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
    dirs.push_back(std::filesystem::path(home) / "fonts");
  else if (const char* h = std::getenv("HOME"); h && *h)
    dirs.push_back(std::filesystem::path(h) / ".local/share/fonts");
  // XDG's default when the variable is unset.
  std::string data = "/usr/local/share:/usr/share";
  if (const char* x = std::getenv("XDG_DATA_DIRS"); x && *x) data = x;
  size_t start = 0;
  // Splits at colons and skips empty parts: "/a::/b" gives /a/fonts and /b/fonts. The last part
  // ends at data.size(), which puts `start` one past it and ends the loop.
  while (start <= data.size()) {
    size_t end = data.find(':', start);
    if (end == std::string::npos) end = data.size();
    if (end > start)
      dirs.push_back(std::filesystem::path(data.substr(start, end - start)) / "fonts");
    start = end + 1;
  }
  return dirs;
}

// The mutex guards the map alone, not the atlases and scratch buffers inside the fonts. Entries
// are not removed here, so a cached font lives as long as the cache.
struct FontCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<Font>> byName;
};
FontCache& cache() {
  static FontCache c;
  return c;
}

}  // namespace

// A name ending in ".ttf" is taken as a content path and gets no directory search; other names
// have ".ttf" appended and are searched for.
std::string Font::locate(std::string_view name) {
  std::string n(name);
  if (n.ends_with(".ttf")) {
    std::error_code ec;
    std::string p = contentPath(n);
    return std::filesystem::is_regular_file(p, ec) ? p : std::string();
  }
  for (const auto& dir : fontDirs()) {
    std::string f = findFileIn(dir, n + ".ttf");
    if (!f.empty()) return f;
  }
  return {};
}

std::shared_ptr<Font> Font::fromFile(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    error = "cannot open font \"" + path + "\"";
    return nullptr;
  }
  // mmap rejects a length of zero, so an empty file is treated as a failed mapping and reported
  // below as not being a font. The mapping outlives the descriptor, which can be closed at once.
  void* mapped = st.st_size > 0 ? mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  std::shared_ptr<Font> f(new Font());
  f->path_ = path;
  // Set before the checks below, so that on a failed return the destructor of `f` releases the
  // mapping.
  if (mapped != MAP_FAILED) {
    f->data_ = static_cast<const uint8_t*>(mapped);
    f->size_ = size_t(st.st_size);
  }
  // `info` is not yet owned by the font and must be deleted by hand on failure. Once initialised
  // it points into the mapped bytes, so data_ has to stay mapped for as long as info_ is used.
  auto* info = new stbtt_fontinfo();
  if (!f->data_ || stbtt_GetFontOffsetForIndex(f->data_, 0) < 0 ||
      !stbtt_InitFont(info, f->data_, stbtt_GetFontOffsetForIndex(f->data_, 0))) {
    delete info;
    error = "not a TrueType font: \"" + path + "\"";
    return nullptr;
  }
  f->info_ = info;
  return f;
}

Font::~Font() {
  // info_ is a void pointer, and delete needs the real type.
  delete static_cast<stbtt_fontinfo*>(info_);
  if (data_) munmap(const_cast<uint8_t*>(data_), size_);
}

// The result is stored under the requested name even when it is the fallback or null, so a missing
// font is searched for and logged once rather than on every call. A fallback entry shares the
// default font's object and therefore its atlases.
std::shared_ptr<Font> Font::get(std::string_view name) {
  FontCache& c = cache();
  std::unique_lock lock(c.mutex);
  std::string key(name.empty() ? "DejaVuSans" : name);
  if (auto it = c.byName.find(key); it != c.byName.end()) return it->second;
  std::shared_ptr<Font> font;
  std::string path = locate(key), error;
  if (!path.empty()) font = fromFile(path, error);
  if (!font && key != "DejaVuSans") {
    Log::warning("Font \"" + key + "\" not found; using DejaVuSans");
    // The nested call takes the same mutex, which is not recursive, so it must be released first.
    // The nested key is the default name, which cannot enter this branch again.
    lock.unlock();
    font = get("DejaVuSans");
    lock.lock();
  } else if (!font) {
    Log::error("No font found (install fonts-dejavu-core): " + error);
  }
  c.byName[key] = font;
  return font;
}

// The atlas keeps a cell for every glyph of its set, sized from the glyph
// boxes alone; a glyph is drawn into its cell the first time a text lays it
// out, so start-up and headless runs rasterize only what they show.
FontAtlas& Font::atlas(int pixelSize) {
  // Clamping before the lookup lets all sizes above 160 share one atlas; layout makes up the
  // difference by scaling.
  pixelSize = std::clamp(pixelSize, 4, 160);
  auto it = atlases_.find(pixelSize);
  if (it != atlases_.end()) return *it->second;
  auto a = std::make_unique<FontAtlas>();
  a->pixelSize = pixelSize;
  auto* info = static_cast<stbtt_fontinfo*>(info_);
  // This scale makes ascent minus descent equal to the pixel size, so a line without its gap is
  // pixelSize high.
  a->scale = stbtt_ScaleForPixelHeight(info, float(pixelSize));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
  a->ascent = float(asc) * a->scale;
  a->descent = float(desc) * a->scale;
  a->lineGap = float(gap) * a->scale;

  // Latin-1 plus a few common symbols.
  static const uint32_t kExtra[] = {0x20AC, 0x2022, 0x2026, 0x2013, 0x2014, 0x2018, 0x2019,
                                    0x201C, 0x201D, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605};
  std::vector<uint32_t> codes;
  // 95 ASCII characters, 96 from the upper half of Latin-1 and 14 extras make 205 glyphs; the
  // control codes 127 to 159 are left out. A character must be added here to be drawn as itself
  // rather than as '?'.
  for (uint32_t c = 32; c < 127; ++c) codes.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) codes.push_back(c);
  codes.insert(codes.end(), std::begin(kExtra), std::end(kExtra));

  struct Box {
    int x0, y0, x1, y1, advance;
  };
  std::vector<Box> boxes(codes.size());
  int cellH = 1;
  for (size_t i = 0; i < codes.size(); ++i) {
    Box& b = boxes[i];
    int lsb = 0;
    stbtt_GetCodepointHMetrics(info, int(codes[i]), &b.advance, &lsb);
    stbtt_GetCodepointBitmapBox(info, int(codes[i]), a->scale, a->scale, &b.x0, &b.y0, &b.x1, &b.y1);
    cellH = std::max(cellH, b.y1 - b.y0 + 1);  // a blank row and column between glyphs
  }
  // Rows of glyphs, each as wide as it is, as tall as the tallest: the
  // smallest square that holds them all.
  auto place = [&](int side, auto&& at) {
    // Fills rows from left to right and reports whether the last row still fits. With side 64 and
    // cells 10 wide, six cells take 60 pixels and the seventh starts a new row. The same routine
    // serves for the trial runs and the final placement, so both agree on every position.
    int x = 0, y = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
      int w = boxes[i].x1 - boxes[i].x0 + 1;
      if (x + w > side) x = 0, y += cellH;
      at(i, x, y);
      x += w;
    }
    return y + cellH <= side;
  };
  int side = 64;
  while (!place(side, [](size_t, int, int) {}) && side < 4096) side *= 2;
  place(side, [&](size_t i, int x, int y) {
    const Box& b = boxes[i];
    a->glyphs[codes[i]] = {uint16_t(x), uint16_t(y), uint16_t(x + b.x1 - b.x0), uint16_t(y + b.y1 - b.y0),
                           float(b.x0), float(b.y0), float(b.x1), float(b.y1), float(b.advance) * a->scale, codes[i]};
  });
  // Coverage only (drawn as white with that alpha), painted in as glyphs are first used.
  a->texture = std::make_shared<Texture>(side, side, std::vector<uint8_t>(size_t(side) * size_t(side), 0),
                                         TextureFormat::Alpha);
  // Clamping stops samples at the border from wrapping to the opposite edge, and mipmaps would
  // blend glyphs that stand only one pixel apart.
  a->texture->wrap = TextureWrap::Clamp;
  a->texture->mipmaps = false;
  a->texture->name = "font " + std::to_string(pixelSize);
  // Taken before the move. The map owns the atlas through a pointer, so the reference stays valid
  // when later sizes make the map rehash.
  FontAtlas& ref = *a;
  atlases_[pixelSize] = std::move(a);
  return ref;
}

void Font::bake(FontAtlas& a, FontAtlas::Glyph& g) {
  // Set before the size test, so that a glyph without pixels is not tried again.
  g.baked = true;
  const int w = g.x1 - g.x0, h = g.y1 - g.y0;
  if (w <= 0 || h <= 0) return;
  bakeScratch_.assign(size_t(w) * size_t(h), 0);
  stbtt_MakeCodepointBitmap(static_cast<stbtt_fontinfo*>(info_), bakeScratch_.data(), w, h, w, a.scale, a.scale,
                            int(g.codepoint));
  // Rows bottom first for GL: atlas row y (from the top) is texture row side - 1 - y.
  const int side = a.texture->width();
  // The glyph's lowest row comes first in the texture. With side 256, y0 10 and h 20, the rows
  // touched are 226 to 245. The buffer is indexed from the start of the texture, not from the
  // first edited row.
  std::vector<uint8_t>& px = a.texture->editRows(side - g.y0 - h, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[size_t(side - 1 - (g.y0 + y)) * size_t(side) + size_t(g.x0 + x)] = bakeScratch_[size_t(y) * size_t(w) + size_t(x)];
}

// Works in two passes: the first cuts the code points into line spans, the second aligns each span
// and emits its quads. It overwrites the font's scratch members, and a size not used before builds
// its atlas here.
size_t Font::layout(std::string_view text, int pixelSize, const TextLayoutOptions& o,
                    std::vector<GlyphQuad>& out, Vec2* usedSize) {
  out.clear();
  FontAtlas& a = atlas(pixelSize);
  // Glyphs are baked at a clamped size; scale the layout to the asked one.
  float k = float(std::max(pixelSize, 1)) / float(a.pixelSize);
  decodeUtf8(text, codepoints_);
  const std::vector<uint32_t>& cps = codepoints_;
  lines_.clear();
  // Zero turns width wrapping off; newlines still break lines.
  float maxW = o.wrap && o.width > 0 ? o.width : 0;
  size_t start = 0;
  float w = 0;
  size_t lastSpace = SIZE_MAX;
  float widthAtSpace = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    uint32_t c = cps[i];
    if (c == '\n') {
      lines_.push_back({start, i, w});
      start = i + 1;
      w = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    const FontAtlas::Glyph* g = a.find(c);
    float adv = g ? g->advance * k : 0;
    // A space never starts a new line; it may hang over the edge. Requiring i > start keeps at
    // least one character on each line, so a box narrower than a glyph still makes progress.
    if (maxW > 0 && w + adv > maxW && i > start && c != ' ') {
      // Breaks at the last space, or inside the word when the line has none. With "aa bb", 10
      // pixels per character and a width of 40, the second b would reach 50: the first line
      // becomes "aa" with width 20, and the new line starts with the first b, measured again as
      // 10.
      if (lastSpace != SIZE_MAX && lastSpace > start) {
        lines_.push_back({start, lastSpace, widthAtSpace});
        // Carry the word after the space to the new line.
        start = lastSpace + 1;
        w = 0;
        for (size_t j = start; j < i; ++j) {
          const FontAtlas::Glyph* gj = a.find(cps[j]);
          w += gj ? gj->advance * k : 0;
        }
      } else {
        lines_.push_back({start, i, w});
        start = i;
        w = 0;
      }
      lastSpace = SIZE_MAX;
    }
    if (c == ' ') {
      lastSpace = i;
      widthAtSpace = w;
    }
    w += adv;
  }
  // The last line has no newline to close it. Empty text also gets one empty line here, so
  // lineCount is at least 1 below.
  lines_.push_back({start, cps.size(), w});

  float lh = a.lineHeight() * k * o.lineSpacing;
  float glyphH = (a.ascent - a.descent) * k;
  size_t lineCount = lines_.size();
  if (o.truncate && o.height > 0) {
    // The first line needs glyphH and each further one lh: with 20, 24 and a height of 70, 50 / 24
    // gives 2, plus 1 makes 3 lines. One line is kept even in a box too low for it, and the 1e-3
    // floor prevents division by zero when the line spacing is 0.
    size_t fit = o.height >= glyphH ? size_t((o.height - glyphH) / std::max(lh, 1e-3f)) + 1 : 1;
    lineCount = std::min(lineCount, std::max<size_t>(fit, 1));
  }
  float total = glyphH + lh * float(lineCount - 1);
  // Depends on the order of TextAnchor, three columns per row: MiddleRight is 5, so column 2 and
  // row 1.
  int col = int(o.alignment) % 3, row = int(o.alignment) / 3;
  float top = 0;
  // y goes up, so moving down is negative: a box 100 high with 40 of text starts at -30 when
  // centred and -60 at the bottom. With a height of 0 the middle row centres the text on the
  // origin.
  if (row == 1) top = -(o.height - total) * 0.5f;
  if (row == 2) top = -(o.height - total);
  float widest = 0;
  for (size_t li = 0; li < lineCount; ++li) {
    const LineSpan& L = lines_[li];
    // Trailing spaces do not count for alignment.
    float lw = L.width;
    for (size_t j = L.end; j > L.begin && cps[j - 1] == ' ';) {
      --j;
      const FontAtlas::Glyph* g = a.find(' ');
      lw -= g ? g->advance * k : 0;
    }
    widest = std::max(widest, lw);
    float x = 0;
    // Without a box width each line is its own box, so x stays 0 for every alignment.
    float boxW = o.width > 0 ? o.width : lw;
    if (col == 1) x = (boxW - lw) * 0.5f;
    if (col == 2) x = boxW - lw;
    float baseline = top - a.ascent * k - lh * float(li);
    for (size_t j = L.begin; j < L.end; ++j) {
      FontAtlas::Glyph* g = a.find(cps[j]);
      if (!g) continue;
      // Glyphs without pixels get no quad but still advance x below.
      if (g->x1 > g->x0 && cps[j] != ' ') {
        if (!g->baked) bake(a, *g);
        float side = float(a.texture->width());
        GlyphQuad q;
        // The glyph offsets count y downwards from the baseline, so the bottom offset yoff2 gives
        // the minimum. With a baseline of -15 and offsets of -12 and 3, the quad spans -18 to -3.
        q.min = {x + g->xoff * k, baseline - g->yoff2 * k};
        q.max = {x + g->xoff2 * k, baseline - g->yoff * k};
        q.uvMin = {float(g->x0) / side, 1.0f - float(g->y1) / side};
        q.uvMax = {float(g->x1) / side, 1.0f - float(g->y0) / side};
        out.push_back(q);
      }
      x += g->advance * k;
    }
  }
  if (usedSize) *usedSize = {widest, total};
  return out.size();
}

// Runs a full layout and discards the quads, so newlines count towards the height and the measured
// glyphs are also drawn into the atlas.
Vec2 Font::measure(std::string_view text, int pixelSize, float lineSpacing) {
  std::vector<GlyphQuad> scratch;
  TextLayoutOptions o;
  o.wrap = false;
  o.lineSpacing = lineSpacing;
  Vec2 size;
  layout(text, pixelSize, o, scratch, &size);
  return size;
}

}  // namespace engine
