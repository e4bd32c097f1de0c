/*
 * Stores each pose relative to the parent and derives world values by walking up the parent chain.
 * World position and rotation are cached with the chainStamp they were computed at and reused
 * while it stays the same. World setters convert into the parent's space and store only local
 * values. setParent keeps parent_ and the parent's children_ in agreement, then passes the active
 * state on to the owning object.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  const uint64_t at = chainStamp();
  if (at == worldPositionAt_) return worldPosition_;
  Vec3 p = localPosition_;
  // Applies scale, rotation, then offset, from the nearest parent up to the root. A local (1,0,0)
  // under an unrotated parent at (5,0,0) with scale 2 becomes (2,0,0), then (7,0,0).
  for (const Transform* t = parent_; t; t = t->parent_)
    p = t->localRotation_ * scale(p, t->localScale_) + t->localPosition_;
  worldPosition_ = p;
  worldPositionAt_ = at;
  return p;
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  const uint64_t at = chainStamp();
  if (at == worldRotationAt_) return worldRotation_;
  Quat q = localRotation_;
  // Parents multiply from the left, so their rotation applies after the child's.
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  worldRotation_ = q;
  worldRotationAt_ = at;
  return q;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  // Multiplies axis by axis and ignores rotation, so it is only approximate below a rotated parent
  // with uneven scale.
  for (const Transform* t = parent_; t; t = t->parent_) s = scale(s, t->localScale_);
  return s;
}

void Transform::setPosition(Vec3 p) {
  assign(localPosition_, parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
  // Normalized so that rounding does not build up over repeated turns.
  assign(localRotation_, (parent_ ? parent_->rotation().inverse() * q : q).normalized());
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 m = Mat4::trs(localPosition_, localRotation_, localScale_);
  for (const Transform* t = parent_; t; t = t->parent_)
    m = Mat4::trs(t->localPosition_, t->localRotation_, t->localScale_) * m;
  return m;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  Vec3 p = local;
  // Starts at this transform, so its own scale and rotation apply too, unlike in position.
  for (const Transform* t = this; t; t = t->parent_)
    p = t->localRotation_ * scale(p, t->localScale_) + t->localPosition_;
  return p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  // The recursion undoes the root first and works down. For a parent at (5,0,0) with scale 2,
  // world (7,0,0) gives (2,0,0) after the offset and (1,0,0) after the scale.
  Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
  p = localRotation_.inverse() * (p - localPosition_);
  // An axis scaled to 0 cannot be undone; it gives 0 instead of infinity or NaN.
  auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

void Transform::translate(Vec3 delta, Space space) {
  // Self turns the delta to this transform's axes but does not scale it.
  if (space == Space::Self) delta = rotation() * delta;
  setPosition(position() + delta);
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
  Quat r = Quat::euler(eulerDegrees);
  // Multiplying on the right turns about the transform's own axes, on the left about the world's.
  if (space == Space::Self)
    assign(localRotation_, (localRotation_ * r).normalized());
  else
    setRotation(r * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat r = Quat::angleAxis(degrees, axis);
  // Turns the offset from the point: half a turn about y around the origin takes (1,0,0) to
  // (-1,0,0). The rotation below turns the object itself by the same amount.
  setPosition(point + r * (position() - point));
  setRotation(r * rotation());
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
  Vec3 d = worldTarget - position();
  // Nearer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (d.lengthSquared() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, worldUp));
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_ || parent == this) return;
  for (Transform* t = parent; t; t = t->parent_)
    if (t == this) return;  // would make a cycle
  // Read before parent_ changes, as they depend on the old chain.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  touch();
  if (parent_) parent_->children_.push_back(this);
  // Otherwise the local values stay, and the object moves to the same place relative to its new
  // parent.
  if (keepWorldPose) {
    setPosition(worldPos);
    setRotation(worldRot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    // World scale 6 under a parent of scale 2 gives local 3. Under a parent scale of 0 the world
    // value is kept as the local one.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
    assign(localScale_, Vec3{safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                             safeDiv(worldScale.z, ps.z)});
  }
  // Comes last because it can run hooks, which should find the new parent and pose in place.
  owner_->refreshActiveInHierarchy(parent_ ? parent_->object().activeInHierarchy() : true);
}

void Transform::detachChildren() {
  // setParent removes each child from children_, so the loop needs a copy.
  auto copy = children_;
  for (Transform* c : copy) c->setParent(nullptr, true);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal, so index is the final place: moving A to 2 in A, B, C leaves B, C
  // and then gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child with the name wins and there is no backtracking. If two children are called
    // "arm" and only the second has a "hand", "arm/hand" finds nothing. An empty path returns this
    // transform.
    for (Transform* c : cur->children_)
      if (c->object().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
  // Starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace engine
