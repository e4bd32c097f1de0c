/*
 * Drives a four-wheeled car through the physics world and checks its behaviour against hand-worked
 * numbers. makeCar builds a body with a chassis box and wheel colliders on child objects, and
 * drive writes torque, brake and steer into the wheels, where they stay until the next call. The
 * Driving tests run on both a box road and a triangle mesh, which must give the same results
 * within the tolerances. The remaining tests cover sleeping, wheels in the air, what each wheel
 * stands on, and a hinged trailer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {

struct Car {
  SceneObject* root = nullptr;
  Rigidbody* rb = nullptr;
  std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right

  // Torque and brake go to all wheels; steer goes to the first two, so the order in which makeCar
  // adds them matters.
  void drive(float torque, float brake = 0.0f, float steer = 0.0f) {
    for (size_t i = 0; i < wheels.size(); ++i) {
      wheels[i]->motorTorque = torque;
      wheels[i]->brakeTorque = brake;
      wheels[i]->steerAngle = i < 2 ? steer : 0.0f;
    }
  }
  float speed() const { return rb->velocity().length(); }
  // Degrees from +Z toward +X: a forward of (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
  float heading() const {
    Vec3 f = root->transform().forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
  }
};

// A 1500 kg car: a chassis box and four wheels of 0.35 m.
Car makeCar(Runtime& rt, Vec3 at, const std::string& name = "Car") {
  Car car;
  car.root = &rt.scene().createObject(name);
  car.root->transform().setPosition(at);
  car.rb = &body(*car.root, 1500.0f);
  SceneObject& chassis =
      box(rt, name + "Chassis", {0, 0.45f, 0}, {1.8f, 0.5f, 4.2f}, false, &car.root->transform());
  (void)chassis;
  // Local to the root. At full travel a wheel's centre hangs 0.3 - 0.25 = 0.05 above the root, and
  // its lowest point 0.3 below it.
  const Vec3 mounts[] = {
      {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
  for (int i = 0; i < 4; ++i) {
    SceneObject& w = rt.scene().createObject(name + "Wheel" + std::to_string(i));
    w.transform().setParent(&car.root->transform(), false);
    w.transform().setLocalPosition(mounts[i]);
    auto& wc = w.addComponent<WheelCollider>();
    wc.radius = 0.35f;
    wc.suspensionDistance = 0.25f;
    car.wheels.push_back(&wc);
  }
  return car;
}

enum class Ground { Box, Mesh };

// Both kinds put the road surface at y = 0 and cover 600 by 600 m, so the tests can use the same
// numbers for either.
void makeGround(Runtime& rt, Ground g) {
  if (g == Ground::Box) {
    box(rt, "Road", {0, -0.5f, 0}, {600, 1, 600});
    return;
  }
  SceneObject& road = rt.scene().createObject("Road");
  // Inactive until the mesh is filled in, so the collider comes alive with its triangles in place.
  road.setActive(false);
  // A grid of triangles, as a road mesh would be.
  std::vector<Vec3> v;
  std::vector<int32_t> t;
  const int n = 30;
  const float cell = 20.0f;
  // 31 by 31 vertices make 30 by 30 cells, running from -15 * 20 = -300 to 300 on each axis.
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) v.push_back({(x - n / 2) * cell, 0, (z - n / 2) * cell});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Rows are n + 1 = 31 vertices long, so the first cell gives (0, 31, 1) and (1, 31, 32).
      // Both triangles go round the same way, so the whole road faces one side.
      int a = z * (n + 1) + x;
      t.insert(t.end(), {a, a + n + 1, a + 1, a + 1, a + n + 1, a + n + 2});
    }
  road.addComponent<MeshCollider>().setMesh(v, t);
  road.setActive(true);
}

class Driving : public testing::TestWithParam<Ground> {
 protected:
  Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  void SetUp() override { makeGround(rt, GetParam()); }
};

TEST_P(Driving, SettlesOnItsSprings) {
  Car car = makeCar(rt, {0, 1.0f, 0});
  steps(rt, 150);
  for (auto* w : car.wheels) {
    EXPECT_TRUE(w->isGrounded());
    Vec3 p;
    Quat q;
    w->getWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.35f, 0.01f) << "wheel centre one radius above the road";
    WheelHit hit;
    ASSERT_TRUE(w->getGroundHit(hit));
    // A quarter of the weight, 1500 * 9.81 / 4 = 3679 N. The tolerance of 150 N allows for small
    // differences between the wheels.
    EXPECT_NEAR(hit.force, 1500.0f * 9.81f / 4.0f, 150.0f);
    EXPECT_EQ(hit.collider->object().name(), "Road");
  }
  EXPECT_LT(car.speed(), 0.05f);
  // 3.7 kN per wheel on a 35 kN/m spring: about 0.1 m compressed.
  EXPECT_NEAR(car.root->transform().position().y, 0.6f - 0.105f - 0.3f, 0.03f);
  EXPECT_GT(car.root->transform().up().y, 0.999f);
}

TEST_P(Driving, AcceleratesTurnsAndStops) {
  // Starts at z = -200 to have road ahead, and close to ride height so that one second is enough
  // to settle.
  Car car = makeCar(rt, {0, 0.25f, -200});
  steps(rt, 50);

  // 400 N·m on each wheel: 60 km/h in a few seconds, straight ahead.
  car.drive(400.0f);
  int frames = 0;
  // The frame limit ends the loop after 20 s if the car never gets up to speed; the time check
  // below then fails.
  while (car.speed() < 60.0f / 3.6f && frames < 1000) {
    rt.frame();
    ++frames;
  }
  float seconds = frames * 0.02f;
  // 4 * 400 / 0.35 = 4571 N on 1500 kg is about 3 m/s², so 16.7 m/s should take roughly 5.5 s.
  EXPECT_GT(seconds, 3.0f);
  EXPECT_LT(seconds, 7.0f);
  EXPECT_NEAR(car.root->transform().position().x, 0.0f, 0.2f);
  EXPECT_NEAR(car.heading(), 0.0f, 1.0f);
  // Rolling without slip: 16.67 m/s over 0.35 m is 47.6 rad/s, or about 455 rpm. The 5% margin
  // leaves room for slip.
  float rpm = 60.0f / 3.6f / 0.35f * 60.0f / (2 * kPi);
  EXPECT_NEAR(car.wheels[2]->rpm(), rpm, rpm * 0.05f);

  // Steering right at speed: the heading swings toward +X, wheels stay down.
  car.drive(150.0f, 0.0f, 15.0f);
  float x0 = car.root->transform().position().x;
  for (int i = 0; i < 150; ++i) {
    rt.frame();
    ASSERT_GT(car.root->transform().up().y, 0.9f) << "rolled over";
  }
  EXPECT_GT(car.heading(), 60.0f);
  EXPECT_GT(car.root->transform().position().x, x0 + 10.0f);
  // The visible front wheel is steered: its axle (spin leaves it alone) is
  // the car's right turned by the steer angle.
  Vec3 p;
  Quat q;
  car.wheels[0]->getWorldPose(p, q);
  Vec3 axle = car.root->transform().rotation() * Quat::angleAxis(15.0f, Vec3::up()) * Vec3::right();
  // A dot product of 0.999 allows about 2.6 degrees between the two axles.
  EXPECT_GT(dot(q * Vec3::right(), axle), 0.999f);

  // Brakes: a stop from speed within a few car lengths, and it stays put.
  car.drive(0.0f, 0.0f, 0.0f);
  // One second with the wheels straight and no torque, so that braking does not begin in the
  // middle of the turn.
  steps(rt, 50);
  float v0 = car.speed();
  ASSERT_GT(v0, 8.0f);
  Vec3 from = car.root->transform().position();
  car.drive(0.0f, 3000.0f);
  frames = 0;
  while (car.speed() > 0.1f && frames < 500) {
    rt.frame();
    ++frames;
  }
  EXPECT_LT(frames * 0.02f, v0 / 5.0f) << "decelerates harder than 5 m/s²";
  // v² / (2 * 5) is the stopping distance at 5 m/s²: from 10 m/s, 10 m in 2 s.
  EXPECT_LT(distance(from, car.root->transform().position()), v0 * v0 / 10.0f);
  Vec3 stopped = car.root->transform().position();
  // The brakes are still on from the last drive call, so this checks that they hold the car
  // without creep.
  steps(rt, 100);
  EXPECT_LT(distance(stopped, car.root->transform().position()), 0.05f);
}

TEST_P(Driving, CoastsWithLittleRollingLoss) {
  Car car = makeCar(rt, {0, 0.25f, -200});
  steps(rt, 50);
  car.drive(400.0f);
  steps(rt, 200);
  car.drive(0.0f);
  float v0 = car.speed();
  steps(rt, 100);
  EXPECT_LT(car.speed(), v0);
  // Losing less than 1 m/s in 2 s means under 0.5 m/s² of drag, while the check above demands some
  // loss.
  EXPECT_GT(car.speed(), v0 - 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Driving, testing::Values(Ground::Box, Ground::Mesh),
                         [](const testing::TestParamInfo<Ground>& i) {
                           return i.param == Ground::Box ? std::string("BoxRoad")
                                                         : std::string("MeshRoad");
                         });

TEST(PhysicsVehicle, ParkedCarSleepsAndWakesWhenDriven) {
  Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  makeGround(rt, Ground::Box);
  Car car = makeCar(rt, {0, 0.25f, 0});
  steps(rt, 250);
  EXPECT_TRUE(car.rb->isSleeping());
  EXPECT_TRUE(car.wheels[0]->isGrounded()) << "a sleeping car still stands on its wheels";
  float y = car.root->transform().position().y;
  steps(rt, 50);
  // Compared exactly, since a sleeping body must not move at all.
  EXPECT_EQ(car.root->transform().position().y, y);
  // This only writes wheel fields, so the step itself has to notice the torque and wake the body.
  car.drive(400.0f);
  steps(rt, 50);
  EXPECT_FALSE(car.rb->isSleeping());
  EXPECT_GT(car.speed(), 2.0f);
}

TEST(PhysicsVehicle, WheelsOffTheGroundSpinFreely) {
  Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  Car car = makeCar(rt, {0, 5.0f, 0});
  // Holds the car in the air; there is no ground in this scene.
  car.rb->setKinematic(true);
  car.drive(100.0f);
  steps(rt, 10);
  for (auto* w : car.wheels) {
    EXPECT_FALSE(w->isGrounded());
    EXPECT_GT(w->rpm(), 10.0f);
    Vec3 p;
    Quat q;
    w->getWorldPose(p, q);
    // Mount height 5.0 + 0.3 less the whole 0.25 of travel.
    EXPECT_NEAR(p.y, 5.0f + 0.3f - 0.25f, 1e-3f) << "hangs at full travel";
  }
  car.drive(0.0f, 500.0f);
  steps(rt, 10);
  for (auto* w : car.wheels) EXPECT_NEAR(w->rpm(), 0.0f, 1e-3f) << "braked to a stop";
}

// The wheels share one search for what lies under the car; each must still
// stand on what its own ray meets first, not on what another wheel found.
TEST(PhysicsVehicle, EachWheelStandsOnWhatItsOwnRayMeets) {
  // Which wheels get a kerb: none, the left side, the front pair, and the rear right alone.
  const std::vector<std::vector<int>> kerbed = {{}, {0, 2}, {0, 1}, {3}};
  for (const auto& under : kerbed) {
    Runtime rt({.headless = true, .fixedFrameTime = 0.02});
    makeGround(rt, Ground::Box);
    Car car = makeCar(rt, {0, 0.25f, 0});
    // Keeps the body level at 0.25 whatever lies under the wheels. The wheels reach down to 0.25 -
    // 0.3 = -0.05, so the road at 0 is just within range.
    car.rb->setKinematic(true);
    // Between the wheels, inside the box their rays span, under none of them;
    // and a trigger over everything, which never holds a wheel up.
    box(rt, "Middle", {0, 0.1f, 0}, {0.6f, 0.2f, 0.6f});
    box(rt, "Zone", {0, 0.5f, 0}, {8, 4, 8}, true);
    for (int i : under) {
      Vec3 m = car.wheels[static_cast<size_t>(i)]->transform().position();
      // Centred at y = 0 and 0.3 high, so the top is at 0.15, the contact height expected below.
      box(rt, "Kerb" + std::to_string(i), {m.x, 0, m.z}, {0.6f, 0.3f, 0.6f});
    }
    steps(rt, 3);
    for (int i = 0; i < 4; ++i) {
      bool kerb = std::find(under.begin(), under.end(), i) != under.end();
      WheelHit hit;
      ASSERT_TRUE(car.wheels[static_cast<size_t>(i)]->getGroundHit(hit)) << "wheel " << i;
      ASSERT_NE(hit.collider, nullptr);
      EXPECT_EQ(hit.collider->object().name(), kerb ? "Kerb" + std::to_string(i) : std::string("Road"))
          << "wheel " << i << " of case " << under.size();
      EXPECT_NEAR(hit.point.y, kerb ? 0.15f : 0.0f, 1e-4f) << "wheel " << i;
    }
  }
}

TEST(PhysicsVehicle, TrailerFollowsOnAHitch) {
  Runtime rt({.headless = true, .fixedFrameTime = 0.02});
  makeGround(rt, Ground::Box);
  Car car = makeCar(rt, {0, 0.25f, 0});
  // Trailer: 600 kg, two wheels at its rear, hitched 0.5 m behind the car.
  SceneObject& trailer = rt.scene().createObject("Trailer");
  trailer.transform().setPosition({0, 0.25f, -5.0f});
  auto& trb = body(trailer, 600.0f);
  box(rt, "Bed", {0, 0.5f, 0}, {1.8f, 0.4f, 3.0f}, false, &trailer.transform());
  for (float x : {-0.8f, 0.8f}) {
    SceneObject& w = rt.scene().createObject("TrailerWheel");
    w.transform().setParent(&trailer.transform(), false);
    w.transform().setLocalPosition({x, 0.3f, -0.8f});
    auto& wc = w.addComponent<WheelCollider>();
    wc.radius = 0.35f;
    wc.suspensionDistance = 0.25f;
  }
  auto& hitch = trailer.addComponent<HingeJoint>();
  // From the trailer at z = -5 this lands at z = -2.5, and both bodies start at the same height,
  // so the hitch begins unstrained.
  hitch.anchor = {0, 0.4f, 2.5f};
  // The vertical axis lets the trailer swing sideways, while the joint holds up its front, which
  // has no wheels.
  hitch.axis = {0, 1, 0};
  hitch.connectedBody = car.rb;
  steps(rt, 50);
  EXPECT_EQ(PhysicsWorld::get().stats().joints, 1);

  auto gap = [&] {
    Vec3 onTrailer = trailer.transform().transformPoint(hitch.anchor);
    // The car's side of the hitch as it lay in the starting pose. Change it together with the
    // anchor or the start positions.
    Vec3 onCar = car.root->transform().transformPoint({0, 0.4f, -2.5f});
    return distance(onTrailer, onCar);
  };
  EXPECT_LT(gap(), 0.05f);
  car.drive(400.0f);
  steps(rt, 250);
  // 4571 N on 2100 kg gives about 2.2 m/s², or some 27 m in 5 s from z = -5, so 15 leaves a wide
  // margin.
  EXPECT_GT(trailer.transform().position().z, 15.0f);
  EXPECT_LT(gap(), 0.1f);
  EXPECT_GT(trb.velocity().z, 8.0f);
  car.drive(100.0f, 0.0f, 20.0f);
  steps(rt, 100);
  EXPECT_GT(std::abs(hitch.angle()), 5.0f) << "the hitch bends in the turn";
  EXPECT_LT(gap(), 0.1f);
  EXPECT_GT(trailer.transform().up().y, 0.95f);
  // Unhitched, the trailer rolls on by itself.
  hitch.setEnabled(false);
  car.drive(0.0f, 3000.0f);
  steps(rt, 100);
  EXPECT_EQ(PhysicsWorld::get().stats().joints, 0);
  EXPECT_GT(gap(), 0.5f);
}

}  // namespace
