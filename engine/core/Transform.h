#pragma once
// Position, rotation and scale of a scene object, local to its parent.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;

enum class Space { World, Self };

class Transform : public Object {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) { touch(); }

  SceneObject& object() const { return *owner_; }

  // Local pose.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { assign(localPosition_, p); }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) { assign(localRotation_, q.normalized()); }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 degrees) { assign(localRotation_, Quat::euler(degrees)); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { assign(localScale_, s); }

  // Change stamps on one clock for all transforms: the local pose or the
  // parent last changed at changeStamp(); the world pose is the same as at
  // stamp S while chainStamp() <= S. Lets per-step syncs skip what stood still.
  uint64_t changeStamp() const { return stamp_; }
  uint64_t chainStamp() const {
    uint64_t s = stamp_;
    for (const Transform* t = parent_; t; t = t->parent_) s = t->stamp_ > s ? t->stamp_ : s;
    return s;
  }

  // World pose.
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  // Each angle in [0, 360).
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
  Vec3 lossyScale() const;
  void setPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Mat4 localToWorldMatrix() const;
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

  void translate(Vec3 delta, Space space = Space::Self);
  void rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());

  // Hierarchy. With `keepWorldPose` the world position, rotation and (as far
  // as possible) scale are kept; otherwise the local values are.
  Transform* parent() const { return parent_; }
  void setParent(Transform* parent, bool keepWorldPose = true);
  void detachChildren();
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const { return children_.at(static_cast<size_t>(index)); }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  // Direct child by name, or a path of names separated by '/'.
  Transform* find(std::string_view path) const;
  Transform* root();
  bool isChildOf(const Transform& ancestor) const;

 private:
  void touch() { stamp_ = ++clock_; }
  // Only a value that differs bit for bit is a change.
  template <class T>
  void assign(T& field, const T& value) {
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
    field = value;
    touch();
  }

  static inline thread_local uint64_t clock_ = 0;
  // What a pose read touches comes first and together (fewer cache lines a read).
  SceneObject* owner_;
  Transform* parent_ = nullptr;
  uint64_t stamp_ = 0;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::one();
  // The world pose as last worked out, good while chainStamp() is still the
  // stamp it was worked out at: a frame reads most poses many times over.
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{};
  mutable uint64_t worldPositionAt_ = 0;
  mutable uint64_t worldRotationAt_ = 0;
  std::vector<Transform*> children_;
};

}  // namespace engine
