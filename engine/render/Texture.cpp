/*
 * Keeps pictures as bytes in memory, hands them to OpenGL when a texture name is first asked for,
 * and cuts sprites out of them. A picture's bytes are given outright, decoded from an image file,
 * or painted by a function that runs when somebody reads them. Reading, editing and uploading
 * share the same byte buffer and the same record of changed rows. After a whole upload, a picture
 * that can be made again gives up its bytes and gets its maker back, so a later read or a new GL
 * context rebuilds it. Edited pictures lose that maker and keep their bytes.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/Registry.h"
#include "engine/platform/Window.h"

namespace engine {

namespace gl {
// The number identifies the current GL context: zero or less means there is none, and a change
// means texture names made earlier are void.
int contextGeneration() {
  return Window::glContextGeneration();
}
}  // namespace gl

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : Texture(width, height, std::move(rgba), TextureFormat::Rgba) {}

Texture::Texture(int width, int height, std::vector<uint8_t> pixels, TextureFormat format)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), pixels_(std::move(pixels)) {
  // The size and format are set before this, as the byte count follows from them. Short input is
  // filled up with 255, opaque white, and long input is cut, so uploads can't read past the end.
  pixels_.resize(byteCount(), 255);
}

// The painter is kept twice: `paint_` is the pending job, cleared once run, and `source_` the
// lasting recipe that rearms it after an upload. It may therefore run several times and should
// give the same picture each time.
Texture::Texture(int width, int height, Paint paint)
    : width_(std::max(1, width)), height_(std::max(1, height)), paint_(paint), source_(std::move(paint)) {}

// Runs a pending painter first, so even a const read can be slow. The reference is to the live
// buffer, which a later whole upload may empty; don't hold it across glTexture().
const std::vector<uint8_t>& Texture::pixels() const {
  if (paint_) {
    pixels_ = paint_();
    paint_ = nullptr;
    pixels_.resize(byteCount(), 255);
  }
  return pixels_;
}

Texture::~Texture() {
  // A name from an earlier context must not be deleted: the current one may have given the same
  // number to another texture.
  if (gl_ && glGeneration_ == gl::contextGeneration() && gl::contextGeneration() > 0)
    glDeleteTextures(1, &gl_);
}

// Returns the whole buffer, not just the asked rows; the caller may write to those rows alone, as
// others may not be sent. Rows out of range are clamped: with a height of 64, first -4 and count
// 10 mark rows 0 to 5.
std::vector<uint8_t>& Texture::editRows(int first, int count) {
  pixels();
  // Without this the next whole upload would drop the bytes, and painting them again would lose
  // the edit.
  source_ = nullptr;
  int begin = std::clamp(first, 0, height_), end = std::clamp(first + count, begin, height_);
  if (!dirty_ || changedBegin_ >= changedEnd_) {
    changedBegin_ = begin;
    changedEnd_ = end;
  } else {
    // One span covers all edits since the last upload. Rows 0 to 5 and then 20 to 29 become 0 to
    // 29, the untouched ones between included.
    changedBegin_ = std::min(changedBegin_, begin);
    changedEnd_ = std::max(changedEnd_, end);
  }
  dirty_ = true;
  return pixels_;
}

// Sends only the changed rows into the storage the texture already has;
// false when it must be made whole (new, resized or with mipmaps).
bool Texture::uploadRows() {
  if (changedBegin_ == 0 && changedEnd_ >= height_) return false;
  // A partial update would leave the smaller mipmap levels showing the old picture.
  if (filtered && mipmaps) return false;
  glBindTexture(GL_TEXTURE_2D, gl_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool alpha = format_ == TextureFormat::Alpha;
  const size_t rowBytes = size_t(width_) * (alpha ? 1 : 4);
  // An empty span sends nothing and still counts as done. The bytes are read directly, without
  // pixels(), because a partial span comes from editRows(), which has already run any painter.
  if (changedEnd_ > changedBegin_)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, changedBegin_, width_, changedEnd_ - changedBegin_, alpha ? GL_RED : GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels_.data() + size_t(changedBegin_) * rowBytes);
  return true;
}

// Replaces picture, size and format together. Painter and source go too, or a later read would put
// the old picture back over this one. The span covers every row, which forces new storage of the
// new size.
void Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  pixels_ = std::move(rgba);
  paint_ = nullptr;
  source_ = nullptr;
  format_ = TextureFormat::Rgba;
  pixels_.resize(byteCount(), 255);
  dirty_ = true;
  changedBegin_ = 0, changedEnd_ = height_;
}

// Coordinates outside the picture give the nearest edge pixel. A one-channel texture reads as
// white with its byte as alpha, the same as the swizzle set in glTexture() gives a shader.
Color Texture::pixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  if (format_ == TextureFormat::Alpha) return {1, 1, 1, pixels()[size_t(y) * size_t(width_) + size_t(x)] / 255.0f};
  const uint8_t* p = &pixels()[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color Texture::meanColor() const {
  const std::vector<uint8_t>& px = pixels();
  const int channels = format_ == TextureFormat::Alpha ? 1 : 4;
  // Channel by channel, a pixel at a time: every whole upload asks it.
  uint64_t sum[4] = {};
  // The sums are 64 bits wide, since 32 would overflow past about 16.8 million white pixels. Both
  // sides are at least 1, so the pixel count divided by below isn't zero.
  for (size_t i = 0; i < px.size(); i += size_t(channels))
    for (int c = 0; c < channels; ++c) sum[c] += px[i + size_t(c)];
  const float scale = 1.0f / (255.0f * float(px.size() / size_t(channels)));
  if (channels == 1) return {1, 1, 1, float(sum[0]) * scale};
  return {float(sum[0]) * scale, float(sum[1]) * scale, float(sum[2]) * scale, float(sum[3]) * scale};
}

// Follows uploads, not edits: a whole upload stores the mean at once, a partial one marks it
// stale, and it is worked out here on the next request.
Color Texture::averageColor() {
  if (averageStale_) {
    average_ = meanColor();
    averageStale_ = false;
  }
  return average_;
}

// Each level a 2 x 2 box filter of the one above, made here: the GL's own
// generator compiles a blit shader on first use, which on a software
// renderer costs more than the whole first frame of a menu.
void Texture::uploadMipmaps() {
  const int channels = format_ == TextureFormat::Alpha ? 1 : 4;
  const GLenum layout = format_ == TextureFormat::Alpha ? GL_RED : GL_RGBA;
  const GLint internal = format_ == TextureFormat::Alpha ? GL_R8 : GL_RGBA8;
  std::vector<uint8_t> above = pixels(), below;
  int w = width_, h = height_;
  for (int level = 1; w > 1 || h > 1; ++level) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    below.resize(size_t(nw) * size_t(nh) * size_t(channels));
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x) {
        // The clamps matter once a side has shrunk to 1: both samples then fall on the same texel.
        // On odd sides the last column or row is left out, so a width of 5 uses columns 0 to 3.
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        auto at = [&](int px, int py, int c) { return unsigned(above[(size_t(py) * size_t(w) + size_t(px)) * size_t(channels) + size_t(c)]); };
        // Adding 2 before dividing rounds to nearest; without it each level would come out
        // slightly darker than the last.
        for (int c = 0; c < channels; ++c)
          below[(size_t(y) * size_t(nw) + size_t(x)) * size_t(channels) + size_t(c)] =
              uint8_t((at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c) + 2) / 4);
      }
    glTexImage2D(GL_TEXTURE_2D, level, internal, nw, nh, 0, layout, GL_UNSIGNED_BYTE, below.data());
    above.swap(below);
    w = nw;
    h = nh;
  }
}

// Brings the GL copy up to date and returns its name, or 0 with no context. It binds the texture
// only when it has something to send, so callers must bind it themselves.
uint32_t Texture::glTexture() {
  int gen = gl::contextGeneration();
  if (gen <= 0) return 0;
  if (glGeneration_ != gen) {
    gl_ = 0;  // belonged to a context that is gone
    dirty_ = true;
  }
  if (!gl_) {
    glGenTextures(1, &gl_);
    glGeneration_ = gen;
    // A new name has no storage to update, so the full span makes uploadRows() refuse and the
    // whole path below run.
    changedBegin_ = 0, changedEnd_ = height_;
  }
  if (dirty_ && uploadRows()) {
    dirty_ = false;
    averageStale_ = true;
    changedBegin_ = changedEnd_ = 0;
  }
  if (dirty_) {
    // Taken now, while the bytes are here; asking after they are dropped would mean painting or
    // decoding the picture again.
    average_ = meanColor();
    averageStale_ = false;
    glBindTexture(GL_TEXTURE_2D, gl_);
    // GL's default of 4 expects padded rows: a one-channel picture 5 wide would be read as 8 bytes
    // a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format_ == TextureFormat::Alpha) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels().data());
      // Red, green and blue read as 1 and alpha takes the stored byte, so shaders need no special
      // case for one-channel textures.
      const GLint white[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   pixels().data());
    }
    // Wrap and filter settings reach GL only here, in a whole upload. Set them before the first
    // glTexture() call.
    GLint wrapMode = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    if (filtered && mipmaps) {
      uploadMipmaps();
      // Nearest mip level: trilinear costs twice the texel fetches in software.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else if (filtered) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    dirty_ = false;
    changedBegin_ = changedEnd_ = 0;
    if (source_) {
      // GL has them now; made again should someone read them.
      std::vector<uint8_t>().swap(pixels_);
      // A copy, so `source_` remains for the next round, such as after a change of context.
      paint_ = source_;
    }
  }
  return gl_;
}

// Asks stb for four channels whatever the file holds. On failure it returns null with the reason
// in `error`.
std::shared_ptr<Texture> Texture::decode(const uint8_t* data, size_t size, std::string& error) {
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
  if (!px) {
    error = std::string("not an image (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  // Rows bottom first, as GL samples them.
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  // With three rows, row 0 of the result is the file's row 2, and row 2 is its row 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(px + size_t(h - 1 - y) * size_t(w) * 4, size_t(w) * 4,
                rgba.begin() + std::ptrdiff_t(size_t(y) * size_t(w) * 4));
  stbi_image_free(px);
  return std::make_shared<Texture>(w, h, std::move(rgba));
}

std::shared_ptr<Texture> Texture::load(const std::string& path, std::string& error) {
  if (path.rfind("builtin/", 0) == 0) {
    auto t = builtin(path.substr(8));
    if (!t) error = "unknown built-in texture \"" + path + "\"";
    return t;
  }
  std::vector<uint8_t> bytes;
  if (!readWholeFile(contentPath(path), bytes)) {
    error = "cannot open image \"" + path + "\"";
    return nullptr;
  }
  auto t = decode(bytes.data(), bytes.size(), error);
  if (!t) {
    error = "image \"" + path + "\": " + error;
    return nullptr;
  }
  t->name = path;
  // Captures the path by value, as it outlives this call. Bytes decoded above stay until the first
  // whole upload, after which a read opens the file again.
  t->source_ = [path] {
    std::vector<uint8_t> again;
    std::string ignored;
    if (readWholeFile(contentPath(path), again))
      if (auto decoded = decode(again.data(), again.size(), ignored)) return std::move(decoded->pixels_);
    return std::vector<uint8_t>();  // gone meanwhile: white
  };
  return t;
}

// ---- procedural pictures ----
namespace {

// Unsigned arithmetic wraps by definition, so the same cell and seed give the same value
// everywhere. The 24 bits kept fit a float exactly; the result lies in 0 to 1, both included.
float hash2(int x, int y, int seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffffff) / float(0xffffff);
}

// Smooth value noise that tiles every `period` cells.
float valueNoise(float x, float y, int period, int seed) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  auto at = [&](int i, int j) {
    // Adding the period before the second remainder handles negative cells: with a period of 8,
    // cell -1 becomes 7 and cell 8 becomes 0.
    return hash2(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Each octave doubles the cells and halves the weight. The cell counts 8, 16, 32 and 64 are whole
// across the picture, which is why it tiles. The weights add up to 0.9375, so the sum stays below
// 1.
float fbm(float u, float v, int seed) {  // u, v in [0, 1), tiles
  float sum = 0, amp = 0.5f;
  int period = 8;
  for (int o = 0; o < 4; ++o) {
    sum += amp * valueNoise(u * float(period), v * float(period), period, seed + o);
    amp *= 0.5f;
    period *= 2;
  }
  return sum;
}

struct Canvas {
  int w, h;
  std::vector<uint8_t> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 255) {}
  // Clamps and rounds the colours, 0.5 becoming 128, but doesn't check x and y.
  void set(int x, int y, float r, float g, float b, float a = 1) {
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = uint8_t(std::clamp(r, 0.0f, 1.0f) * 255 + 0.5f);
    p[1] = uint8_t(std::clamp(g, 0.0f, 1.0f) * 255 + 0.5f);
    p[2] = uint8_t(std::clamp(b, 0.0f, 1.0f) * 255 + 0.5f);
    p[3] = uint8_t(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
  }
};

// Signed distance to the edge, negative inside. With half sides 31 and radius 16, the centre gives
// -31 and the point (31, 0) gives 0.
float roundedBoxSdf(float px, float py, float hx, float hy, float r) {
  float qx = std::abs(px) - hx + r, qy = std::abs(py) - hy + r;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance to the nearest point of the segment; callers subtract a half width to get a stroke with
// round ends. The two ends must differ, or the division is 0 / 0.
float segmentSdf(float px, float py, float ax, float ay, float bx, float by) {
  float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
  float t = std::clamp((pax * bax + pay * bay) / (bax * bax + bay * bay), 0.0f, 1.0f);
  float dx = pax - bax * t, dy = pay - bay * t;
  return std::sqrt(dx * dx + dy * dy);
}

constexpr int kPictureSize = 256;

// One of the known names (see makeTexture).
std::vector<uint8_t> paintTexture(const std::string& name) {
  const int n = kPictureSize;
  Canvas c(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float u = (float(x) + 0.5f) / n, v = (float(y) + 0.5f) / n;
      if (name == "asphalt" || name == "road") {
        float g = 0.30f + 0.10f * fbm(u, v, 11) + 0.06f * (hash2(x, y, 3) - 0.5f);
        float r = g, gg = g, b = g * 1.03f;
        if (name == "road") {
          // Lanes run along v: edge lines and a dashed centre line.
          float du = std::abs(u - 0.5f);
          // Four dashes per tile, each painted for 35 of its 64 rows.
          bool centre = du < 0.012f && std::fmod(v * 4.0f, 1.0f) < 0.55f;
          bool edge = std::abs(du - 0.44f) < 0.012f;
          if (centre) r = 0.92f, gg = 0.78f, b = 0.25f;
          if (edge) r = gg = b = 0.88f;
          if (u < 0.03f || u > 0.97f) r = gg = b = 0.55f;  // kerb
        }
        c.set(x, y, r, gg, b);
      } else if (name == "concrete") {
        float g = 0.62f + 0.08f * fbm(u, v, 21) + 0.03f * (hash2(x, y, 5) - 0.5f);
        bool seam = (x % 64) < 2 || (y % 64) < 2;
        if (seam) g *= 0.78f;
        c.set(x, y, g, g * 0.99f, g * 0.96f);
      } else if (name == "grass") {
        float f = fbm(u, v, 31), d = hash2(x, y, 7);
        c.set(x, y, 0.20f + 0.10f * f, 0.42f + 0.18f * f + 0.06f * d, 0.14f + 0.05f * f);
      } else if (name == "facade") {
        // 4 x 4 windows per tile; alpha marks glass so night scenes can light it.
        int cx = x % 64, cy = y % 64;
        // In each 64-pixel cell the window takes 40 x 40 pixels. Its frame is 2 pixels wide, with
        // a 2-pixel bar down the middle.
        bool window = cx >= 12 && cx < 52 && cy >= 14 && cy < 54;
        float wall = 0.78f + 0.06f * fbm(u, v, 41);
        if (window) {
          bool frame = cx < 14 || cx >= 50 || cy < 16 || cy >= 52 || (cx >= 31 && cx < 33);
          // Hashed by window rather than by pixel, so a whole pane shares one state: a hash of 0.4
          // gives alpha 0.45 throughout.
          float lit = hash2(x / 64, y / 64, 9);
          if (frame) {
            c.set(x, y, 0.25f, 0.26f, 0.28f);
          } else {
            float sky = 0.35f + 0.35f * float(cy - 16) / 36.0f;
            // Alpha marks glass: 0 = a lit window at night, 0.8 = a dark one.
            float glow = lit > 0.55f ? 0.0f : (lit > 0.3f ? 0.45f : 0.8f);
            c.set(x, y, 0.20f + 0.2f * sky, 0.28f + 0.25f * sky, 0.38f + 0.3f * sky, glow);
          }
        } else {
          bool ledge = cy < 6;
          c.set(x, y, wall * (ledge ? 0.85f : 1.0f), wall * 0.96f * (ledge ? 0.85f : 1.0f),
                wall * 0.9f * (ledge ? 0.85f : 1.0f));
        }
      } else if (name == "checker") {
        bool on = ((x / 32) + (y / 32)) % 2 == 0;
        float g = on ? 0.9f : 0.25f;
        c.set(x, y, g, g, g);
      } else if (name == "noise") {
        float g = fbm(u, v, 51);
        c.set(x, y, g, g, g);
      }
    }
  }
  return std::move(c.px);
}

std::shared_ptr<Texture> makeTexture(const std::string& name) {
  if (name == "white") {
    Canvas c(4, 4);
    return std::make_shared<Texture>(4, 4, std::move(c.px));
  }
  static const char* const kNames[] = {"asphalt", "road", "concrete", "grass", "facade", "checker", "noise"};
  // Checked before the painter is stored: paintTexture() leaves an unknown name plain white, so
  // the mistake would go unnoticed. A new picture needs both a branch there and an entry here.
  if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) return nullptr;
  return std::make_shared<Texture>(kPictureSize, kPictureSize, [name] { return paintTexture(name); });
}

// One of the known names (see makeSprite), `n` pixels square.
std::vector<uint8_t> paintSprite(const std::string& name, int n) {
  Canvas c(n, n);
  float half = float(n) * 0.5f;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      float px = float(x) + 0.5f - half, py = float(y) + 0.5f - half;
      float a = 0;
      if (name == "rounded") {
        // Turns distance into coverage over one pixel: half a pixel inside gives 1, on the edge
        // 0.5, half a pixel outside 0.
        a = std::clamp(0.5f - roundedBoxSdf(px, py, half - 1, half - 1, 16), 0.0f, 1.0f);
      } else if (name == "pill") {
        a = std::clamp(0.5f - roundedBoxSdf(px, py, half - 1, half - 1, half - 1), 0.0f, 1.0f);
      } else if (name == "circle") {
        float d = std::sqrt(px * px + py * py) - (half - 2);
        a = std::clamp(0.5f - d, 0.0f, 1.0f);
      } else if (name == "ring") {
        // A steering wheel: rim, hub and three spokes.
        float r = std::sqrt(px * px + py * py);
        float rim = std::abs(r - half * 0.82f) - half * 0.12f;
        float hub = r - half * 0.2f;
        float s1 = segmentSdf(px, py, 0, 0, -half * 0.8f, half * 0.1f) - half * 0.07f;
        float s2 = segmentSdf(px, py, 0, 0, half * 0.8f, half * 0.1f) - half * 0.07f;
        float s3 = segmentSdf(px, py, 0, 0, 0, -half * 0.8f) - half * 0.08f;
        // The smallest distance joins the parts into one shape without seams where they overlap.
        float d = std::min({rim, hub, s1, s2, s3});
        a = std::clamp(0.5f - d, 0.0f, 1.0f);
      } else if (name == "arrow") {
        // Pointing up the picture: a head and a shaft.
        float d1 = segmentSdf(px, py, 0, half * 0.85f, -half * 0.7f, half * 0.05f);
        float d2 = segmentSdf(px, py, 0, half * 0.85f, half * 0.7f, half * 0.05f);
        float shaft = segmentSdf(px, py, 0, half * 0.6f, 0, -half * 0.85f);
        a = std::clamp(half * 0.17f + 0.5f - std::min({d1, d2, shaft}), 0.0f, 1.0f);
      } else if (name == "check") {
        float d1 = segmentSdf(px, py, -half * 0.55f, 0, -half * 0.15f, -half * 0.45f);
        float d2 = segmentSdf(px, py, -half * 0.15f, -half * 0.45f, half * 0.6f, half * 0.5f);
        a = std::clamp(half * 0.14f + 0.5f - std::min(d1, d2), 0.0f, 1.0f);
      } else if (name == "shadow") {
        float d = roundedBoxSdf(px, py, half - 24, half - 24, 12);
        // Full up to 4 pixels inside the box and gone 18 outside it, before the picture ends.
        // Seven pixels out, 0.5 is squared and scaled to 0.15.
        a = std::clamp(1.0f - (d + 4) / 22.0f, 0.0f, 1.0f);
        a = a * a * 0.6f;
      }
      c.set(x, y, 1, 1, 1, a);
    }
  }
  return std::move(c.px);
}

std::shared_ptr<Sprite> makeSprite(const std::string& name) {
  if (name == "white") {
    auto t = Texture::white();
    return Sprite::create(t, {0, 0, float(t->width()), float(t->height())});
  }
  struct Kind {
    const char* name;
    int size;
    float border;
  };
  // Every name paintSprite draws, with its size and nine-slice border.
  static const Kind kKinds[] = {{"rounded", 64, 20}, {"pill", 64, 31},  {"circle", 256, 0}, {"ring", 256, 0},
                                {"arrow", 64, 0},    {"check", 64, 0},  {"shadow", 96, 40}};
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds)
    if (name == k.name) kind = &k;
  if (!kind) return nullptr;
  const int n = kind->size;
  const float border = kind->border;
  auto t = std::make_shared<Texture>(n, n, [name, n] { return paintSprite(name, n); });
  // Clamped so that filtering at one edge doesn't pick up the opposite one. This texture is the
  // sprite's own; the shared white one above is left as it is.
  t->wrap = TextureWrap::Clamp;
  t->name = "builtin/" + name;
  return Sprite::create(t, {0, 0, float(n), float(n)}, {0.5f, 0.5f},
                        {border, border, border, border});
}

}  // namespace

// Holders share one object, so an edit or a new wrap mode shows for all of them. The map's weak
// pointers let a picture go with its last holder.
std::shared_ptr<Texture> Texture::builtin(const std::string& name) {
  // One picture per name while anything holds it: the town's many facade
  // materials share one texture instead of a copy each.
  static std::map<std::string, std::weak_ptr<Texture>> shared;
  if (auto t = shared[name].lock()) return t;
  auto t = makeTexture(name);
  if (!t) {
    // The lookup above added an empty entry; removing it keeps unknown names from piling up.
    shared.erase(name);
    return nullptr;
  }
  t->name = "builtin/" + name;
  shared[name] = t;
  return t;
}

std::shared_ptr<Texture> Texture::white() {
  // One per process; its pixels never change.
  static std::shared_ptr<Texture> w = builtin("white");
  return w;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Vec4 rect, Vec2 pivot,
                                       Vec4 border) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->border = border;
  return s;
}

std::shared_ptr<Sprite> Sprite::builtin(const std::string& name) {
  auto s = makeSprite(name);
  if (s) s->name = "builtin/" + name;
  return s;
}

std::shared_ptr<Sprite> Sprite::load(const std::string& path, std::string& error) {
  if (path.rfind("builtin/", 0) == 0) {
    auto s = builtin(path.substr(8));
    if (!s) error = "unknown built-in sprite \"" + path + "\"";
    return s;
  }
  auto t = Texture::load(path, error);
  if (!t) return nullptr;
  // Texture::load() makes a new texture for each file it reads, so this changes no other user's
  // wrap mode.
  t->wrap = TextureWrap::Clamp;
  auto s = create(t, {0, 0, float(t->width()), float(t->height())});
  s->name = path;
  return s;
}

// `rect` holds x, y, width and height in pixels; the result holds two corners. On a 128 x 64
// texture, {64, 0, 32, 32} gives {0.5, 0, 0.75, 0.5}. Without a texture it is the full range.
Vec4 Sprite::uvRect() const {
  if (!texture) return {0, 0, 1, 1};
  float w = float(texture->width()), h = float(texture->height());
  return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

namespace {
// Plain functions for the registrations below; a failed load gives null and leaves its message in
// `error`.
std::shared_ptr<Texture> loadTextureAsset(const std::string& path, std::string& error) {
  return Texture::load(path, error);
}
std::shared_ptr<Sprite> loadSpriteAsset(const std::string& path, std::string& error) {
  return Sprite::load(path, error);
}
}  // namespace

ENGINE_REGISTER_ASSET(Texture, loadTextureAsset)
ENGINE_REGISTER_ASSET(Sprite, loadSpriteAsset)

}  // namespace engine
