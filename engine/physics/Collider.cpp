/*
 * Keeps collider components in step with the physics world and reads triangle meshes from files.
 * rec_ is the link to the world: activation registers the collider, and the setters report changes
 * while rec_ is set and otherwise just store the value. Mesh colliders load their file before
 * registering, and setMesh() raises a version number with each new set of triangles.
 */
#include "engine/physics/Collider.h"

#include <sstream>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

void Collider::setTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  if (rec_) rec_->world->colliderChanged(*this);
}

void Collider::setCenter(Vec3 c) {
  center_ = c;
  if (rec_) rec_->world->colliderChanged(*this);
}

// Prefers the body the world has recorded. Otherwise it climbs from this object through its
// parents, and the nearest active and enabled body wins.
Rigidbody* Collider::attachedRigidbody() const {
  if (rec_ && rec_->body) return rec_->body->rb;
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto& comp : t->object().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->isActiveAndEnabled())
        return rb;
  return nullptr;
}

void Collider::onActivate() {
  PhysicsWorld::get().addCollider(*this);
}

void Collider::onDeactivate() {
  if (rec_) rec_->world->removeCollider(*this);
}

Collider::~Collider() {
  if (rec_) rec_->world->forgetCollider(*this);
}

void MeshCollider::setMesh(std::vector<Vec3> verts, std::vector<int32_t> tris) {
  vertices = std::move(verts);
  triangles = std::move(tris);
  ++meshVersion_;
}

// Reads into local arrays and stores them at the end, so a file that fails halfway leaves the
// current mesh as it was.
bool MeshCollider::loadMeshFile() {
  std::string text, why;
  if (!checkContentPath(mesh, why) || !readWholeFile(contentPath(mesh), text, &why)) {
    Log::error("MeshCollider on '" + object().name() + "': cannot open mesh file \"" + mesh +
               "\": " + why);
    return false;
  }
  std::istringstream in(text);
  std::vector<Vec3> verts;
  std::vector<int32_t> tris;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string kind;
    ls >> kind;
    if (kind == "v") {
      Vec3 v;
      if (!(ls >> v.x >> v.y >> v.z)) {
        Log::error("mesh file \"" + mesh + "\" line " + std::to_string(lineNo) +
                   ": expected three numbers");
        return false;
      }
      verts.push_back(v);
    } else if (kind == "f") {
      // Faces are fans; "7/2/3" keeps the vertex index, negative counts back.
      std::vector<int32_t> face;
      std::string item;
      while (ls >> item) {
        int32_t idx = 0;
        try {
          idx = std::stoi(item.substr(0, item.find('/')));
        } catch (const std::exception&) {
          idx = 0;
        }
        // Indices count from 1 and refer to vertices read so far. With 8 vertices, -1 becomes 8
        // and -8 becomes 1, while -9 becomes 0 and is rejected, as is text that is not a number.
        if (idx < 0) idx = static_cast<int32_t>(verts.size()) + idx + 1;
        if (idx <= 0 || idx > static_cast<int32_t>(verts.size())) {
          Log::error("mesh file \"" + mesh + "\" line " + std::to_string(lineNo) +
                     ": bad vertex index");
          return false;
        }
        face.push_back(idx - 1);
      }
      // Corners a, b, c, d give the triangles a b c and a c d; a face with fewer than three
      // corners adds none.
      for (size_t i = 2; i < face.size(); ++i) {
        tris.push_back(face[0]);
        tris.push_back(face[i - 1]);
        tris.push_back(face[i]);
      }
    }
  }
  setMesh(std::move(verts), std::move(tris));
  return true;
}

void MeshCollider::onActivate() {
  // Triangles given directly take precedence over the file. After a failed load they are still
  // empty, so the next activation tries again.
  if (!mesh.empty() && triangles.empty()) loadMeshFile();
  Collider::onActivate();
}

// Binds the members themselves, so values set this way do not go through setTrigger() or
// setCenter().
ENGINE_REGISTER_TYPE(Collider, "Collider") {
  type.field("isTrigger", &Collider::isTrigger_).field("center", &Collider::center_);
}
ENGINE_REGISTER_TYPE(BoxCollider, "BoxCollider") {
  type.base<Collider>().field("size", &BoxCollider::size);
}
ENGINE_REGISTER_TYPE(SphereCollider, "SphereCollider") {
  type.base<Collider>().field("radius", &SphereCollider::radius);
}
ENGINE_REGISTER_TYPE(CapsuleCollider, "CapsuleCollider") {
  type.base<Collider>()
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}
ENGINE_REGISTER_TYPE(MeshCollider, "MeshCollider") {
  type.base<Collider>()
      .field("vertices", &MeshCollider::vertices)
      .field("triangles", &MeshCollider::triangles)
      .field("mesh", &MeshCollider::mesh);
}

}  // namespace engine
