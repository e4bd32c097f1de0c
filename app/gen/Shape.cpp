/*
 * Turns parametric solids into one list of coloured triangles and prints that list as OBJ text.
 * The builders work out corner points and hand them, mostly through quad, to the triangle overload
 * with three colours, the one place that drops slivers, picks the winding and sets the flat
 * normal. block builds on loft, while box and bar build on orientedBox. smooth, scale and append
 * work on the vertices already gathered, so smooth belongs after the faces it should join, and obj
 * only reads the list.
 */
#include "app/gen/Shape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace gen {

namespace {

constexpr float kPi = 3.14159265358979f;

// The loop around one section: up the right side from the bottom centre to
// the top centre, then down the left side.
std::vector<Vec3> ring(const Section& s, int cornerSegments) {
  // Every section yields 2 * cornerSegments + 8 points, for instance 12 with two segments, even
  // where a corner is zero and points coincide. loft relies on this to join point j of one ring to
  // point j of the next. cornerSegments must be at least 1, as the arc's step divides by it.
  std::vector<Vec3> right;
  float hw = s.halfWidth, cb = s.bottomCorner, tc = s.topCorner;
  right.push_back({0, s.bottom, s.z});
  right.push_back({hw - cb, s.bottom, s.z});
  right.push_back({hw, s.bottom + std::min(cb, s.top - s.bottom), s.z});
  // An edge radius larger than the section's height is squashed vertically: the arc then starts at
  // the bottom and still ends exactly at the top.
  float cx = hw - s.topInset - tc, cy = std::max(s.bottom, s.top - tc);
  for (int i = 0; i <= cornerSegments; ++i) {
    float a = 0.5f * kPi * float(i) / float(cornerSegments);
    right.push_back({cx + std::cos(a) * tc, cy + std::sin(a) * std::min(tc, s.top - s.bottom), s.z});
  }
  right.push_back({0, s.top, s.z});
  std::vector<Vec3> loop = right;
  // Leaves out the first and last points, which lie on x = 0 and would be doubled by the mirror.
  for (size_t i = right.size() - 2; i >= 1; --i) loop.push_back({-right[i].x, right[i].y, s.z});
  return loop;
}

float mid(const Section& s) { return 0.5f * (s.bottom + s.top); }

// Angle of corner `i` of `segments` around the X axis, turned so that one
// corner sits straight below the axis: a wheel then touches the road at
// exactly its radius.
float around(int i, int segments) {
  float step = 2 * kPi / float(segments);
  // With 10 segments the step is 36 degrees and the offset 270 mod 36 = 18, so corner 7 lands on
  // 252 + 18 = 270 degrees, straight down.
  return step * float(i) + std::fmod(1.5f * kPi, step);
}

}  // namespace

Section lerp(const Section& a, const Section& b, float t) {
  auto l = [t](float x, float y) { return x + (y - x) * t; };
  return {l(a.z, b.z),         l(a.halfWidth, b.halfWidth), l(a.bottom, b.bottom),  l(a.top, b.top),
          l(a.bottomCorner, b.bottomCorner), l(a.topCorner, b.topCorner), l(a.topInset, b.topInset)};
}

void Shape::triangle(Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 inside) {
  triangle(a, b, c, color, color, color, inside);
}

void Shape::triangle(Vec3 a, Vec3 b, Vec3 c, Color ca, Color cb, Color cc, Vec3 inside) {
  // The cross product is twice the face's area, so this drops slivers and the collapsed faces that
  // the builders produce at zero corners and cone tips. Swapping b and c along with their colours
  // keeps the winding in step with the flipped normal.
  Vec3 n = cross(b - a, c - a);
  if (n.lengthSquared() < 1e-10f) return;
  n = n.normalized();
  Vec3 centroid = (a + b + c) / 3.0f;
  if (dot(n, centroid - inside) < 0) {
    std::swap(b, c);
    std::swap(cb, cc);
    n = -n;
  }
  vertices_.push_back({a, n, ca});
  vertices_.push_back({b, n, cb});
  vertices_.push_back({c, n, cc});
}

// Corners go round the outline in order. Each half is turned on its own, and if two neighbouring
// corners coincide only the other half remains.
void Shape::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 inside) {
  triangle(a, b, c, color, inside);
  triangle(a, c, d, color, inside);
}

void Shape::loft(const std::vector<Section>& sections, int cornerSegments, Color color) {
  std::vector<std::vector<Vec3>> rings;
  for (const Section& s : sections) rings.push_back(ring(s, cornerSegments));
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    const auto& r0 = rings[i];
    const auto& r1 = rings[i + 1];
    float y = 0.5f * (mid(sections[i]) + mid(sections[i + 1]));
    for (size_t j = 0; j < r0.size(); ++j) {
      size_t k = (j + 1) % r0.size();
      Vec3 c = (r0[j] + r0[k] + r1[j] + r1[k]) * 0.25f;
      // The reference point takes the face's own z, so facing is judged by the direction away from
      // the long axis, however much the sections taper.
      quad(r0[j], r0[k], r1[k], r1[j], color, {0, y, c.z});
    }
  }
  for (size_t end : {size_t(0), rings.size() - 1}) {
    const auto& r = rings[end];
    Vec3 centre{0, mid(sections[end]), sections[end].z};
    // Steps from each end into the solid, which holds only when the sections run from low to high
    // z.
    Vec3 inside = centre + Vec3{0, 0, end == 0 ? 1.0f : -1.0f};
    for (size_t j = 0; j < r.size(); ++j) triangle(centre, r[j], r[(j + 1) % r.size()], color, inside);
  }
}

void Shape::block(Vec3 min, Vec3 max, float radius, int cornerSegments, Color color) {
  Vec3 size = max - min;
  float r = std::min({radius, size.x * 0.5f, size.z * 0.5f, size.y});
  float cx = 0.5f * (min.x + max.x);
  std::vector<Section> sections;
  // Rounded in plan: the end sections are narrower.
  for (int i = 0; i <= cornerSegments; ++i) {
    float a = 0.5f * kPi * float(i) / float(cornerSegments);
    // The inset shrinks from r to 0 as dz grows from 0 to r, tracing a quarter circle in plan.
    // With r = 0.2 and two segments, the middle section is about 0.059 in on both counts.
    float inset = r * (1 - std::sin(a)), dz = r * (1 - std::cos(a));
    sections.push_back({min.z + dz, size.x * 0.5f - inset, min.y, max.y, 0, r, 0});
  }
  for (int i = cornerSegments; i >= 0; --i) {
    float a = 0.5f * kPi * float(i) / float(cornerSegments);
    float inset = r * (1 - std::sin(a)), dz = r * (1 - std::cos(a));
    sections.push_back({max.z - dz, size.x * 0.5f - inset, min.y, max.y, 0, r, 0});
  }
  Shape s;
  s.loft(sections, cornerSegments, color);
  // Sections are symmetric about x = 0, so the block is built there and then moved; a shift leaves
  // the normals valid.
  for (Vertex& v : s.vertices_) v.position.x += cx;
  append(s);
}

void Shape::orientedBox(Vec3 centre, Vec3 ax, Vec3 ay, Vec3 az, Vec3 half, Color color, bool bottom) {
  Vec3 x = ax * half.x, y = ay * half.y, z = az * half.z;
  auto corner = [&](float sx, float sy, float sz) { return centre + x * sx + y * sy + z * sz; };
  // Each pass adds one face of each opposite pair. Facing comes from the centre, so the axes may
  // be left- or right-handed.
  for (float s : {-1.0f, 1.0f}) {
    quad(corner(s, -1, -1), corner(s, 1, -1), corner(s, 1, 1), corner(s, -1, 1), color, centre);
    if (s > 0 || bottom) quad(corner(-1, s, -1), corner(1, s, -1), corner(1, s, 1), corner(-1, s, 1), color, centre);
    quad(corner(-1, -1, s), corner(1, -1, s), corner(1, 1, s), corner(-1, 1, s), color, centre);
  }
}

void Shape::box(Vec3 min, Vec3 max, Color color, bool bottom) {
  orientedBox((min + max) * 0.5f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, (max - min) * 0.5f, color, bottom);
}

void Shape::bar(Vec3 a, Vec3 b, Vec3 out, float width, float thickness, Color color) {
  Vec3 along = (b - a).normalized();
  // Keeps only the part of `out` square to the bar. `a` and `b` must differ, and `out` must not
  // run along the bar, or no thickness direction is left.
  Vec3 o = (out - along * dot(out, along)).normalized();
  Vec3 across = cross(along, o).normalized();
  orientedBox((a + b) * 0.5f, across, o, along, {width * 0.5f, thickness * 0.5f, (b - a).length() * 0.5f}, color);
}

void Shape::lathe(Vec3 centre, const std::vector<std::pair<float, float>>& profile,
                  const std::vector<Color>& bandColors, int segments) {
  auto at = [&](float radius, float x, float a) {
    return centre + Vec3{x, std::sin(a) * radius, std::cos(a) * radius};
  };
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    auto [r0, x0] = profile[k];
    auto [r1, x1] = profile[k + 1];
    // Walking the profile in +x along the outside, the solid is on the axis side.
    float nx = -(r1 - r0), nr = x1 - x0;
    // Bands past the end of the list reuse its last colour, so the list must hold at least one.
    Color color = bandColors[std::min(k, bandColors.size() - 1)];
    for (int s = 0; s < segments; ++s) {
      float a0 = around(s, segments), a1 = around(s + 1, segments);
      float am = 0.5f * (a0 + a1);
      Vec3 n = Vec3{nx, std::sin(am) * nr, std::cos(am) * nr}.normalized();
      Vec3 p0 = at(r0, x0, a0), p1 = at(r1, x1, a0), p2 = at(r1, x1, a1), p3 = at(r0, x0, a1);
      // The reference sits one step behind the face along n, so the profile's direction decides
      // the facing: from (0.3, -0.1) to (0.3, 0.1) it faces outward, and walked backwards it faces
      // the axis.
      quad(p0, p1, p2, p3, color, (p0 + p1 + p2 + p3) * 0.25f - n);
    }
  }
}

void Shape::cylinderY(Vec3 base, float radius, float topRadius, float height, int segments, Color color,
                      bool top) {
  // A topRadius of 0 gives a cone: the top triangles and half of each side quad collapse and are
  // dropped.
  Vec3 inside = base + Vec3{0, height * 0.5f, 0};
  Vec3 apex = base + Vec3{0, height, 0};
  for (int s = 0; s < segments; ++s) {
    float a0 = 2 * kPi * float(s) / float(segments), a1 = 2 * kPi * float(s + 1) / float(segments);
    Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
    quad(base + d0 * radius, base + d1 * radius, apex + d1 * topRadius, apex + d0 * topRadius, color, inside);
    if (top) triangle(apex, apex + d0 * topRadius, apex + d1 * topRadius, color, base);
  }
}

void Shape::disc(Vec3 centre, float radius, bool facingPlusX, int segments, Color color) {
  Vec3 inside = centre + Vec3{facingPlusX ? -1.0f : 1.0f, 0, 0};
  for (int s = 0; s < segments; ++s) {
    float a0 = around(s, segments), a1 = around(s + 1, segments);
    triangle(centre, centre + Vec3{0, std::sin(a0) * radius, std::cos(a0) * radius},
             centre + Vec3{0, std::sin(a1) * radius, std::cos(a1) * radius}, color, inside);
  }
}

void Shape::smooth(float angleDegrees) {
  // At 40 degrees the limit is about 0.77: the sides of a 12-sided cylinder, 30 degrees apart
  // (0.87), blend, while a square edge (0) stays sharp. Positions are matched after rounding to
  // 1/10000 of a unit.
  float limit = std::cos(angleDegrees * kPi / 180.0f);
  std::map<std::array<long, 3>, std::vector<size_t>> at;
  auto key = [](Vec3 p) {
    return std::array<long, 3>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  for (size_t i = 0; i < vertices_.size(); ++i) at[key(vertices_[i].position)].push_back(i);
  // Results are kept apart until the end, so every comparison sees the original normals and not
  // ones already blended.
  std::vector<Vec3> smoothed(vertices_.size());
  for (size_t i = 0; i < vertices_.size(); ++i) {
    Vec3 sum{};
    for (size_t j : at[key(vertices_[i].position)])
      if (dot(vertices_[j].normal, vertices_[i].normal) >= limit) sum += vertices_[j].normal;
    smoothed[i] = sum.normalized();
  }
  for (size_t i = 0; i < vertices_.size(); ++i) vertices_[i].normal = smoothed[i];
}

void Shape::scale(Vec3 f) {
  for (Vertex& v : vertices_) {
    v.position = {v.position.x * f.x, v.position.y * f.y, v.position.z * f.z};
    // Normals divide by the factors to stay square to the stretched surface: doubling x turns
    // (0.71, 0.71, 0) into about (0.45, 0.89, 0). The factors must be positive.
    v.normal = Vec3{v.normal.x / f.x, v.normal.y / f.y, v.normal.z / f.z}.normalized();
  }
}

void Shape::append(const Shape& other) {
  // `other` must be a different shape, because a vector cannot insert a range of its own elements.
  vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
}

Vec3 Shape::boundsMin() const {
  // An empty shape gives a minimum above its maximum, so test empty() before using the bounds.
  Vec3 m{1e9f, 1e9f, 1e9f};
  for (const Vertex& v : vertices_)
    m = {std::min(m.x, v.position.x), std::min(m.y, v.position.y), std::min(m.z, v.position.z)};
  return m;
}

Vec3 Shape::boundsMax() const {
  Vec3 m{-1e9f, -1e9f, -1e9f};
  for (const Vertex& v : vertices_)
    m = {std::max(m.x, v.position.x), std::max(m.y, v.position.y), std::max(m.z, v.position.z)};
  return m;
}

std::string Shape::obj(const std::string& comment) const {
  // Shared "v" and "vn" lines; the mirror into right-handed axes flips z and
  // the order of each face's corners.
  auto num = [](float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", double(v));
    std::string s = b;
    return s == "-0.0000" ? std::string("0.0000") : s;
  };
  // Lines are shared by their printed text, so points equal to four decimals merge, but one point
  // in two colours gets two "v" lines.
  std::map<std::string, size_t> positions, normals;
  std::string vs, ns, fs;
  auto index = [](std::map<std::string, size_t>& table, std::string& lines, const std::string& line) {
    // OBJ counts from 1, hence size() + 1; a line already in the table keeps its first number.
    auto [it, fresh] = table.emplace(line, table.size() + 1);
    if (fresh) lines += line + "\n";
    return it->second;
  };
  for (size_t f = 0; f + 2 < vertices_.size(); f += 3) {
    size_t v[3], n[3];
    for (int c = 0; c < 3; ++c) {
      const Vertex& x = vertices_[f + size_t(c)];
      v[c] = index(positions, vs,
                   "v " + num(x.position.x) + " " + num(x.position.y) + " " + num(-x.position.z) + " " +
                       num(x.color.r) + " " + num(x.color.g) + " " + num(x.color.b) +
                       (x.color.a < 1 ? " " + num(x.color.a) : ""));
      n[c] = index(normals, ns, "vn " + num(x.normal.x) + " " + num(x.normal.y) + " " + num(-x.normal.z));
    }
    fs += "f " + std::to_string(v[0]) + "//" + std::to_string(n[0]) + " " + std::to_string(v[2]) + "//" +
          std::to_string(n[2]) + " " + std::to_string(v[1]) + "//" + std::to_string(n[1]) + "\n";
  }
  return "# " + comment + "\n" + vs + ns + fs;
}

}  // namespace gen
