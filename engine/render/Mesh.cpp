/*
 * Builds meshes from shape functions, OBJ text or model files and puts them into GL buffers when
 * their vertex array is asked for. The shape builders and the OBJ parser fill vertices and indices
 * and end in changed(), which refreshes the bounds and marks the mesh dirty; the next
 * glVertexArray() call uploads it. load() flags OBJ meshes as coming from a file, so
 * glVertexArray() can free their arrays after upload and read the file again for a new GL context.
 * Code that edits the arrays must call changed() afterwards, or the GPU keeps the old data.
 */
#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "engine/core/Content.h"
#include "engine/core/Registry.h"
#include "engine/render/Texture.h"

namespace engine {

uint32_t packColor(Color c) {
  // Clamps and rounds to the nearest step, with red in the lowest byte: {1, 0.5, 0, 1} becomes
  // 0xff0080ff. On a little-endian machine the bytes then lie in memory as r, g, b, a, the order
  // upload() declares to GL.
  auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

namespace {

// Merges bit-identical corners: model files list every face's corners
// apart, and the rasteriser shades each distinct vertex once.
void weld(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
  // 36 bytes is position 12, normal 12, uv 8 and colour 4, with no padding whose stray bytes could
  // make equal corners differ. A new field must keep it so. Comparing bytes also means 0.0 and
  // -0.0 stay apart.
  static_assert(sizeof(Vertex) == 36, "corners are compared as bytes");
  auto bytes = [](const Vertex& v) { return std::string_view(reinterpret_cast<const char*>(&v), sizeof v); };
  std::vector<Vertex> out;
  out.reserve(vertices.size());  // never grows: the keys below view into it
  std::unordered_map<std::string_view, uint32_t> first;
  first.reserve(vertices.size());
  std::vector<uint32_t> remap(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    auto found = first.find(bytes(vertices[i]));
    if (found == first.end()) {
      out.push_back(vertices[i]);
      found = first.emplace(bytes(out.back()), uint32_t(out.size() - 1)).first;
    }
    // Maps each old corner to the first equal one: corners A B C A C D give 0 1 2 0 2 3, so six
    // vertices become four and the indices follow.
    remap[i] = found->second;
  }
  for (uint32_t& i : indices) i = remap[i];
  // May move the storage and leave the keys dangling, so it has to wait until the last lookup is
  // done.
  out.shrink_to_fit();
  vertices = std::move(out);
}

// The layout the GL buffers hold: the normal packed to 10 bits a component.
struct GpuVertex {
  // 28 bytes a vertex instead of 36. The attribute pointers in upload() take their offsets from
  // this struct, but their types and component counts must be changed by hand with it.
  Vec3 position;
  uint32_t normal;  // GL_INT_2_10_10_10_REV
  Vec2 uv;
  uint32_t color;
};

uint32_t packNormal(Vec3 n) {
  float len = n.length();
  // A zero normal stays zero rather than dividing by zero.
  if (len > 0) n = n * (1.0f / len);
  // Each component becomes a signed 10-bit number: 1 gives 511, and -1 gives -511, which the mask
  // turns into 0x201. Without the mask the sign bits would spill into the neighbouring components.
  auto c = [](float v) { return uint32_t(int(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f))) & 0x3ffu; };
  return c(n.x) | (c(n.y) << 10) | (c(n.z) << 20);
}

}  // namespace

Mesh::~Mesh() {
  // GL names belong to the context that made them. After a context change the same numbers may
  // name other objects, so they are deleted only while their own generation is current.
  if (vao_ && glGeneration_ == gl::contextGeneration() && gl::contextGeneration() > 0) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
  }
}

void Mesh::changed() {
  fromFile_ = false;  // edited by code: the vertices are the only copy now
  if (vertices.empty()) {
    // An empty mesh gets a zero-sized box at the origin.
    min_ = max_ = Vec3{};
  } else {
    min_ = max_ = vertices[0].position;
    for (const Vertex& v : vertices) {
      min_ = {std::min(min_.x, v.position.x), std::min(min_.y, v.position.y),
              std::min(min_.z, v.position.z)};
      max_ = {std::max(max_.x, v.position.x), std::max(max_.y, v.position.y),
              std::max(max_.z, v.position.z)};
    }
  }
  // Only marks the buffers as stale; the upload waits for glVertexArray(), so this can run without
  // a GL context.
  dirty_ = true;
}

void Mesh::append(const Mesh& other, const Mat4& m, Color tint) {
  // The appended indices count from the first new vertex, so this must be read before any are
  // added. other must be a different mesh, because growing vertices would invalidate the loop over
  // it.
  uint32_t base = uint32_t(vertices.size());
  Mat4 normalM = m.inverse();  // rows of the inverse = columns of the inverse-transpose
  uint32_t t = packColor(tint);
  for (const Vertex& v : other.vertices) {
    Vertex o = v;
    o.position = m.transformPoint(v.position);
    const float* n = normalM.m;
    // Normals go through the inverse-transpose so that they stay at right angles to the surface
    // under uneven scale. With x scaled by 2, a normal along (1, 1, 0) turns towards (0.5, 1, 0);
    // normalized() then restores unit length.
    Vec3 nn{n[0] * v.normal.x + n[1] * v.normal.y + n[2] * v.normal.z,
            n[4] * v.normal.x + n[5] * v.normal.y + n[6] * v.normal.z,
            n[8] * v.normal.x + n[9] * v.normal.y + n[10] * v.normal.z};
    o.normal = nn.normalized();
    // A tint that packs to opaque white leaves the vertex colours untouched; any other is
    // multiplied in per channel, alpha included.
    if (t != 0xffffffffu) {
      auto ch = [](uint32_t c, int s) { return float((c >> s) & 0xff) / 255.0f; };
      o.color = packColor({ch(v.color, 0) * tint.r, ch(v.color, 8) * tint.g,
                           ch(v.color, 16) * tint.b, ch(v.color, 24) * tint.a});
    }
    vertices.push_back(o);
  }
  for (uint32_t i : other.indices) indices.push_back(base + i);
  changed();
}

namespace {

// c is the centre and u and v are half edges, so the quad measures twice their lengths. The
// texture runs along u and v, while n alone decides which side is the front.
void addQuad(Mesh& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n, uint32_t color = 0xffffffffu) {
  // Corners c-u-v, c+u-v, c+u+v, c-u+v.
  uint32_t b = uint32_t(m.vertices.size());
  m.vertices.push_back({c - u - v, n, {0, 0}, color});
  m.vertices.push_back({c + u - v, n, {1, 0}, color});
  m.vertices.push_back({c + u + v, n, {1, 1}, color});
  m.vertices.push_back({c - u + v, n, {0, 1}, color});
  // Front face: wound so that (u x v) points along n.
  if (dot(cross(u, v), n) > 0) {
    // The test lets callers choose u and v for the texture direction. In quad(), u x v points to
    // +Z but n is -Z, so the other order is used.
    m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  } else {
    m.indices.insert(m.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
  }
}

// Ring of quads around Y between heights y0 and y1 with radii r0, r1.
void addLathe(Mesh& m, int segments, float y0, float r0, float y1, float r1, float v0, float v1,
              uint32_t color = 0xffffffffu, bool smooth = true) {
  uint32_t b = uint32_t(m.vertices.size());
  float dr = r1 - r0, dy = y1 - y0;
  // One column more than there are segments: the last repeats the first position with u = 1
  // instead of 0, so the texture does not run backwards across the seam.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * float(i) / float(segments);
    float cx = std::sin(a), cz = std::cos(a);
    // At right angles to the profile line from (r0, y0) to (r1, y1). A straight wall has dr = 0
    // and a level normal; a wall that narrows upwards has dr < 0 and tilts up. y0 must be below
    // y1, or the normals and the winding point inwards.
    Vec3 n = Vec3{cx * dy, -dr, cz * dy}.normalized();
    if (!smooth) n = Vec3{cx, 0, cz};
    m.vertices.push_back({{cx * r0, y0, cz * r0}, n, {float(i) / segments, v0}, color});
    m.vertices.push_back({{cx * r1, y1, cz * r1}, n, {float(i) / segments, v1}, color});
  }
  for (int i = 0; i < segments; ++i) {
    // Each column holds its lower vertex, then its upper one, so a + 2 is the lower vertex of the
    // next column.
    uint32_t a = b + uint32_t(i) * 2;
    // Outward-facing triangles (CCW seen from outside).
    m.indices.insert(m.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
}

void addDisc(Mesh& m, int segments, float y, float r, bool up, uint32_t color = 0xffffffffu) {
  uint32_t c = uint32_t(m.vertices.size());
  Vec3 n{0, up ? 1.0f : -1.0f, 0};
  // A fan around a centre vertex. The rim has its own vertices rather than sharing the wall's,
  // since the flat normal here differs from the wall's and keeps the edge sharp.
  m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}, color});
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * float(i) / float(segments);
    m.vertices.push_back({{std::sin(a) * r, y, std::cos(a) * r},
                          n,
                          {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)},
                          color});
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = c + 1 + uint32_t(i);
    // Seen from below the rim runs the other way round, so the lower disc swaps two corners to
    // face down.
    if (up)
      m.indices.insert(m.indices.end(), {c, a, a + 1});
    else
      m.indices.insert(m.indices.end(), {c, a + 1, a});
  }
}

}  // namespace

// Winding: the renderer culls back faces with glFrontFace(GL_CW) after the
// left-handed projection flip; every builder here emits faces so that
// (b - a) x (c - a) points along the outward normal in world space.
std::shared_ptr<Mesh> Mesh::box() {
  auto m = std::make_shared<Mesh>();
  m->name = "builtin/box";
  const float h = 0.5f;
  // Six separate quads give 24 vertices, so each face keeps its own flat normal and full texture.
  // The half edges give a cube from -0.5 to 0.5.
  addQuad(*m, {h, 0, 0}, {0, 0, -h}, {0, h, 0}, {1, 0, 0});
  addQuad(*m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
  addQuad(*m, {0, h, 0}, {h, 0, 0}, {0, 0, -h}, {0, 1, 0});
  addQuad(*m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
  addQuad(*m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
  addQuad(*m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0}, {0, 0, -1});
  m->changed();
  return m;
}

std::shared_ptr<Mesh> Mesh::plane() {
  auto m = std::make_shared<Mesh>();
  m->name = "builtin/plane";
  addQuad(*m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
  m->changed();
  return m;
}

std::shared_ptr<Mesh> Mesh::quad() {
  auto m = std::make_shared<Mesh>();
  m->name = "builtin/quad";
  // Stands upright and faces -Z, towards a viewer who looks along +Z.
  addQuad(*m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
  m->changed();
  return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "builtin/cylinder";
  // Two units high, from -1 to 1, with a radius of 0.5.
  addLathe(*m, segments, -1, 0.5f, 1, 0.5f, 0, 1);
  addDisc(*m, segments, 1, 0.5f, true);
  addDisc(*m, segments, -1, 0.5f, false);
  m->changed();
  return m;
}

std::shared_ptr<Mesh> Mesh::sphere(int rings, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "builtin/sphere";
  for (int r = 0; r < rings; ++r) {
    // Latitudes from -90 to 90 degrees; with 4 rings the first band spans -90 to -45. Bands do not
    // share vertices, though the meeting ones have equal normals and so shade smoothly.
    float a0 = kPi * float(r) / rings - kPi / 2, a1 = kPi * float(r + 1) / rings - kPi / 2;
    uint32_t b = uint32_t(m->vertices.size());
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * float(i) / segments;
      for (float t : {a0, a1}) {
        Vec3 n{std::cos(t) * std::sin(a), std::sin(t), std::cos(t) * std::cos(a)};
        // The unit direction serves as normal and, halved, as position, giving a radius of 0.5. v
        // rises from 0 at the bottom pole to 1 at the top.
        m->vertices.push_back({n * 0.5f, n, {float(i) / segments, t / kPi + 0.5f}});
      }
    }
    for (int i = 0; i < segments; ++i) {
      uint32_t a = b + uint32_t(i) * 2;
      m->indices.insert(m->indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
  }
  m->changed();
  return m;
}

std::shared_ptr<Mesh> Mesh::capsule(int rings, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "builtin/capsule";
  const float r = 0.5f, half = 0.5f;  // cylinder part from -0.5 to 0.5
  auto ringAt = [&](int k, int total, float sign, float offset) {
    // Returns height and radius of a cap ring: k = 0 is the edge that meets the cylinder, k =
    // total the pole, where the radius shrinks to about 0. Halfway up the top cap, at 45 degrees,
    // it gives about 0.854 and 0.354.
    float t = (kPi / 2) * float(k) / float(total);
    return std::pair<float, float>{offset + sign * std::sin(t) * r, std::cos(t) * r};
  };
  for (int k = 0; k < rings; ++k) {
    auto [y0, r0] = ringAt(k, rings, 1, half);
    auto [y1, r1] = ringAt(k + 1, rings, 1, half);
    addLathe(*m, segments, y0, r0, y1, r1, 0, 1);
    // The lower cap takes the ring nearer the pole first, because addLathe() needs the lower
    // height first to face outwards.
    auto [by0, br0] = ringAt(k + 1, rings, -1, -half);
    auto [by1, br1] = ringAt(k, rings, -1, -half);
    addLathe(*m, segments, by0, br0, by1, br1, 0, 1);
  }
  addLathe(*m, segments, -half, r, half, r, 0, 1);
  // Smooth normals on the caps: point away from the cap centre.
  for (Vertex& v : m->vertices) {
    // For points on the straight part the centre is at their own height, so their normals are
    // level and match the caps at the joins.
    Vec3 c{0, v.position.y > half ? half : (v.position.y < -half ? -half : v.position.y), 0};
    Vec3 n = (v.position - c).normalized();
    if (n.lengthSquared() > 0) v.normal = n;
  }
  m->changed();
  return m;
}

std::shared_ptr<Mesh> Mesh::wheel(int segments) {
  // Built along Y, then turned so the axle is X: a rounded tyre, its side
  // walls and an inset rim with a hub.
  Mesh w;
  uint32_t tyre = packColor({0.09f, 0.09f, 0.1f, 1});
  uint32_t rim = packColor({0.78f, 0.79f, 0.82f, 1});
  const float hw = 0.15f;
  addLathe(w, segments, -hw, 0.46f, -hw * 0.5f, 0.5f, 0, 1, tyre);
  addLathe(w, segments, -hw * 0.5f, 0.5f, hw * 0.5f, 0.5f, 0, 1, tyre);
  addLathe(w, segments, hw * 0.5f, 0.5f, hw, 0.46f, 0, 1, tyre);
  for (float s : {1.0f, -1.0f}) {
    // Side wall from the tyre's edge in to the rim.
    uint32_t b = uint32_t(w.vertices.size());
    Vec3 n{0, s, 0};
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * float(i) / float(segments);
      float sx = std::sin(a), cz = std::cos(a);
      w.vertices.push_back({{sx * 0.46f, s * hw, cz * 0.46f}, n, {0, 0}, tyre});
      w.vertices.push_back({{sx * 0.32f, s * hw, cz * 0.32f}, n, {0, 0}, tyre});
    }
    for (int i = 0; i < segments; ++i) {
      uint32_t a = b + uint32_t(i) * 2;
      // The outer and inner rims alternate as in addLathe(), and the far side needs the opposite
      // winding to face outwards.
      if (s > 0)
        w.indices.insert(w.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
      else
        w.indices.insert(w.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    // Sits at 0.135 rather than 0.15, so the rim lies a little inside the side wall.
    addDisc(w, segments, s * hw * 0.9f, 0.32f, s > 0, rim);
  }
  auto m = std::make_shared<Mesh>();
  m->name = "builtin/wheel";
  // Turning by 90 degrees about Z moves the axle from Y to X. append() ends in changed(), so no
  // call is needed here.
  m->append(w, Mat4::trs({}, Quat::euler(0, 0, 90), Vec3::one()));
  return m;
}

// Takes the name without its "builtin/" prefix and builds a new mesh on each call. An unknown name
// gives null, which load() turns into an error.
std::shared_ptr<Mesh> Mesh::primitive(const std::string& name) {
  if (name == "box" || name == "cube") return box();
  if (name == "plane") return plane();
  if (name == "quad") return quad();
  if (name == "cylinder") return cylinder();
  if (name == "sphere") return sphere();
  if (name == "capsule") return capsule();
  if (name == "wheel") return wheel();
  return nullptr;
}

std::shared_ptr<Mesh> Mesh::parseObj(const std::string& text, std::string& error) {
  std::vector<Vec3> pos, nor;
  std::vector<uint32_t> colors;  // per position: "v x y z r g b [a]" (0..1)
  std::vector<Vec2> uvs;
  auto m = std::make_shared<Mesh>();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "v") {
      Vec3 p;
      ls >> p.x >> p.y >> p.z;
      pos.push_back(p);
      Color c;
      // An optional fourth colour value is its alpha (see-through decals).
      if (ls >> c.r >> c.g >> c.b) {
        // A failed read leaves the colour at alpha 0, so a line with only three values is set to
        // opaque here.
        if (!(ls >> c.a)) c.a = 1;
        colors.push_back(packColor(c));
      } else {
        // Every "v" line must add exactly one colour, since the face code uses the position's
        // index for both lists.
        colors.push_back(0xffffffffu);
      }
    } else if (tag == "vn") {
      Vec3 n;
      ls >> n.x >> n.y >> n.z;
      nor.push_back(n);
    } else if (tag == "vt") {
      Vec2 t;
      ls >> t.x >> t.y;
      uvs.push_back(t);
    } else if (tag == "f") {
      std::vector<uint32_t> face;
      bool faceHasNormals = true;
      std::string item;
      while (ls >> item) {
        int vi = 0, ti = 0, ni = 0;
        // Tries the forms from fullest to barest, as a shorter one would also match the start of a
        // longer item. "7//3" fails the first and sets vi = 7, ni = 3 in the second; ti stays 0,
        // meaning absent. If nothing matches, vi stays 0 and is rejected below.
        if (std::sscanf(item.c_str(), "%d/%d/%d", &vi, &ti, &ni) == 3 ||
            std::sscanf(item.c_str(), "%d//%d", &vi, &ni) == 2 ||
            std::sscanf(item.c_str(), "%d/%d", &vi, &ti) == 2 ||
            std::sscanf(item.c_str(), "%d", &vi) == 1) {
        }
        // OBJ counts from 1, and negative numbers count back from the latest entry: with 8
        // positions, 1 becomes 0 and -1 becomes 7. An index of 0 becomes -1 and fails the range
        // check.
        auto fix = [](int i, size_t n) { return i < 0 ? int(n) + i : i - 1; };
        vi = fix(vi, pos.size());
        if (vi < 0 || size_t(vi) >= pos.size()) {
          error = "line " + std::to_string(lineNo) + ": vertex index out of range";
          return nullptr;
        }
        Vertex v;
        v.position = pos[size_t(vi)];
        v.color = colors[size_t(vi)];
        if (ti != 0) {
          int t = fix(ti, uvs.size());
          // A bad texture or normal index is skipped, while a bad position index fails the whole
          // file.
          if (t >= 0 && size_t(t) < uvs.size()) v.uv = uvs[size_t(t)];
        }
        faceHasNormals = faceHasNormals && ni != 0;
        if (ni != 0) {
          int n = fix(ni, nor.size());
          if (n >= 0 && size_t(n) < nor.size()) v.normal = nor[size_t(n)];
        }
        face.push_back(uint32_t(m->vertices.size()));
        m->vertices.push_back(v);
      }
      // Faces are cut into a fan from their first corner, so a quad 0 1 2 3 becomes 0 1 2 and 0 2
      // 3. That suits convex faces and needs at least three corners.
      if (face.size() < 3) {
        error = "line " + std::to_string(lineNo) + ": face with fewer than 3 vertices";
        return nullptr;
      }
      // OBJ files are right-handed with CCW fronts; Z is mirrored below.
      for (size_t i = 1; i + 1 < face.size(); ++i)
        m->indices.insert(m->indices.end(), {face[0], face[i], face[i + 1]});
      for (uint32_t i : face) {
        Vertex& v = m->vertices[i];
        // Corners without a usable normal get the flat one of the face's first three corners,
        // worked out before the mirroring so that it is flipped along with the positions.
        if (!faceHasNormals && v.normal.lengthSquared() == 0) {
          const Vec3& a = m->vertices[face[0]].position;
          const Vec3& b = m->vertices[face[1]].position;
          const Vec3& c = m->vertices[face[2]].position;
          v.normal = cross(b - a, c - a).normalized();
        }
      }
    }
  }
  for (Vertex& v : m->vertices) {
    v.position.z = -v.position.z;
    v.normal.z = -v.normal.z;
  }
  // Mirroring flips the winding; restore it.
  for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
    std::swap(m->indices[i + 1], m->indices[i + 2]);
  if (m->vertices.empty()) {
    error = "no faces";
    return nullptr;
  }
  // Has to follow the normal fill-in, since corners merge only when position, normal, uv and
  // colour all agree.
  weld(m->vertices, m->indices);
  m->changed();
  return m;
}

std::shared_ptr<Mesh> loadModelJson(const std::string& path,
                                    std::string& error);  // RenderAssets.cpp

std::shared_ptr<Mesh> Mesh::load(const std::string& path, std::string& error) {
  if (path.rfind("builtin/", 0) == 0) {
    auto m = primitive(path.substr(8));
    if (!m) error = "unknown built-in mesh \"" + path + "\"";
    return m;
  }
  // JSON models go to their own loader and return its result as it is; other paths are read as OBJ
  // text.
  if (path.size() > 5 && path.ends_with(".json")) return loadModelJson(path, error);
  std::string text;
  if (!readWholeFile(contentPath(path), text)) {
    error = "cannot open model \"" + path + "\"";
    return nullptr;
  }
  auto m = parseObj(text, error);
  if (!m) {
    error = "model \"" + path + "\": " + error;
    return nullptr;
  }
  m->name = path;
  // Must come after parseObj(), whose changed() clears the flag. name has to be the same path,
  // because glVertexArray() passes it to load() again.
  m->fromFile_ = true;
  return m;
}

// Needs a current GL context and returns 0 when there is none. Call it before glIndexType(), whose
// answer is settled by the upload.
uint32_t Mesh::glVertexArray() {
  int gen = gl::contextGeneration();
  if (gen <= 0) return 0;
  if (glGeneration_ != gen) {
    // The old names went with their context, so they are forgotten rather than deleted, and
    // everything is uploaded afresh.
    vao_ = vbo_ = ebo_ = 0;
    dirty_ = true;
  }
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glGeneration_ = gen;
  }
  if (dirty_) {
    // The arrays were freed after an earlier upload, so they are read from the file again. If that
    // fails, empty buffers are uploaded and the index count becomes 0.
    if (fromFile_ && vertices.empty()) {
      std::string error;
      if (auto again = load(name, error)) {
        vertices = std::move(again->vertices);
        indices = std::move(again->indices);
      }
    }
    upload();
    dirty_ = false;
    if (fromFile_) {
      // Swapping with an empty vector releases the memory, which clear() would keep. The bounds
      // and index count are stored apart and stay valid.
      std::vector<Vertex>().swap(vertices);
      std::vector<uint32_t>().swap(indices);
    }
  }
  return vao_;
}

// Into the bound buffers: normals packed, indices in 16 bits where they fit.
void Mesh::upload() {
  std::vector<GpuVertex> packed(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vertex& v = vertices[i];
    packed[i] = {v.position, packNormal(v.normal), v.uv, v.color};
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.size() * sizeof(GpuVertex)), packed.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  indexCount_ = uint32_t(indices.size());
  // 0x10000 vertices is the limit because the highest index is then 65535, the largest 16-bit
  // value.
  shortIndices_ = vertices.size() <= 0x10000;
  if (shortIndices_) {
    std::vector<uint16_t> narrow(indices.begin(), indices.end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(narrow.size() * sizeof(uint16_t)), narrow.data(),
                 GL_STATIC_DRAW);
  } else {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  }
  // With a buffer bound, GL reads the pointer argument as a byte offset into it. Locations 0 to 3
  // must agree with the shaders' inputs.
  auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  // This packed type has to be declared with four components; the top two bits are left at 0.
  // GL_TRUE scales 511 back to 1.0.
  glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, sizeof(GpuVertex), at(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), at(offsetof(GpuVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), at(offsetof(GpuVertex, color)));
}

uint32_t Mesh::glIndexType() const {
  // Must be passed to the draw call, as it follows the index width chosen by the last upload.
  return shortIndices_ ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

namespace {
std::shared_ptr<Mesh> loadMeshAsset(const std::string& path, std::string& error) {
  return Mesh::load(path, error);
}
}  // namespace
ENGINE_REGISTER_ASSET(Mesh, loadMeshAsset)

}  // namespace engine
