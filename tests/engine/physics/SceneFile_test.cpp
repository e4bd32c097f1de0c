/*
 * Builds physics components from scene JSON and checks that a triangle mesh on a body is left out
 * of the world. The first test loads a small scene from a string, compares component fields with
 * the JSON, then simulates that same scene so the loaded values also have to work together. The
 * second builds its object in code and reads the outcome from captured log text and the world's
 * collider count. Both use a headless Runtime with a fixed frame of 0.02 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"

using namespace engine;
using namespace physics_test;

namespace {

TEST(PhysicsSceneFile, ComponentsAndFieldsLoadByName) {
  Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  const char* json = R"({"name": "PhysicsScene", "objects": [
    {"id": "ground", "name": "Ground", "tag": "CityGround", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"id": "zone", "name": "Zone", "position": [0, 1, 0],
     "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 1.5, "center": [0, 0.5, 0]}]},
    {"id": "crate", "name": "Crate", "tag": "Player", "position": [0, 6, 0],
     "components": [{"type": "Rigidbody", "mass": 5, "drag": 0.5, "angularDrag": 0.2, "useGravity": true,
                     "isKinematic": false, "interpolate": true, "freezeRotation": true},
                    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.2, "direction": 2}]},
    {"id": "cart", "name": "Cart", "position": [5, 1, 0],
     "components": [{"type": "Rigidbody", "mass": 50},
                    {"type": "HingeJoint", "connectedBody": "@crate", "anchor": [0, 0, 1], "axis": [1, 0, 0],
                     "useLimits": true, "minAngle": -10, "maxAngle": 30, "enableCollision": true}],
     "children": [{"id": "wheel", "name": "Wheel", "position": [0.5, 0, 0],
                   "components": [{"type": "WheelCollider", "radius": 0.4, "suspensionDistance": 0.2,
                                   "spring": 20000, "damper": 2000, "mass": 15, "forwardFriction": 0.8,
                                   "sidewaysFriction": 0.9, "center": [0, 0.1, 0]}]},
                  {"id": "shell", "name": "Shell",
                   "components": [{"type": "BoxCollider", "size": [1, 0.5, 2], "isTrigger": false}]}]},
    {"id": "floor", "name": "Floor", "position": [0, -10, 0],
     "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]],
                     "triangles": [0, 2, 1]}]}
  ]})";
  std::string error;
  // Everything below depends on the scene, so a failed load ends the test here and prints the
  // loader's message.
  ASSERT_TRUE(loadSceneFromString(rt.scene(), json, "physics.json", error)) << error;

  SceneObject* crate = rt.scene().findByName("Crate");
  ASSERT_NE(crate, nullptr);
  auto* rb = crate->getComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 5.0f);
  EXPECT_FLOAT_EQ(rb->drag, 0.5f);
  EXPECT_FLOAT_EQ(rb->angularDrag, 0.2f);
  EXPECT_TRUE(rb->interpolate);
  EXPECT_TRUE(rb->freezeRotation);
  auto* cap = crate->getComponent<CapsuleCollider>();
  ASSERT_NE(cap, nullptr);
  EXPECT_FLOAT_EQ(cap->radius, 0.3f);
  EXPECT_FLOAT_EQ(cap->height, 1.2f);
  EXPECT_EQ(cap->direction, 2);
  auto* zone = rt.scene().findByName("Zone")->getComponent<SphereCollider>();
  EXPECT_TRUE(zone->isTrigger());
  EXPECT_EQ(zone->center(), (Vec3{0, 0.5f, 0}));
  auto* wheel = rt.scene().findByName("Wheel")->getComponent<WheelCollider>();
  ASSERT_NE(wheel, nullptr);
  EXPECT_FLOAT_EQ(wheel->radius, 0.4f);
  EXPECT_FLOAT_EQ(wheel->suspensionDistance, 0.2f);
  EXPECT_FLOAT_EQ(wheel->spring, 20000.0f);
  EXPECT_FLOAT_EQ(wheel->damper, 2000.0f);
  EXPECT_FLOAT_EQ(wheel->mass, 15.0f);
  EXPECT_FLOAT_EQ(wheel->forwardFriction, 0.8f);
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction, 0.9f);
  EXPECT_EQ(wheel->center, (Vec3{0, 0.1f, 0}));
  // The wheel object has no body of its own, so it has to find the one on its parent, Cart.
  EXPECT_EQ(wheel->attachedRigidbody(), rt.scene().findByName("Cart")->getComponent<Rigidbody>());
  auto* hinge = rt.scene().findByName("Cart")->getComponent<HingeJoint>();
  ASSERT_NE(hinge, nullptr);
  // The JSON reference "@crate" uses the object's id, not its name "Crate", and must resolve to
  // that object's Rigidbody.
  EXPECT_EQ(hinge->connectedBody.get(), rb);
  EXPECT_EQ(hinge->axis, (Vec3{1, 0, 0}));
  EXPECT_TRUE(hinge->useLimits);
  EXPECT_FLOAT_EQ(hinge->maxAngle, 30.0f);
  EXPECT_TRUE(hinge->enableCollision);
  auto* mesh = rt.scene().findByName("Floor")->getComponent<MeshCollider>();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertices.size(), 3u);
  // The index order matters as well as the values: swapping two of them would turn the face over.
  EXPECT_EQ(mesh->triangles, (std::vector<int32_t>{0, 2, 1}));

  // And the scene simulates: the crate falls through the zone onto the ground.
  std::vector<std::string> log;
  listen(*rt.scene().findByName("Zone"), log);
  // The hinge ties the crate to the cart at x = 5; with it off, the crate can drop straight down.
  hinge->setEnabled(false);
  steps(rt, 150);
  // Direction 2 lays the capsule along Z and freezeRotation keeps it lying, so it rests one
  // radius, 0.3, above the ground's top at y = -0.5 + 0.5 = 0.
  EXPECT_NEAR(crate->transform().position().y, 0.3f, 0.05f);
  // The zone is centred at y = 1 + 0.5 and spans 0 to 3. The crate starts above it at 6, so an
  // enter has to be the first thing heard.
  EXPECT_EQ(log.front(), "Zone enter Crate");
  EXPECT_EQ(crate->getComponent<CapsuleCollider>()->attachedRigidbody(), rb);
}

TEST(PhysicsSceneFile, MeshUnderABodyIsIgnoredWithAWarning) {
  Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  // The capture has to exist before the object is activated, or the warning could be missed.
  Log::Capture capture;
  SceneObject& o = rt.scene().createObject("Boat");
  // Kept inactive while it is built, so that body and mesh are both in place when it comes alive.
  o.setActive(false);
  o.addComponent<Rigidbody>();
  o.addComponent<MeshCollider>().setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1});
  o.setActive(true);
  rt.frame();
  EXPECT_TRUE(capture.contains("triangle meshes are static only"));
  EXPECT_EQ(PhysicsWorld::get().stats().staticColliders, 0);
}

}  // namespace
