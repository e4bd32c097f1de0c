// Wheel models of a car moved by hand (as traffic moves it, kinematically):
// they roll with the distance covered and the front ones steer into the
// turn it drives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/vehicles/CarLights.h"
#include "platform/vehicles/WheelSpin.h"
#include "tests/support/DrawnFrames.h"
#include "tests/support/SourcePath.h"

using engine::Quat;
using engine::Vec3;
using platform::WheelSpin;

namespace {

constexpr const char* kScene = R"({
  "name": "Wheels",
  "objects": [
    {"id": "car", "name": "Car", "components": [
       {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
       {"type": "WheelSpin", "wheels": ["@fl", "@fr", "@rl", "@rr"], "steered": ["@fl", "@fr"],
        "radius": 0.35, "wheelBase": 2.8, "maxSteer": 35}],
     "children": [
       {"id": "fl", "name": "WheelFL", "position": [-0.8, 0.35, 1.4]},
       {"id": "fr", "name": "WheelFR", "position": [0.8, 0.35, 1.4]},
       {"id": "rl", "name": "WheelRL", "position": [-0.8, 0.35, -1.4]},
       {"id": "rr", "name": "WheelRR", "position": [0.8, 0.35, -1.4]}]}
  ]
})";

constexpr float kDt = 0.02f;

struct Wheels : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = kDt}};
  test::DrawnFrames& drawn = rt.service<test::DrawnFrames>();
  engine::SceneObject* car = nullptr;
  WheelSpin* spin = nullptr;

  void SetUp() override {
    rt.service<engine::PhysicsWorld>();
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), kScene, "wheels.json", error)) << error;
    car = rt.scene().findByName("Car");
    spin = car->getComponent<WheelSpin>();
    rt.frame();
  }
  engine::Transform& wheel(const char* name) { return rt.scene().findByName(name)->transform(); }
  // The wheel's axle (rolling leaves it be), in the car's frame: its steer as a yaw in degrees.
  float yawOf(const char* name) {
    Vec3 r = wheel(name).localRotation() * Vec3::right();
    return std::atan2(-r.z, r.x) * engine::kRad2Deg;
  }
};

// Drives `seconds` at `speed` (m/s, negative backwards) on a circle of
// `radius` (0: straight; positive turns right), returning the distance.
float drive(Wheels& w, float speed, float radius, float seconds) {
  engine::Transform& t = w.car->transform();
  for (int i = 0; i < int(seconds / kDt); ++i) {
    float ds = speed * kDt;
    if (radius == 0) {
      t.setPosition(t.position() + t.forward() * ds);
    } else {
      // About the circle's centre, to the car's right for a right turn.
      Vec3 centre = t.position() + t.right() * radius;
      t.rotateAround(centre, Vec3::up(), ds / radius * engine::kRad2Deg);
    }
    w.rt.frame();
  }
  return std::fabs(speed * seconds);
}

}  // namespace

TEST_F(Wheels, RollWithTheDistanceAndSteerIntoTheTurn) {
  struct Case {
    const char* what;
    float speed, radius;
    float steer;  // expected front-wheel yaw, degrees
  };
  const float full = std::atan(2.8f / 12.0f) * engine::kRad2Deg;  // about 13 degrees on a 12 m circle
  const Case cases[] = {
      {"straight ahead", 8.0f, 0.0f, 0.0f},
      {"right turn", 6.0f, 12.0f, full},
      {"left turn", 6.0f, -12.0f, -full},
      {"backing round the right-hand circle", -3.0f, 12.0f, full},
      {"straight again", 8.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float before = spin->spinDegrees();
    float metres = drive(*this, c.speed, c.radius, 1.5f);
    // Rolled by the distance over the radius (read modulo a turn).
    float rolled = std::remainder(spin->spinDegrees() - before, 360.0f);
    float expected = std::remainder(std::copysign(metres, c.speed) / 0.35f * engine::kRad2Deg, 360.0f);
    EXPECT_NEAR(std::remainder(rolled - expected, 360.0f), 0.0f, 1.0f);
    EXPECT_NEAR(yawOf("WheelFL"), c.steer, 1.0f);
    EXPECT_NEAR(yawOf("WheelFR"), c.steer, 1.0f);
    EXPECT_NEAR(yawOf("WheelRL"), 0.0f, 0.01f);
    EXPECT_NEAR(yawOf("WheelRR"), 0.0f, 0.01f);
  }
}

TEST_F(Wheels, StandStillWhenTheCarStandsOrWhenItsBodyIsDynamic) {
  drive(*this, 6.0f, 12.0f, 1.0f);
  Quat parked = wheel("WheelFL").localRotation();
  drive(*this, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(wheel("WheelFL").localRotation(), parked);
  // A car taken over by wheel colliders (dynamic body) is left to them.
  car->getComponent<engine::Rigidbody>()->setKinematic(false);
  car->transform().setPosition(car->transform().position() + Vec3{0, 0, 2});
  rt.frame();
  EXPECT_EQ(wheel("WheelFL").localRotation(), parked);
}

// Nothing reads the wheels but drawing: frames that are not drawn owe the
// pose, the next drawn one shows it, and wheel colliders taking over start
// from the last roll.
TEST_F(Wheels, UndrawnFramesOweThePoseUntilOneIsDrawnOrTheWheelCollidersTakeOver) {
  const float full = std::atan(2.8f / 12.0f) * engine::kRad2Deg;
  drawn.on = false;
  drive(*this, 6.0f, 12.0f, 1.5f);
  EXPECT_EQ(wheel("WheelFL").localRotation(), Quat{}) << "nothing drawn, nothing written";
  drawn.on = true;
  rt.frame();  // standing, but drawn
  EXPECT_NEAR(yawOf("WheelFL"), full, 1.0f);
  EXPECT_NEAR(yawOf("WheelRL"), 0.0f, 0.01f);
  const Quat shown = wheel("WheelFL").localRotation();

  drawn.on = false;
  drive(*this, 6.0f, -12.0f, 1.5f);
  EXPECT_EQ(wheel("WheelFL").localRotation(), shown);
  car->getComponent<engine::Rigidbody>()->setKinematic(false);
  rt.frame();
  EXPECT_NEAR(yawOf("WheelFL"), -full, 1.0f) << "handed over in its last pose";
}

// The city's traffic cars carry a spinner wired to their own wheel models,
// the front pair steered, and a headlight beam on the road drawn only at night.
TEST(TrafficWheels, EveryTrafficCarSpinsItsFourWheelsAndLightsTheRoadAtNight) {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = kDt, .contentDir = test::contentDir()}};
  rt.service<engine::PhysicsWorld>();
  rt.scenes().setContentDir(test::contentDir());
  for (const char* type : {"saloon", "hatchback", "estate", "suv", "coupe", "delivery_van"}) {
    SCOPED_TRACE(type);
    std::string scene = std::string(R"({"name": "One", "objects": [{"template": "templates/traffic_)") + type +
                        R"(.json", "id": "car"}]})";
    std::string error;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), scene, "one.json", error)) << error;
    auto* s = rt.scene().findComponent<WheelSpin>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->wheels.size(), 4u);
    ASSERT_EQ(s->steered.size(), 2u);
    for (auto& w : s->wheels) {
      ASSERT_NE(w.get(), nullptr);
      EXPECT_EQ(w->object().name(), "Wheel");
      EXPECT_EQ(&w->parent()->object(), &s->object());
    }
    for (auto& w : s->steered) EXPECT_GT(w->localPosition().z, 0.0f);
    EXPECT_GT(s->radius, 0.25f);
    auto* lights = rt.scene().findComponent<platform::CarLights>();
    ASSERT_NE(lights, nullptr);
    ASSERT_NE(lights->beam.get(), nullptr);
    EXPECT_EQ(lights->beam->object().name(), "HeadlightBeam");
    EXPECT_GT(lights->beam->transform().localPosition().z, 1.5f) << "ahead of the bumper";
    rt.frame();
    EXPECT_FALSE(lights->beam->enabled()) << "no beam by day";
    rt.scene().destroyAll();
  }
}
