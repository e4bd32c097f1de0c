/*
 * Throws random changes at the physics world, from inside event handlers and from the frame loop,
 * and checks that trigger events still pair up. Each Checker remembers which colliders it is
 * inside and fails on an enter, stay or exit that does not fit. Handlers and loop draw from one
 * generator seeded by the test parameter; the handlers reach it through a global pointer that is
 * set before the scene is built and cleared at the end of the test body.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {

std::mt19937* gRng = nullptr;
int gEvents = 0;
// Not reset between seeds, so generated names stay unique for the whole process; Checker relies on
// that because it tells colliders apart by object name.
int gSerial = 0;

bool chance(double p) {
  return std::uniform_real_distribution<double>(0, 1)(*gRng) < p;
}

// Checks that every receiver hears enter, stays and exit in order for each
// other collider, and meddles with the scene from inside its handlers.
class Checker : public Behaviour {
 public:
  // Keyed by the other object's name. A name not seen before reads as false, which counts as
  // outside.
  std::map<std::string, bool> inside;

  // The flag goes up before meddle runs: switching the other object off in there can send the exit
  // at once, and onTriggerExit expects to find it set.
  void onTriggerEnter(Collider& other) override {
    ++gEvents;
    bool& in = inside[other.object().name()];
    EXPECT_FALSE(in) << object().name() << " entered twice by " << other.object().name();
    in = true;
    meddle(other);
  }
  void onTriggerStay(Collider& other) override {
    ++gEvents;
    EXPECT_TRUE(inside[other.object().name()])
        << object().name() << " stay without enter from " << other.object().name();
    meddle(other);
  }
  // Does not meddle. Exits can still arrive while the Runtime is torn down, when gRng is already
  // null and a call to chance would crash.
  void onTriggerExit(Collider& other) override {
    ++gEvents;
    bool& in = inside[other.object().name()];
    EXPECT_TRUE(in) << object().name() << " exit without enter from " << other.object().name();
    in = false;
  }
  void onCollisionEnter(const Collision& c) override {
    ++gEvents;
    EXPECT_NE(c.collider, nullptr);
    EXPECT_NE(c.object, nullptr);
  }
  // While inactive it hears nothing, so it starts afresh.
  void onDeactivate() override { inside.clear(); }

 private:
  // Several changes can hit the same pair in one call. The spawn still reads other's transform
  // after a possible destroy, so it relies on destruction being put off until later in the frame.
  void meddle(Collider& other) {
    Scene& scene = object().scene();
    if (chance(0.02)) other.object().setActive(false);
    if (chance(0.02)) scene.destroy(other.object());
    if (chance(0.02)) other.setTrigger(!other.isTrigger());
    if (chance(0.01)) other.setEnabled(false);
    if (chance(0.01)) scene.destroy(object());
    if (chance(0.02)) {
      SceneObject& o = scene.createObject("spawn" + std::to_string(gSerial++));
      o.transform().setPosition(other.transform().position());
      o.addComponent<SphereCollider>().radius = 0.4f;
      o.addComponent<Checker>();
      if (chance(0.5)) o.addComponent<Rigidbody>();
    }
  }
};

class PhysicsStress : public testing::TestWithParam<unsigned> {};

TEST_P(PhysicsStress, RandomChangesFromHandlersAndOutside) {
  std::mt19937 rng(GetParam());
  gRng = &rng;
  gEvents = 0;
  Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  box(rt, "ground", {0, -0.5f, 0}, {40, 1, 40});
  std::vector<Ref<SceneObject>> things;
  // Shapes 0 to 2 put one collider and a Checker on the object itself; shape 3 makes a body whose
  // colliders sit on children. Without a Rigidbody, as in about 30% of the simple shapes, the
  // object is static.
  auto make = [&](Vec3 at) {
    std::string name = "o" + std::to_string(gSerial++);
    SceneObject& o = rt.scene().createObject(name);
    o.transform().setPosition(at);
    int shape = std::uniform_int_distribution<int>(0, 3)(rng);
    if (shape == 3) {
      // A body of two child colliders with their own checkers.
      auto& rb = o.addComponent<Rigidbody>();
      rb.isKinematic = chance(0.3);
      for (int i = 0; i < 2; ++i) {
        SceneObject& c = box(rt, name + "c" + std::to_string(i), {i ? 0.6f : -0.6f, 0, 0},
                             {0.5f, 0.5f, 0.5f}, chance(0.3), &o.transform());
        c.addComponent<Checker>();
      }
      if (chance(0.3)) {
        SceneObject& w = rt.scene().createObject(name + "w");
        w.transform().setParent(&o.transform(), false);
        w.addComponent<WheelCollider>().radius = 0.3f;
      }
    } else {
      if (shape == 0) o.addComponent<BoxCollider>().size = {1, 1, 1};
      if (shape == 1) o.addComponent<SphereCollider>().radius = 0.5f;
      if (shape == 2) o.addComponent<CapsuleCollider>().height = 1.5f;
      o.getComponent<Collider>()->isTrigger_ = chance(0.4);
      o.addComponent<Checker>();
      if (chance(0.7)) o.addComponent<Rigidbody>().isKinematic = chance(0.3);
    }
    things.emplace_back(&o);
  };
  std::uniform_real_distribution<float> pos(-3, 3);
  for (int i = 0; i < 100; ++i)
    make({pos(rng), std::uniform_real_distribution<float>(0.5f, 4)(rng), pos(rng)});

  for (int frame = 0; frame < 600; ++frame) {
    for (auto& r : things) {
      // The reference gives null once a handler or an earlier frame has destroyed the object; the
      // entry stays in the list.
      SceneObject* o = r.get();
      if (!o) continue;
      if (chance(0.01)) o->setActive(!o->activeSelf());
      if (auto* rb = o->getComponent<Rigidbody>()) {
        if (chance(0.01)) rb->setKinematic(!rb->isKinematic);
        // Kinematic bodies are moved by hand, at most 3 * 0.02 = 0.06 m per axis and frame, so
        // overlaps begin and end gradually.
        if (rb->isKinematic && o->activeInHierarchy())
          o->transform().setPosition(o->transform().position() +
                                     Vec3{pos(rng), 0, pos(rng)} * 0.02f);
        else if (chance(0.05))
          rb->setVelocity({pos(rng), pos(rng) * 0.5f, pos(rng)});
      }
      if (auto* c = o->getComponent<Collider>(); c && chance(0.005)) c->setEnabled(!c->enabled());
      if (chance(0.003)) rt.scene().destroy(*o);
    }
    // Called outside the loops over things, because make appends to that vector and could
    // invalidate their iterators.
    if (chance(0.1)) make({pos(rng), 2, pos(rng)});
    // Keep everything near the middle.
    for (auto& r : things)
      if (SceneObject* o = r.get();
          o && !o->transform().parent() && o->transform().position().y < -5)
        o->transform().setPosition({0, 3, 0});
    rt.frame();
    // One broken pair tends to cause more failures, so the run stops at the first frame that has
    // any.
    if (testing::Test::HasFailure()) break;
  }
  // Guards against a run that passes because hardly anything touched.
  EXPECT_GT(gEvents, 1000);
  gRng = nullptr;
}

// The range is half open and gives seeds 1 to 8.
INSTANTIATE_TEST_SUITE_P(Seeds, PhysicsStress, testing::Range(1u, 9u));

}  // namespace
