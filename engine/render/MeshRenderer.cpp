/*
 * Ties a scene object to the renderer's draw list: activation adds it, deactivation or destruction
 * removes it, and its bounds and private material are worked out on demand.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// The flag limits cloning to once per assigned material; setSharedMaterial clears it, so the next
// call here clones the new one.
Material& MeshRenderer::material() {
  if (!ownsMaterial_) {
    sharedMaterial = (sharedMaterial ? sharedMaterial : Material::defaultMaterial())->clone();
    ownsMaterial_ = true;
  }
  return *sharedMaterial;
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  sharedMaterial = std::move(m);
  ownsMaterial_ = false;
}

void MeshRenderer::worldBounds(Vec3& centre, float& radius) const {
  if (!mesh) {
    centre = transform().position();
    radius = 0;
    return;
  }
  Mat4 m = transform().localToWorldMatrix();
  centre = m.transformPoint(mesh->boundsCenter());
  Vec3 e = mesh->boundsExtents();
  Vec3 sx{m.m[0], m.m[1], m.m[2]}, sy{m.m[4], m.m[5], m.m[6]}, sz{m.m[8], m.m[9], m.m[10]};
  // The sum of the scaled half-axis lengths is never less than the box's half-diagonal, so the
  // sphere encloses it: extents (3, 4, 0) unscaled give 7, not 5.
  radius = (sx * e.x).length() + (sy * e.y).length() + (sz * e.z).length();
}

void MeshRenderer::onActivate() {
  Renderer::get().add(*this);
}
void MeshRenderer::onDeactivate() {
  // Without a runtime or a renderer service there is no list to leave.
  if (Runtime::exists())
    if (Renderer* r = Runtime::current().findService<Renderer>()) r->remove(*this);
}
void MeshRenderer::onDestroy() {
  onDeactivate();
}

ENGINE_REGISTER_TYPE(MeshRenderer, "MeshRenderer") {
  type.field("mesh", &MeshRenderer::mesh)
      .field("material", &MeshRenderer::sharedMaterial)
      .field("castShadows", &MeshRenderer::castShadows)
      .field("receiveShadows", &MeshRenderer::receiveShadows)
      .field("drawDistance", &MeshRenderer::drawDistance)
      .field("farMesh", &MeshRenderer::farMesh)
      .field("cullByFarPlane", &MeshRenderer::cullByFarPlane);
}

}  // namespace engine
