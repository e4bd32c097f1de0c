// Bullet shapes from colliders: a signature of what a shape is made of (a
// change means a rebuild), and the shape built from it.
#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_detail {

namespace {

// A sphere cannot be stretched, so buildShape sizes it by the largest axis scale.
float maxAbs(Vec3 v) {
  return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}
Vec3 absVec(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

int shapeTypeOf(const Collider& c) {
  if (dynamic_cast<const BoxCollider*>(&c)) return kShapeBox;
  if (dynamic_cast<const SphereCollider*>(&c)) return kShapeSphere;
  if (dynamic_cast<const CapsuleCollider*>(&c)) return kShapeCapsule;
  if (dynamic_cast<const MeshCollider*>(&c)) return kShapeMesh;
  return kShapeNone;
}

// `type` is the collider's shape type (found once, when it attaches).
ShapeSig signatureOf(const Collider& c, Vec3 scale, int type) {
  // Holds the raw values, before the clamping and absolute values buildShape applies. `type` must
  // match the collider's real class, since the casts below are unchecked.
  ShapeSig s;
  s.type = type;
  s.center = c.center_;
  s.scale = scale;
  switch (type) {
    case kShapeBox:
      s.size = static_cast<const BoxCollider&>(c).size;
      break;
    case kShapeSphere:
      s.radius = static_cast<const SphereCollider&>(c).radius;
      break;
    case kShapeCapsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      s.radius = cap.radius;
      s.height = cap.height;
      s.direction = cap.direction;
      break;
    }
    case kShapeMesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      // Vertices are not compared one by one: version, data pointer and counts stand for them. An
      // edit in place changes neither pointer nor counts, so only the version can show it.
      s.meshVersion = m.meshVersion();
      s.meshData = m.vertices.data();
      // `size` is reused for the counts, the second being indices rather than triangles: a quad of
      // two triangles gives {4, 6, 0}.
      s.size = {static_cast<float>(m.vertices.size()), static_cast<float>(m.triangles.size()), 0};
      break;
    }
    default:
      break;
  }
  return s;
}

// Builds the Bullet shape of `r` from its signature; false when it has none.
bool buildShape(ColliderRec& r, const Collider& c) {
  // Needs r.sig filled in first. When it returns false, r.shape is null and the volume 0.
  const ShapeSig& s = r.sig;
  Vec3 sc = absVec(s.scale);
  // The shape goes before the mesh because Bullet's triangle mesh shape points into the mesh
  // without owning it.
  r.shape.reset();
  r.mesh.reset();
  r.volume = 0.0f;
  switch (s.type) {
    case kShapeBox: {
      // Size (2, 1, 4) at scale (1, -2, 1) gives half extents (1, 1, 2) and a volume of 16.
      Vec3 half = scale(absVec(s.size), sc) * 0.5f;
      half = {std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), std::max(half.z, 1e-4f)};
      auto box = std::make_unique<btBoxShape>(toBt(half));
      float minHalf = std::min({half.x, half.y, half.z});
      // Bullet's default margin of 0.04 is a fifth of 0.2; thinner boxes keep that ratio, so a
      // half extent of 0.05 gets 0.01.
      if (minHalf < 0.2f) box->setMargin(minHalf * 0.2f);
      r.volume = 8.0f * half.x * half.y * half.z;
      r.shape = std::move(box);
      break;
    }
    case kShapeSphere: {
      float radius = std::max(std::fabs(s.radius) * maxAbs(sc), 1e-4f);
      r.shape = std::make_unique<btSphereShape>(radius);
      r.volume = 4.18879f * radius * radius * radius;
      break;
    }
    case kShapeCapsule: {
      int d = std::clamp(s.direction, 0, 2);
      float axisScale = sc[d];
      float sideScale =
          d == 0 ? std::max(sc.y, sc.z) : (d == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y));
      float radius = std::max(std::fabs(s.radius) * sideScale, 1e-4f);
      float height = std::fabs(s.height) * axisScale;
      // Bullet wants the distance between the cap centres, not the full height. Radius 0.5 and
      // height 2 leave 1; height 0.8 leaves 0, a plain sphere.
      float cyl = std::max(0.0f, height - 2.0f * radius);
      if (d == 0)
        r.shape = std::make_unique<btCapsuleShapeX>(radius, cyl);
      else if (d == 1)
        r.shape = std::make_unique<btCapsuleShape>(radius, cyl);
      else
        r.shape = std::make_unique<btCapsuleShapeZ>(radius, cyl);
      r.volume = kPi * radius * radius * cyl + 4.18879f * radius * radius * radius;
      break;
    }
    case kShapeMesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      if (m.triangles.size() < 3) return false;
      auto mesh = std::make_unique<btTriangleMesh>(true, false);
      // The centre is baked into the vertices, which is why the offset set at the end is zero for
      // meshes.
      Vec3 off = scale(s.center, s.scale);
      int n = static_cast<int>(m.vertices.size());
      for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        int32_t a = m.triangles[i], b = m.triangles[i + 1], d = m.triangles[i + 2];
        // A triangle with an index out of range is dropped and the others are kept.
        if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;
        auto at = [&](int32_t k) {
          return toBt(scale(m.vertices[static_cast<size_t>(k)], s.scale) + off);
        };
        mesh->addTriangle(at(a), at(b), at(d), false);
      }
      if (mesh->getNumTriangles() == 0) return false;
      r.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      r.mesh = std::move(mesh);
      break;
    }
    default:
      return false;
  }
  // Uses the signed scale: a centre at x = 1 under scale -2 lands at x = -2, though the shape
  // itself was built from absolute sizes.
  r.offset = s.type == kShapeMesh ? Vec3{} : scale(s.center, s.scale);
  return true;
}

}  // namespace engine::physics_detail
