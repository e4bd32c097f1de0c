#pragma once
// Draws a mesh with a material at its object's transform.
//
// `sharedMaterial` (scene field "material") may be shared by many renderers;
// material() gives this renderer its own copy on first use, so changes made
// through it affect only this renderer.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class Mesh;
class Material;

class MeshRenderer : public Behaviour {
 public:
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> sharedMaterial;  // scene field "material"
  bool castShadows = true;
  bool receiveShadows = true;
  // Detail need not be drawn from afar: farther than `drawDistance` from
  // the camera (to the nearest point of its bounds; scaled like the far
  // plane by the quality level) the renderer draws `farMesh`, a coarser
  // stand-in of the same size, or nothing without one. 0: no limit.
  float drawDistance = 0;
  std::shared_ptr<Mesh> farMesh;
  // Whatever lies farther from the camera than its far plane is skipped,
  // which trims the view's far corners, where little shows through the fog.
  // Set, only the far plane itself ends this renderer's view, as the
  // projection clips: for things high above, like clouds, that the edges of
  // the view reach before the far plane.
  bool cullByFarPlane = false;

  Material& material();
  void setSharedMaterial(std::shared_ptr<Material> m);
  void setMesh(std::shared_ptr<Mesh> m) { mesh = std::move(m); }

  // World-space bounding sphere (centre, radius) of the mesh.
  void worldBounds(Vec3& centre, float& radius) const;

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;

 private:
  friend class Renderer;
  bool ownsMaterial_ = false;
  int slot_ = -1;  // index in the renderer's list
  // Motion seen by the renderer: a renderer that ever moved is drawn into no
  // kept shadow map and casts a blob, grouped with the parts of `blobOwner_`.
  bool tracked_ = false;
  bool moving_ = false;
  Mat4 lastWorld_;
  Transform* blobOwner_ = nullptr;
};

}  // namespace engine
