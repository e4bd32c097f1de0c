// Generated vehicles stand on their wheels and are boxed by their colliders:
// first every catalogue entry's geometry, then every generated template as
// the game loads it, settled on flat ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/vehiclegen/Body.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/state/SharedState.h"
#include "tests/support/SourcePath.h"

using engine::Vec3;

namespace {

// How far the painted body may stand off its collider on any side (mirrors
// and bumpers reach past it a little; the collider never floats far off).
constexpr float kColliderSlack = 0.16f;

}  // namespace

// Near and far alike: the coarse stand-in seen from afar has the outline
// of the full model, so nothing jumps when one takes over from the other.
TEST(VehicleBodies, EveryCatalogueWheelTouchesTheRoadAndTheColliderBoxesTheBody) {
  for (const vehiclegen::BodyDesign& design : vehiclegen::catalogue())
    for (vehiclegen::Detail detail : {vehiclegen::Detail::Near, vehiclegen::Detail::Far}) {
      SCOPED_TRACE(design.name + (detail == vehiclegen::Detail::Far ? " (far)" : ""));
      vehiclegen::Model m = vehiclegen::buildModel(design, detail);
      vehiclegen::Layout l = vehiclegen::layout(design);
      ASSERT_GE(l.wheels.size(), 2u);
      for (const vehiclegen::WheelPlace& w : l.wheels) {
        EXPECT_NEAR(w.centre.y + m.wheel.boundsMin().y, 0.0f, 0.002f);
        EXPECT_NEAR(m.wheel.boundsMax().y - m.wheel.boundsMin().y, 2 * design.wheelRadius, 0.002f);
        EXPECT_LE(std::fabs(w.centre.x) + design.wheelWidth * 0.5f, design.width * 0.5f + 0.03f)
            << "wheel outside the body";
      }
      vehiclegen::Shape hull = m.body;
      hull.append(m.glass);
      Vec3 lo = hull.boundsMin(), hi = hull.boundsMax();
      Vec3 cLo = l.colliderCentre - l.colliderSize * 0.5f,
           cHi = l.colliderCentre + l.colliderSize * 0.5f;
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(lo[axis], cLo[axis], kColliderSlack) << "axis " << axis;
        EXPECT_NEAR(hi[axis], cHi[axis], kColliderSlack) << "axis " << axis;
      }
      // The collider rides above the road, so only the wheels meet it.
      EXPECT_GT(cLo.y, 0.1f);
    }
}

TEST(VehicleBodies, TheFarStandInHasTheOutlineOfTheFullModelInHalfTheTriangles) {
  auto triangles = [](const vehiclegen::Model& m, size_t wheels) {
    return (m.body.vertices().size() + m.glass.vertices().size() + m.trim.vertices().size() +
            m.wheel.vertices().size() * wheels) /
           3;
  };
  auto outline = [](const vehiclegen::Model& m) {
    vehiclegen::Shape all = m.body;
    all.append(m.glass);
    all.append(m.trim);
    return all;
  };
  for (const vehiclegen::BodyDesign& design : vehiclegen::catalogue()) {
    SCOPED_TRACE(design.name);
    vehiclegen::Model near = vehiclegen::buildModel(design),
                      far = vehiclegen::buildModel(design, vehiclegen::Detail::Far);
    size_t wheels = vehiclegen::layout(design).wheels.size();
    EXPECT_LE(triangles(far, wheels), triangles(near, wheels) * 6 / 10);
    // The whole vehicle's outline, and a wheel's.
    for (auto [a, b] : {std::pair{outline(near), outline(far)}, std::pair{near.wheel, far.wheel}})
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(b.boundsMin()[axis], a.boundsMin()[axis], 0.16f) << "axis " << axis;
        EXPECT_NEAR(b.boundsMax()[axis], a.boundsMax()[axis], 0.16f) << "axis " << axis;
      }
  }
}

TEST(VehicleBodies, EveryGeneratedTemplateRestsOnItsWheels) {
  const char* templates[] = {"taxi1",         "taxi2",           "taxi3",          "taxi4",
                             "traffic_saloon", "traffic_hatchback", "traffic_estate", "traffic_suv",
                             "traffic_coupe", "traffic_delivery_van"};
  for (const char* name : templates) {
    SCOPED_TRACE(name);
    resetSharedStateForTests();
    engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02, .contentDir = test::contentDir(), .dataDir = ":memory:"}};
    rt.service<engine::PhysicsWorld>();
    rt.scenes().setContentDir(test::contentDir());
    std::string scene = std::string(R"({"name": "Rest", "objects": [
      {"id": "ground", "name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
      {"template": "templates/)") + name + R"(.json", "id": "car", "position": [0, 0, 0]}]})";
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), scene, "rest.json", error)) << error;
    for (int i = 0; i < 150; ++i) rt.frame();  // three seconds to settle

    int wheels = 0;
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (engine::MeshRenderer* r : rt.scene().findComponents<engine::MeshRenderer>()) {
      if (!r->mesh) continue;
      const std::string& mesh = r->mesh->name;
      Vec3 p = r->transform().position();
      if (mesh.ends_with("_wheel.obj")) {
        ++wheels;
        EXPECT_NEAR(p.y - r->mesh->boundsExtents().y, 0.0f, 0.03f) << "a wheel floats or sinks";
      } else if (mesh.ends_with("_body.obj") || mesh.ends_with("_glass.obj")) {
        Vec3 a = r->transform().transformPoint(r->mesh->boundsMin());
        Vec3 b = r->transform().transformPoint(r->mesh->boundsMax());
        lo = {std::min({lo.x, a.x, b.x}), std::min({lo.y, a.y, b.y}), std::min({lo.z, a.z, b.z})};
        hi = {std::max({hi.x, a.x, b.x}), std::max({hi.y, a.y, b.y}), std::max({hi.z, a.z, b.z})};
      }
    }
    EXPECT_EQ(wheels, 4);
    engine::SceneObject* car = rt.scene().findByName(std::string(name).starts_with("taxi") ? "Taxi" + std::string(name).substr(4) : "TrafficCar");
    ASSERT_NE(car, nullptr);
    auto* box = car->getComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // Settled level: the collider's box in world space against the body's.
    Vec3 c = car->transform().transformPoint(box->center());
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(lo[axis], c[axis] - box->size[axis] * 0.5f, kColliderSlack) << "axis " << axis;
      EXPECT_NEAR(hi[axis], c[axis] + box->size[axis] * 0.5f, kColliderSlack) << "axis " << axis;
    }
  }
}
