/*
 * Checks what physics::raycast and physics::linecast report for boxes, spheres, capsules and
 * meshes. Most rays start at the origin and run along +Z, so the expected distance is the shape's
 * centre minus its half depth. Some queries run before any frame and others right after a change,
 * which pins down what shows at once and what waits for the next step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

using namespace engine;
using namespace physics_test;

namespace {

// The queries take no runtime or world as an argument; they meet the colliders placed in this
// runtime's scene.
class Rays : public testing::Test {
 protected:
  Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
};

TEST_F(Rays, LayerMasksChooseWhatBlocks) {
  // Boxes along +Z at 2, 4, 6 and 8 m on layers 0, 2 (ignore raycast), 8, and
  // a trigger volume in front of them all.
  box(rt, "Trigger", {0, 0, 1}, {2, 2, 0.5f}, true);
  // The boxes are not created in order of distance, so returning the first one found instead of
  // the nearest would fail.
  box(rt, "L0", {0, 0, 4}, {1, 1, 1}).setLayer(0);
  box(rt, "L2", {0, 0, 2}, {1, 1, 1}).setLayer(physics::kIgnoreRaycastLayer);
  box(rt, "L8", {0, 0, 6}, {1, 1, 1}).setLayer(8);
  struct Case {
    // Bit n stands for layer n, so 1 << 8 sees layer 8 alone.
    int mask;
    const char* hit;  // nullptr: nothing
    float distance;
  };
  // The boxes are 1 m deep, so the one centred at 4 m is hit at 3.5 m. Even with all layers the
  // trigger, whose face is at 0.75 m, is not reported.
  const Case cases[] = {
      {physics::kDefaultRaycastLayers, "L0", 3.5f},
      {physics::kAllLayers, "L2", 1.5f},
      {1 << 8, "L8", 5.5f},
      {(1 << 8) | (1 << 0), "L0", 3.5f},
      {1 << 5, nullptr, 0},
      {0, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, c.mask);
    ASSERT_EQ(got, c.hit != nullptr) << "mask " << c.mask;
    // After a miss there is nothing in hit worth comparing.
    if (!got) continue;
    EXPECT_EQ(hit.collider->object().name(), c.hit) << "mask " << c.mask;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  }
}

TEST_F(Rays, LinecastStopsAtItsEnd) {
  box(rt, "Wall", {0, 0, 5}, {4, 4, 1});
  RaycastHit hit;
  // The wall's face is at z = 4.5, so ends at 4.4 and 4.6 lie just short of it and just inside.
  EXPECT_FALSE(physics::linecast({0, 0, 0}, {0, 0, 4.4f}, hit));
  ASSERT_TRUE(physics::linecast({0, 0, 0}, {0, 0, 4.6f}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  // Start and end coincide, so there is no direction to search in, and the answer is a miss.
  EXPECT_FALSE(physics::linecast({0, 0, 0}, {0, 0, 0}, hit));
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 0}, hit, 10.0f)) << "no direction";
  // A long ray still gives the point to the millimetre.
  ASSERT_TRUE(physics::raycast({0, 0, -3000}, {0, 0, 1}, hit));
  // The ray is 3004.5 m long, so the default range must reach that far. Floats of that size are
  // about 0.25 mm apart, which leaves room in the 1 mm allowed.
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
}

TEST_F(Rays, HitsTheChildColliderOfABodyAndObeysItsLayer) {
  SceneObject& car = rt.scene().createObject("Car");
  car.transform().setPosition({0, 0, 10});
  auto& rb = body(car, 1.0f, false, false);
  // Placed relative to the car, so its centre is at (0, 1, 10) and its face at z = 9.5. Its
  // underside at y = 0.5 meets the top of the chassis, and a ray at y = 1 passes above the
  // chassis.
  SceneObject& cabin = box(rt, "Cabin", {0, 1, 0}, {1, 1, 1}, false, &car.transform());
  box(rt, "Chassis", {0, 0, 0}, {2, 1, 4}, false, &car.transform());
  cabin.setLayer(8);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast({0, 1, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, cabin.getComponent<BoxCollider>());
  // The child has no body of its own; the one found is on the car above it.
  EXPECT_EQ(hit.rigidbody(), &rb);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  // ~(1 << 8) is every layer except 8. The layer that counts is the child collider's, not that of
  // the object with the body.
  EXPECT_FALSE(physics::raycast({0, 1, 0}, {0, 0, 1}, hit, 100.0f, ~(1 << 8)))
      << "cabin's layer masked out";
  ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, ~(1 << 8)));
  EXPECT_EQ(hit.collider->object().name(), "Chassis");
  // The chassis is 4 m long, so its face is at 10 - 2 = 8.
  EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
}

TEST_F(Rays, SeeCollidersAsTheyAreNow) {
  SceneObject& wall = box(rt, "Wall", {0, 0, 5}, {4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit));  // before any step
  // A static collider follows its transform.
  wall.transform().setPosition({0, 0, 8});
  // A moved transform reaches the static collider at the next frame.
  rt.frame();
  ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  // Switched to a trigger it no longer blocks.
  wall.getComponent<BoxCollider>()->setTrigger(true);
  // The setter works at once, with no frame in between, unlike the plain write to size further
  // down.
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  wall.getComponent<BoxCollider>()->setTrigger(false);
  EXPECT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Resized, through its field.
  wall.getComponent<BoxCollider>()->size = {4, 4, 3};
  rt.frame();
  ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Now 3 m deep around z = 8, so the face is at 8 - 1.5 = 6.5.
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  // Inactive or destroyed: gone.
  wall.setActive(false);
  // Switching the object off and on also shows without a frame.
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  wall.setActive(true);
  EXPECT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
  rt.scene().destroy(wall);
  rt.frame();
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit));
}

// A static collider that stands still is not re-read for its pose, but
// every shape field written from code still shows at the next step.
TEST_F(Rays, StandingStaticsPickUpShapeFieldsWrittenFromCode) {
  // A quad across the ray, `z` metres along it in the collider's frame.
  auto quadAt = [](MeshCollider& m, float z) {
    // Two triangles sharing the diagonal from corner 0 to corner 2 form a 4 m square.
    m.setMesh({{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}}, {0, 1, 2, 0, 2, 3});
  };
  struct Case {
    const char* what;
    // make adds the collider with its starting values, and change then writes to its fields or
    // mesh.
    std::function<void(SceneObject&)> make, change;
    float before, after;  // distance to the hit along +Z from the origin; < 0: none
  };
  // Shapes sit at z = 5. A default box is hit at 4.5, and at 3.5 once it is 3 m deep. A capsule 3
  // m high shows its 0.5 m radius from the side, and half its height, 1.5 m, once direction 2 lays
  // it along Z.
  const Case cases[] = {
      {"box size", [](SceneObject& o) { o.addComponent<BoxCollider>(); },
       [](SceneObject& o) { o.getComponent<BoxCollider>()->size = {1, 1, 3}; }, 4.5f, 3.5f},
      {"box centre", [](SceneObject& o) { o.addComponent<BoxCollider>(); },
       [](SceneObject& o) { o.getComponent<BoxCollider>()->center_ = {0, 0, -1}; }, 4.5f, 3.5f},
      {"made solid", [](SceneObject& o) { o.addComponent<BoxCollider>().isTrigger_ = true; },
       [](SceneObject& o) { o.getComponent<BoxCollider>()->isTrigger_ = false; }, -1.0f, 4.5f},
      {"sphere radius", [](SceneObject& o) { o.addComponent<SphereCollider>(); },
       [](SceneObject& o) { o.getComponent<SphereCollider>()->radius = 1.5f; }, 4.5f, 3.5f},
      {"capsule height",
       [](SceneObject& o) { o.addComponent<CapsuleCollider>().direction = 2; },
       [](SceneObject& o) { o.getComponent<CapsuleCollider>()->height = 4.0f; }, 4.0f, 3.0f},
      {"capsule direction", [](SceneObject& o) { o.addComponent<CapsuleCollider>().height = 3.0f; },
       [](SceneObject& o) { o.getComponent<CapsuleCollider>()->direction = 2; }, 4.5f, 3.5f},
      {"mesh triangles", [&](SceneObject& o) { quadAt(o.addComponent<MeshCollider>(), 0.0f); },
       [&](SceneObject& o) { quadAt(*o.getComponent<MeshCollider>(), -1.0f); }, 5.0f, 4.0f},
  };
  for (const Case& c : cases) {
    SceneObject& o = rt.scene().createObject(c.what);
    o.transform().setPosition({0, 0, 5});
    c.make(o);
    // Several steps let the collider count as standing still, the state in which a change could be
    // overlooked.
    steps(rt, 3);
    auto distance = [] {
      RaycastHit hit;
      // A miss becomes -1, so that it can be compared like a distance; the trigger in "made solid"
      // starts that way.
      return physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(distance(), c.before, 1e-3f) << c.what;
    c.change(o);
    // A single step has to be enough to pick up the change.
    steps(rt, 1);
    EXPECT_NEAR(distance(), c.after, 1e-3f) << c.what;
    rt.scene().destroy(o);
    // Makes sure the shape is gone before the next one takes the same place.
    steps(rt, 1);
  }
}

TEST_F(Rays, ScaledAndRotatedShapes) {
  struct Case {
    const char* what;
    Vec3 scale;
    Vec3 euler;
    float distance;
  };
  // Scaled by 3, the box reaches 1.5 m along Z; turned by 90 degrees, its long side lies across
  // the ray and only 0.5 m remains. The sphere stays round, its 0.5 m radius doubled by the x
  // scale although the ray runs along z.
  const Case cases[] = {
      {"scaled box", {1, 1, 3}, {0, 0, 0}, 10.0f - 1.5f},
      {"box turned 90 degrees", {1, 1, 3}, {0, 90, 0}, 10.0f - 0.5f},
      {"sphere scaled by its largest axis", {2, 1, 1}, {0, 0, 0}, 10.0f - 1.0f},
  };
  for (const Case& c : cases) {
    Runtime local({.headless = true, .fixedFrameTime = 0.02});
    SceneObject& o = local.scene().createObject(c.what);
    o.transform().setPosition({0, 0, 10});
    o.transform().setLocalScale(c.scale);
    o.transform().setEulerAngles(c.euler);
    // The label also selects the collider, so a sphere case must have "sphere" in its name.
    if (std::string(c.what).find("sphere") != std::string::npos)
      o.addComponent<SphereCollider>();
    else
      o.addComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit)) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.what;
  }
}

// Boxes are cast onto exactly (slabs in the box's frame): the hit lands on
// the face to float precision, with that face's normal, from any side.
TEST_F(Rays, BoxesAreHitExactlyOnTheFaceTheRayEnters) {
  box(rt, "Slab", {0, -0.5f, 0}, {40, 1, 40});  // a road, top at y = 0
  // A 2 m cube turned by 45 degrees about the vertical, so from above it is a diamond with corners
  // sqrt(2) from its centre.
  SceneObject& turned = box(rt, "Turned", {20, 1, 0}, {2, 2, 2});
  turned.transform().setEulerAngles({0, 45, 0});
  struct Case {
    const char* what;
    Vec3 from, dir;
    const char* hit;
    float distance;
    Vec3 normal;
  };
  const float diagonal = std::sqrt(2.0f);  // centre to a corner of the turned box, across the ground
  // For the turned box, a ray at z = 0.5 meets the slanted face 0.5 m behind the corner: 10 -
  // 1.414 + 0.5 = 9.086. The slanted ray drops 2 m at 45 degrees and so runs 2 x sqrt(2).
  const Case cases[] = {
      {"a wheel's ray down onto the road", {3, 0.37f, -2}, {0, -1, 0}, "Slab", 0.37f, {0, 1, 0}},
      {"up from below", {3, -3, 4}, {0, 1, 0}, "Slab", 2.0f, {0, -1, 0}},
      {"slanted", {0, 2, 0}, Vec3{1, -1, 0}.normalized(), "Slab", 2.0f * std::sqrt(2.0f), {0, 1, 0}},
      {"onto a face of a turned box", {10, 1, 0.5f}, {1, 0, 0}, "Turned", 10.0f - diagonal + 0.5f, {-0.7071f, 0, 0.7071f}},
      {"beside everything", {60, 5, 0}, {0, -1, 0}, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = physics::raycast(c.from, c.dir, hit, 50.0f);
    ASSERT_EQ(got, c.hit != nullptr) << c.what;
    if (!got) continue;
    EXPECT_EQ(hit.collider->object().name(), c.hit) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-5f) << c.what;
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f) << c.what;
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f) << c.what;
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f) << c.what;
  }
}

TEST_F(Rays, MeshColliderFromCodeAndFromFile) {
  // A 10 m square at y = 0, from code.
  SceneObject& floor = rt.scene().createObject("Floor");
  auto& m = floor.addComponent<MeshCollider>();
  // Switched off while the mesh is filled in, so that activation finds complete geometry.
  floor.setActive(false);
  m.setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
  floor.setActive(true);
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast({1, 3, 1}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
  // The absolute value accepts either side of the square, whichever way its triangles wind.
  EXPECT_NEAR(std::abs(hit.normal.y), 1.0f, 1e-3f);
  EXPECT_FALSE(physics::raycast({6, 3, 1}, {0, -1, 0}, hit));

  // The same from an OBJ file (a quad face), raised by its transform.
  test::TempDir dir("curbside-raycast");
  // Makes the relative mesh path resolve inside the temporary directory for the rest of the test.
  test::ScopedContentRoot content(dir.path());
  std::string path = "quad.obj";
  {
    FILE* f = fopen(dir.file(path).c_str(), "w");
    ASSERT_NE(f, nullptr);
    // OBJ indices start at 1, and 1//1 means vertex 1 with normal 1 and no texture coordinate. The
    // four-cornered face must become two triangles.
    fputs("# quad\nv -5 0 -5\nv 5 0 -5\nv 5 0 5\nv -5 0 5\nvn 0 1 0\nf 1//1 4//1 3//1 2//1\n", f);
    // Closing flushes the text to disk before the collider reads it.
    fclose(f);
  }
  SceneObject& roof = rt.scene().createObject("Roof");
  // The path has to be in place before activation, when the mesh is loaded.
  roof.setActive(false);
  roof.transform().setPosition({20, 2, 0});
  roof.addComponent<MeshCollider>().mesh = path;
  roof.setActive(true);
  ASSERT_TRUE(physics::raycast({21, 5, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->object().name(), "Roof");
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);

  // A dropped ball lands on it.
  SceneObject& ball = sphere(rt, "Ball", {20, 4, 0}, 0.5f);
  body(ball);
  steps(rt, 100);
  // The floor ends at x = 5, so only the roof at y = 2 can hold the ball: 2 + 0.5.
  EXPECT_NEAR(ball.transform().position().y, 2.5f, 0.05f);
}

TEST_F(Rays, BrokenMeshFileIsReported) {
  // Must exist before the object is activated, because that is when the error is logged.
  Log::Capture capture;
  SceneObject& o = rt.scene().createObject("Bad");
  o.setActive(false);
  o.addComponent<MeshCollider>().mesh = "no/such/mesh.obj";
  o.setActive(true);
  EXPECT_TRUE(capture.contains("cannot open mesh file"));
  RaycastHit hit;
  // Without a mesh the collider offers nothing to hit, and the query still works.
  EXPECT_FALSE(physics::raycast({0, 5, 0}, {0, -1, 0}, hit));
}

}  // namespace
