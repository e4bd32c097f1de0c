/*
 * Builds test scenes inside a caller's Runtime: box and sphere create the objects, body and listen
 * add components to them, and steps runs the frames. The references handed back belong to the
 * scene and stay usable only until the object is destroyed.
 */
#pragma once
// Small builders for physics tests: a headless runtime at the fixed step and
// objects with colliders and bodies.
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace physics_test {

using namespace engine;

// With a parent, pos is relative to it, as the parent is set before the local position. The fields
// are written after addComponent, so physics has to read them later than the moment of adding.
inline SceneObject& box(Runtime& rt, const std::string& name, Vec3 pos, Vec3 size,
                        bool trigger = false, Transform* parent = nullptr) {
  SceneObject& o = rt.scene().createObject(name);
  if (parent) o.transform().setParent(parent, false);
  o.transform().setLocalPosition(pos);
  auto& c = o.addComponent<BoxCollider>();
  c.size = size;
  c.isTrigger_ = trigger;
  return o;
}

inline SceneObject& sphere(Runtime& rt, const std::string& name, Vec3 pos, float radius,
                           bool trigger = false) {
  SceneObject& o = rt.scene().createObject(name);
  o.transform().setLocalPosition(pos);
  auto& c = o.addComponent<SphereCollider>();
  c.radius = radius;
  c.isTrigger_ = trigger;
  return o;
}

// Defaults to a dynamic body that falls; pass false, false for one that moves only as pushed.
inline Rigidbody& body(SceneObject& o, float mass = 1.0f, bool kinematic = false,
                       bool gravity = true) {
  auto& rb = o.addComponent<Rigidbody>();
  rb.mass = mass;
  rb.isKinematic = kinematic;
  rb.useGravity = gravity;
  return rb;
}

// Counts frames, not physics steps. The two agree at a frame time of 0.02, while at 0.01 two
// frames make one step.
inline void steps(Runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.frame();
}

// Writes every physics event it hears into a shared log as
// "<receiver> <event> <other collider's object>".
class EventLog : public Behaviour {
 public:
  // Owned by the caller, who must keep it alive as long as this component. When null, only
  // collisions is filled.
  std::vector<std::string>* log = nullptr;
  void onTriggerEnter(Collider& other) override { add("enter", other); }
  void onTriggerStay(Collider& other) override { add("stay", other); }
  void onTriggerExit(Collider& other) override { add("exit", other); }
  void onCollisionEnter(const Collision& c) override {
    // The copy keeps pointers to the other object, so they go stale once that object is destroyed.
    collisions.push_back(c);
    if (log) log->push_back(object().name() + " hit " + c.object->name());
  }
  std::vector<Collision> collisions;

 private:
  void add(const char* what, Collider& other) {
    if (log) log->push_back(object().name() + " " + what + " " + other.object().name());
  }
};

// Several objects can share one log, which then shows the order of events across them.
inline EventLog& listen(SceneObject& o, std::vector<std::string>& log) {
  auto& l = o.addComponent<EventLog>();
  l.log = &log;
  return l;
}

}  // namespace physics_test
