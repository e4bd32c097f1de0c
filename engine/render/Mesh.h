#pragma once
// Triangle meshes: built-in primitives and model files.
//
// Primitives ("builtin/<name>"), centred on the origin like the usual
// editor shapes: box (1 x 1 x 1), plane (1 x 1 in XZ, facing +Y), quad
// (1 x 1 in XY, facing -Z), cylinder (radius 0.5, height 2, along Y),
// sphere (radius 0.5), capsule (radius 0.5, height 2, along Y), wheel
// (radius 0.5, width 0.3, axle along X, dark tyre and light rim).
// Model files: Wavefront OBJ ("models/x.obj": v, vt, vn, f; "v x y z r g b"
// carries a vertex colour) or a JSON list
// of primitive parts ("models/x.model.json"):
//   {"parts": [{"mesh": "box", "position": [0, 0.5, 0], "rotation": [0, 0, 0],
//               "scale": [2, 1, 4], "color": [1, 1, 1, 1]}, ...]}
// Vertex colours multiply the material colour.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  uint32_t color = 0xffffffffu;  // RGBA8, red in the lowest byte
};

uint32_t packColor(Color c);

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  Vec3 boundsMin() const { return min_; }
  Vec3 boundsMax() const { return max_; }
  Vec3 boundsCenter() const { return (min_ + max_) * 0.5f; }
  Vec3 boundsExtents() const { return (max_ - min_) * 0.5f; }
  // Call after changing vertices: refreshes bounds and the GPU copy.
  void changed();

  // Appends `other` transformed by `m`, tinted by `tint`.
  void append(const Mesh& other, const Mat4& m, Color tint = Color::white());

  static std::shared_ptr<Mesh> box();
  static std::shared_ptr<Mesh> plane();
  static std::shared_ptr<Mesh> quad();
  // Segment counts are kept low: the software rasteriser sets up every
  // triangle on one thread.
  static std::shared_ptr<Mesh> cylinder(int segments = 12);
  static std::shared_ptr<Mesh> sphere(int rings = 8, int segments = 12);
  static std::shared_ptr<Mesh> capsule(int rings = 3, int segments = 12);
  static std::shared_ptr<Mesh> wheel(int segments = 10);
  // A primitive by name (without "builtin/"), or nullptr.
  static std::shared_ptr<Mesh> primitive(const std::string& name);
  // "builtin/<name>", an OBJ file or a .model.json file; nullptr with `error`.
  static std::shared_ptr<Mesh> load(const std::string& path, std::string& error);
  static std::shared_ptr<Mesh> parseObj(const std::string& text, std::string& error);

  // GL vertex array (context must be current); uploads when needed. A
  // model file's vertices and indices are let go once uploaded (a new
  // context reads the file again): both are empty then.
  uint32_t glVertexArray();
  // What the last upload holds, for drawing it.
  uint32_t indexCount() const { return indexCount_; }
  uint32_t glIndexType() const;

 private:
  void upload();

  bool fromFile_ = false;
  uint32_t indexCount_ = 0;
  bool shortIndices_ = false;
  Vec3 min_{}, max_{};
  uint32_t vao_ = 0, vbo_ = 0, ebo_ = 0;
  int glGeneration_ = -1;
  bool dirty_ = true;
};

}  // namespace engine
