/*
 * Paints the parking textures in memory and stores each one as the bytes of a TGA image in the
 * file map. emitPictures calls a painter for each path; a painter makes a Canvas, lays shapes on
 * it from back to front and returns its tga(). The order of drawing is the only layering, so
 * moving a call can bury a shape. The gear icons work differently: letterD and letterR just answer
 * whether a point is inside the letter, and gearLetter samples them. Nothing random goes in, so
 * repeated runs paint the same pictures.
 */
#include "app/parkgen/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace parkgen {

namespace {

// Channels run from 0 to 1, and colour is not multiplied by alpha.
struct Rgba {
  float r, g, b, a;
};

// Pixels are stored row by row from the bottom up, the order the TGA has too, so tga() can write
// them straight through.
class Canvas {
 public:
  Canvas(int w, int h, Rgba fill) : w_(w), h_(h), px_(static_cast<size_t>(w * h), fill) {}
  int width() const { return w_; }
  int height() const { return h_; }
  // y = 0 is the bottom row.
  void set(int x, int y, Rgba c) {
    // Pixels off the canvas are dropped, so shapes may hang over the edge; cityPicture's fifth
    // cross street, at y = 320 on a canvas 270 high, vanishes whole.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    Rgba& d = px_[static_cast<size_t>(y * w_ + x)];
    const float a = c.a;
    // Colour moves towards c by its alpha: black at 0.05 over 0.30 gives 0.285. Alpha keeps the
    // larger of the two values and does not add up, so painting a spot twice makes it no more
    // opaque.
    d = {d.r + (c.r - d.r) * a, d.g + (c.g - d.g) * a, d.b + (c.b - d.b) * a, std::max(d.a, a)};
  }
  void rect(float x0, float y0, float x1, float y1, Rgba c) {
    // The far edges are left out: x from 30 to 33 paints columns 30, 31 and 32, and shapes that
    // share an edge do not overlap. Fractions are cut off.
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
      for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) set(x, y, c);
  }
  // A box rotated by `deg` about its centre.
  void box(float cx, float cy, float hw, float hh, float deg, Rgba c) {
    const float s = std::sin(deg * 0.0174533f), co = std::cos(deg * 0.0174533f);
    // Half the diagonal plus a pixel bounds the box at any angle: 15 by 30 gives about 34.5.
    const float ext = std::sqrt(hw * hw + hh * hh) + 1;
    for (int y = static_cast<int>(cy - ext); y <= static_cast<int>(cy + ext); ++y)
      for (int x = static_cast<int>(cx - ext); x <= static_cast<int>(cx + ext); ++x) {
        const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
        // Turns the pixel's offset back by `deg` into the box's own axes, where the test is a
        // plain one against the half sizes. As y points up, a positive angle turns the box
        // anticlockwise.
        const float u = dx * co + dy * s, v = -dx * s + dy * co;
        if (std::fabs(u) <= hw && std::fabs(v) <= hh) set(x, y, c);
      }
  }
  // Replaces a pixel (no blending).
  void put(int x, int y, Rgba c) {
    // For pixels whose colour and alpha are already worked out; set() would mix them with what
    // lies beneath.
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y * w_ + x)] = c;
  }
  // Uncompressed 32-bit TGA, bottom-left origin.
  std::string tga() const {
    // The header's 18 bytes, zero but for those set below. Width and height are split low byte
    // first: 480 becomes 0xE0, 0x01.
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = static_cast<char>(w_ & 0xff);
    out[13] = static_cast<char>(w_ >> 8);
    out[14] = static_cast<char>(h_ & 0xff);
    out[15] = static_cast<char>(h_ >> 8);
    out[16] = 32;
    out[17] = 8;
    // Rounds to the nearest step after clamping, so 0.5 becomes 128 and values outside 0 to 1
    // cannot wrap round.
    auto byte = [](float v) {
      return static_cast<char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (const Rgba& p : px_) {
      // TGA wants blue first; writing r, g, b would swap red and blue.
      out += byte(p.b);
      out += byte(p.g);
      out += byte(p.r);
      out += byte(p.a);
    }
    return out;
  }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

// The gear letters as shapes on a 128-pixel icon (y up): a 12-pixel stroke,
// 60 pixels tall, drawn with smooth edges.
bool insideEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float u = (x - cx) / rx, v = (y - cy) / ry;
  return u * u + v * v <= 1.0f;
}
bool inRect(float x, float y, float x0, float y0, float x1, float y1) {
  // The far edges do not count, so a rectangle ending at x = 60 meets a curve starting at x = 60
  // without sharing a point.
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

bool letterD(float x, float y) {
  // An outer D less an inner one. The curve's radii shrink from 28 and 30 to 16 and 18, which
  // leaves a 12-pixel stroke all round.
  const bool outer = inRect(x, y, 40, 34, 60, 94) || (x >= 60 && insideEllipse(x, y, 60, 64, 28, 30));
  const bool inner = inRect(x, y, 52, 46, 60, 82) || (x >= 60 && insideEllipse(x, y, 60, 64, 16, 18));
  return outer && !inner;
}

bool letterR(float x, float y) {
  const bool stem = inRect(x, y, 40, 34, 52, 94);
  const bool bowl =
      (inRect(x, y, 40, 61, 64, 94) || (x >= 64 && insideEllipse(x, y, 64, 77.5f, 20, 16.5f))) &&
      !(inRect(x, y, 52, 72, 64, 83) || (x >= 64 && insideEllipse(x, y, 64, 77.5f, 9, 5.5f)));
  // The leg, from under the bowl down to the baseline.
  const float ax = 60, ay = 64, bx = 86, by = 34;
  const float dx = bx - ax, dy = by - ay;
  // How far along the leg the nearest point lies, held between its two ends. Points within 6.5 of
  // it belong to the leg, and y >= 34 cuts its round foot flat on the baseline.
  const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  const bool leg = y >= 34 && std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= 6.5f;
  return stem || bowl || leg;
}

// White frame, faint fill: tinted white or green by the spot's colour.
std::string bayFrame() {
  Canvas c(64, 128, {1, 1, 1, 0.10f});
  const float line = 5;
  c.rect(0, 0, 64, line, {1, 1, 1, 1});
  c.rect(0, 128 - line, 64, 128, {1, 1, 1, 1});
  c.rect(0, 0, line, 128, {1, 1, 1, 1});
  c.rect(64 - line, 0, 64, 128, {1, 1, 1, 1});
  // A chevron at the front end shows which way to park.
  for (int i = 0; i < 12; ++i) {
    // Overlapping squares step up from both sides and meet near x = 32. The overlaps do not show,
    // since white on white stays white and set() keeps alpha at 0.8.
    c.rect(static_cast<float>(20 + i), static_cast<float>(100 + i), static_cast<float>(24 + i),
           static_cast<float>(104 + i), {1, 1, 1, 0.8f});
    c.rect(static_cast<float>(40 - i), static_cast<float>(100 + i), static_cast<float>(44 - i),
           static_cast<float>(104 + i), {1, 1, 1, 0.8f});
  }
  return c.tga();
}

// A dark disc in a coloured ring with a white letter; each pixel takes the
// share of its 4 x 4 samples inside each part, so the edges are smooth.
std::string gearLetter(bool (*letter)(float, float), Rgba ring) {
  constexpr int kSize = 128, kSamples = 4;
  constexpr float kCentre = 64, kOuter = 62, kRingInner = 54;
  const Rgba disc{0.08f, 0.09f, 0.11f, 0.9f}, white{1, 1, 1, 1};
  Canvas c(kSize, kSize, {0, 0, 0, 0});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      int inDisc = 0, inRing = 0, inLetter = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples lie at the middle of each quarter pixel: 0.125, 0.375, 0.625 and 0.875.
          const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples;
          const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples;
          const float d = std::hypot(px - kCentre, py - kCentre);
          if (d >= kOuter) continue;
          ++inDisc;
          // The ring is tested first, so a letter can never paint over it.
          if (d >= kRingInner)
            ++inRing;
          else if (letter(px, py))
            ++inLetter;
        }
      // Leaves the pixel clear, and keeps the shares below from dividing by zero.
      if (inDisc == 0) continue;
      const float n = static_cast<float>(inDisc);
      // Colour: the parts mixed by their share of the disc; alpha: the disc's cover.
      const float kr = static_cast<float>(inRing) / n, kl = static_cast<float>(inLetter) / n,
                  kd = 1.0f - kr - kl;
      const float a = kd * disc.a + kr * ring.a + kl * white.a;
      // Each part's colour is weighted by its alpha, then divided by the mixed alpha. A rim pixel
      // with 8 of 16 samples in an opaque ring keeps the pure ring colour at alpha 0.5, with no
      // dark fringe. `a` must not be 0, so the ring needs some alpha.
      auto mix = [&](float Rgba::*ch) {
        return (kd * disc.a * disc.*ch + kr * ring.a * ring.*ch + kl * white.a * white.*ch) / a;
      };
      c.put(x, y,
            {mix(&Rgba::r), mix(&Rgba::g), mix(&Rgba::b),
             a * n / static_cast<float>(kSamples * kSamples)});
    }
  return c.tga();
}

// Seen from above: a lot with painted bays, parked cars and one car
// easing into the green bay.
std::string lotPicture(bool night) {
  Canvas c(480, 270, night ? Rgba{0.08f, 0.09f, 0.13f, 1} : Rgba{0.30f, 0.31f, 0.33f, 1});
  for (int y = 0; y < 270; ++y)
    for (int x = 0; x < 480; x += 3) {
      // A fixed hash of the position serves as grain: every third pixel of a row is darkened by at
      // most 0.05. Unsigned overflow wraps and is meant to here.
      const uint32_t h =
          static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
      const float n = static_cast<float>(h & 255u) / 255.0f;
      c.set(x, y, {0, 0, 0, 0.05f * n});
    }
  c.rect(0, 0, 480, 28, night ? Rgba{0.10f, 0.20f, 0.12f, 1} : Rgba{0.30f, 0.55f, 0.28f, 1});
  c.rect(0, 242, 480, 270, night ? Rgba{0.10f, 0.20f, 0.12f, 1} : Rgba{0.30f, 0.55f, 0.28f, 1});
  const Rgba line{0.95f, 0.95f, 0.92f, 0.9f};
  const Rgba paints[] = {{0.15f, 0.35f, 0.7f, 1},
                         {0.85f, 0.85f, 0.88f, 1},
                         {0.2f, 0.5f, 0.3f, 1},
                         {0.1f, 0.1f, 0.12f, 1},
                         {0.9f, 0.6f, 0.1f, 1}};
  // Ten lines bound nine bays, 46 apart. A bay is clear from x + 3 to x + 46, so its middle, where
  // the car goes, is x + 24.5. Bay 5 of the upper row stays empty for the arriving car.
  for (int i = 0; i <= 9; ++i) {
    const float x = 30.0f + static_cast<float>(i) * 46.0f;
    c.rect(x, 160, x + 3, 238, line);
    c.rect(x, 32, x + 3, 110, line);
    if (i < 9 && i != 5) {
      const Rgba& p = paints[i % 5];
      c.box(x + 24.5f, 198, 15, 30, 0, p);
      c.box(x + 24.5f, 204, 12, 12, 0, {0.15f, 0.2f, 0.25f, 1});
    }
    if (i < 9 && i % 3 != 1) c.box(x + 24.5f, 71, 15, 30, 0, paints[(i + 2) % 5]);
  }
  // The left line of bay 5, x = 260. The red car is tilted by 8 degrees and sits 23 pixels lower
  // than the parked ones, so it looks still on its way in.
  const float bx = 30.0f + 5 * 46.0f;
  c.rect(bx + 3, 160, bx + 46, 238, {0.2f, 0.9f, 0.3f, 0.35f});
  c.box(bx + 26, 175, 15, 30, 8, {0.85f, 0.15f, 0.12f, 1});
  c.box(bx + 27, 181, 12, 12, 8, {0.15f, 0.2f, 0.25f, 1});
  // Lamp pools come last so that they light cars and lines too. The glow fades from 0.18 at the
  // centre to 0 at 70 pixels, and is 0.09 at 35; the lamps are 90 apart, so neighbouring pools
  // overlap and add up.
  if (night)
    for (int i = 0; i < 5; ++i) {
      const float lx = 60.0f + static_cast<float>(i) * 90.0f;
      for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 480; ++x) {
          const float d = std::hypot(static_cast<float>(x) - lx, static_cast<float>(y) - 135.0f);
          if (d < 70) c.set(x, y, {1, 0.85f, 0.55f, 0.18f * (1 - d / 70)});
        }
    }
  return c.tga();
}

// The taxi city's entry picture: streets seen from above.
std::string cityPicture() {
  Canvas c(480, 270, {0.35f, 0.55f, 0.3f, 1});
  for (int i = 0; i < 5; ++i) {
    c.rect(static_cast<float>(i * 110), 0, static_cast<float>(i * 110 + 30), 270,
           {0.25f, 0.25f, 0.27f, 1});
    c.rect(0, static_cast<float>(i * 80), 480, static_cast<float>(i * 80 + 26),
           {0.25f, 0.25f, 0.27f, 1});
  }
  // Blocks keep 8 pixels from the streets: 38 is 30 + 8 and 102 is 110 - 8. The top row starts at
  // 274, above the picture, and the last column shows just two pixels.
  for (int bx = 0; bx < 5; ++bx)
    for (int by = 0; by < 4; ++by)
      c.rect(static_cast<float>(bx * 110 + 38), static_cast<float>(by * 80 + 34),
             static_cast<float>(bx * 110 + 102), static_cast<float>(by * 80 + 72),
             {0.7f - 0.05f * static_cast<float>(bx), 0.62f, 0.55f, 1});
  c.box(140, 13, 14, 7, 90, {0.98f, 0.78f, 0.1f, 1});
  return c.tga();
}

// The harbour district's entry picture, from above: the road with a few
// cars, the paved quay, the sea with its swell, and the lighthouse at the
// pier's end.
std::string harbourPicture() {
  Canvas c(480, 270, {0.16f, 0.36f, 0.58f, 1});
  // The swell: short light crests, staggered row by row.
  for (int row = 0; row < 20; ++row)
    for (int k = 0; k < 6; ++k) {
      // The remainder spreads the crests over x = 305 to 474: row 0, k = 1 lands on 334. They are
      // painted before the pier so that none runs across it.
      const float x = 305.0f + static_cast<float>((row * 37 + k * 29) % 170);
      const float y = 6.0f + static_cast<float>(row) * 13.5f;
      c.rect(x, y, x + 12, y + 2, {0.85f, 0.92f, 1, 0.45f});
    }
  c.rect(0, 0, 120, 270, {0.30f, 0.55f, 0.28f, 1});
  c.rect(120, 0, 200, 270, {0.25f, 0.25f, 0.27f, 1});
  for (int y = 6; y < 270; y += 40)
    c.rect(158, static_cast<float>(y), 162, static_cast<float>(y + 20), {0.95f, 0.95f, 0.9f, 1});
  c.rect(200, 0, 300, 270, {0.62f, 0.60f, 0.56f, 1});
  for (int y = 0; y < 270; y += 18)
    c.rect(200, static_cast<float>(y), 300, static_cast<float>(y + 1), {0.5f, 0.48f, 0.45f, 1});
  c.rect(296, 0, 300, 270, {0.35f, 0.34f, 0.32f, 1});
  c.rect(300, 190, 420, 214, {0.62f, 0.60f, 0.56f, 1});
  const Rgba cars[] = {{0.85f, 0.15f, 0.12f, 1}, {0.15f, 0.35f, 0.7f, 1}, {0.1f, 0.1f, 0.12f, 1}};
  for (int i = 0; i < 3; ++i) c.box(140, 50.0f + 80.0f * static_cast<float>(i), 9, 17, 0, cars[i]);
  c.box(180, 150, 9, 17, 0, {0.9f, 0.6f, 0.1f, 1});
  for (int y = 0; y < 270; ++y)
    for (int x = 380; x < 440; ++x) {
      // The lighthouse from above, centred on the pier's width: white within 7 pixels, red out to
      // 13.
      const float d = std::hypot(static_cast<float>(x) - 410, static_cast<float>(y) - 202);
      if (d < 13) c.set(x, y, d < 7 ? Rgba{0.95f, 0.95f, 0.92f, 1} : Rgba{0.85f, 0.15f, 0.12f, 1});
    }
  // A dark square turned by 45 degrees under a lighter upright one makes a tree crown.
  for (int i = 0; i < 4; ++i) {
    const float ty = 30.0f + 65.0f * static_cast<float>(i);
    c.box(60, ty, 16, 16, 45, {0.18f, 0.42f, 0.2f, 1});
    c.box(60, ty, 9, 9, 0, {0.24f, 0.5f, 0.24f, 1});
  }
  c.box(250, 120, 5, 5, 0, {0.2f, 0.3f, 0.7f, 1});
  c.box(250, 120, 3, 3, 0, {0.9f, 0.75f, 0.45f, 1});
  return c.tga();
}

}  // namespace

// Paths already in the map are replaced. Day and night loading pictures come from the same
// painter, so a change to the lot shows in both.
void emitPictures(citygen::Files& files) {
  files[kBayTexture] = bayFrame();
  files[kGearDrive] = gearLetter(letterD, {0.2f, 0.75f, 0.3f, 1});
  files[kGearReverse] = gearLetter(letterR, {0.95f, 0.45f, 0.1f, 1});
  files[kLoadingPicture] = lotPicture(false);
  files["textures/loading_parking_night.tga"] = lotPicture(true);
  files[kLevelPicture] = cityPicture();
  files[kHarbourPicture] = harbourPicture();
}

}  // namespace parkgen
