#pragma once
// Textures (RGBA8 pixels on the CPU, uploaded to GL on first use) and
// sprites (a rectangle of a texture with a pivot and a nine-slice border).
// Pixels that can be made again (painted or read from a file) are let go
// once uploaded and made again when asked for; pixels set by code stay.
//
// Asset paths: image files under content/ ("textures/road.png"), or
// procedural ones "builtin/<name>": white, asphalt, road, concrete, grass,
// facade, checker, noise (textures) and white, rounded, pill, circle, ring,
// check, shadow (sprites).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TextureWrap { Repeat, Clamp };
// Alpha: one byte a pixel, sampled as white with that alpha (glyph atlases).
enum class TextureFormat { Rgba, Alpha };

class Texture {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba);
  Texture(int width, int height, std::vector<uint8_t> pixels, TextureFormat format);
  // Pixels painted on first use, so a run that never draws (headless)
  // never paints them.
  using Paint = std::function<std::vector<uint8_t>()>;
  Texture(int width, int height, Paint paint);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Content-relative image file or "builtin/<name>"; nullptr with `error`.
  static std::shared_ptr<Texture> load(const std::string& path, std::string& error);
  // Encoded image bytes (PNG, JPEG, ...), for example a download.
  static std::shared_ptr<Texture> decode(const uint8_t* data, size_t size, std::string& error);
  // One texture per name, shared while anything holds it.
  static std::shared_ptr<Texture> builtin(const std::string& name);
  static std::shared_ptr<Texture> white();

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  // Four bytes a pixel (one for Alpha), rows bottom first.
  const std::vector<uint8_t>& pixels() const;
  // The pixels to change in place; uploaded again on next use.
  std::vector<uint8_t>& editPixels() { return editRows(0, height_); }
  // The same, for changes within rows [first, first + count): only the rows
  // changed since the last upload are sent again (a glyph atlas paints one
  // glyph at a time).
  std::vector<uint8_t>& editRows(int first, int count);
  // Replaces the pixels; uploaded again on next use.
  void setPixels(int width, int height, std::vector<uint8_t> rgba);
  Color pixel(int x, int y) const;

  TextureWrap wrap = TextureWrap::Repeat;
  bool filtered = true;  // bilinear; false: nearest
  bool mipmaps = true;   // with `filtered`: trilinear from mipmaps
  std::string name;

  // GL name, uploading when needed (context must be current).
  uint32_t glTexture();
  // The mean of its pixels (white with that alpha for Alpha): how the
  // picture reads from far enough away. Worked out at each whole upload,
  // while the pixels are at hand, and again after rows changed.
  Color averageColor();

 private:
  void uploadMipmaps();
  Color meanColor() const;
  size_t byteCount() const { return size_t(width_) * size_t(height_) * (format_ == TextureFormat::Alpha ? 1 : 4); }

  int width_, height_;
  TextureFormat format_ = TextureFormat::Rgba;
  mutable std::vector<uint8_t> pixels_;
  mutable Paint paint_;  // pending: the pixels are made on first use
  Paint source_;         // makes the pixels again once they are let go
  uint32_t gl_ = 0;
  int glGeneration_ = -1;
  Color average_ = Color::white();
  bool averageStale_ = false;
  bool dirty_ = true;
  // Rows changed since the last upload (all of them until the first).
  int changedBegin_ = 0, changedEnd_ = 1 << 30;
  bool uploadRows();
};

class Sprite {
 public:
  std::shared_ptr<Texture> texture;
  Vec4 rect;  // x, y, width, height in texture pixels (y from the bottom)
  Vec2 pivot{0.5f, 0.5f};
  Vec4 border;  // left, bottom, right, top in pixels, for sliced images
  std::string name;

  // Covers `rect` of `texture` (y measured from the bottom edge).
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Vec4 rect,
                                        Vec2 pivot = {0.5f, 0.5f}, Vec4 border = {});
  static std::shared_ptr<Sprite> load(const std::string& path, std::string& error);
  static std::shared_ptr<Sprite> builtin(const std::string& name);
  bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
  // UV rectangle in the texture (u0, v0, u1, v1), v from the bottom.
  Vec4 uvRect() const;
};

namespace gl {
// See Window::glContextGeneration.
int contextGeneration();
}  // namespace gl

}  // namespace engine
