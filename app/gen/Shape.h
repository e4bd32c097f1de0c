#pragma once
// A triangle soup with per-vertex normals and colours, the building blocks
// generated models are made of (lofts, blocks, lathes) and its OBJ text.
//
// Coordinates are the engine's: x right, y up, z forward. Every face is
// turned so that its normal points away from a reference point inside the
// solid it bounds, which keeps the builders free of winding bookkeeping.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace gen {

using engine::Color;
using engine::Vec3;

// One cross-section of a loft, at `z`: a box from `bottom` to `top`,
// `halfWidth` wide at the bottom and `topInset` narrower at the top, with a
// chamfer of `bottomCorner` below and a rounded edge of `topCorner` above.
struct Section {
  float z = 0;
  float halfWidth = 1;
  float bottom = 0;
  float top = 1;
  float bottomCorner = 0;
  float topCorner = 0;
  float topInset = 0;
};

Section lerp(const Section& a, const Section& b, float t);

class Shape {
 public:
  struct Vertex {
    Vec3 position;
    Vec3 normal;
    Color color;
  };

  // Faces turned away from `inside`; degenerate ones are dropped.
  void triangle(Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 inside);
  // With a colour per corner (blended across the face).
  void triangle(Vec3 a, Vec3 b, Vec3 c, Color ca, Color cb, Color cc, Vec3 inside);
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 inside);

  // Skins the sections (sorted by z) with `cornerSegments` per rounded
  // edge, and closes both ends.
  void loft(const std::vector<Section>& sections, int cornerSegments, Color color);
  // A box with rounded vertical and top edges from `min` to `max`.
  void block(Vec3 min, Vec3 max, float radius, int cornerSegments, Color color);
  // An axis-aligned box from `min` to `max` (twelve triangles; ten without
  // its `bottom`, for a box standing on something, where no one sees it).
  void box(Vec3 min, Vec3 max, Color color, bool bottom = true);
  // A box along orthonormal axes (`ax` `ay` `az`) with half sizes `half`;
  // the bottom is its face at -ay.
  void orientedBox(Vec3 centre, Vec3 ax, Vec3 ay, Vec3 az, Vec3 half, Color color, bool bottom = true);
  // A bar from `a` to `b`, `width` across and `thickness` along `out`.
  void bar(Vec3 a, Vec3 b, Vec3 out, float width, float thickness, Color color);
  // A solid of revolution about the X axis through `centre`: the profile
  // points are (radius, x offset), one colour per band between them.
  void lathe(Vec3 centre, const std::vector<std::pair<float, float>>& profile,
             const std::vector<Color>& bandColors, int segments);
  // An upright cylinder (or cone, when `topRadius` differs) standing on `base`,
  // open below; without its `top` where what sits on it hides it.
  void cylinderY(Vec3 base, float radius, float topRadius, float height, int segments, Color color,
                 bool top = true);
  // A flat disc facing +x or -x.
  void disc(Vec3 centre, float radius, bool facingPlusX, int segments, Color color);

  // Shares normals between faces that meet at a vertex at less than
  // `angleDegrees`, so curved surfaces shade smoothly and edges stay crisp.
  void smooth(float angleDegrees);

  // Stretches the shape about the origin (normals follow).
  void scale(Vec3 factor);
  void append(const Shape& other);
  bool empty() const { return vertices_.empty(); }
  Vec3 boundsMin() const;
  Vec3 boundsMax() const;
  const std::vector<Vertex>& vertices() const { return vertices_; }

  // Wavefront OBJ with vertex colours ("v x y z r g b"), mirrored into the
  // format's right-handed axes.
  std::string obj(const std::string& comment) const;

 private:
  std::vector<Vertex> vertices_;  // three per face
};

}  // namespace gen
