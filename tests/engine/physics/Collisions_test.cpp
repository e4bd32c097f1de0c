/*
 * Checks how bodies and colliders behave when the simulation runs: what a collision reports to
 * either side, kinematic and dynamic motion, teleports, mass centre, interpolation and limits.
 * Scenes are put together with the helpers of physics_test, advanced with steps() or rt.frame(),
 * and compared with values worked out by hand from speed x 0.02 s per frame. Most tests switch
 * gravity off, so that a body's path is a plain multiplication. Listeners write into a shared log
 * and also keep the Collision records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;
using namespace physics_test;

namespace {

class Physics : public testing::Test {
 protected:
  // Declared before rt so that it is destroyed after it: the EventLog components in the scene hold
  // a pointer to this vector.
  std::vector<std::string> log;
  Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};

  // The slab is 1 m thick and centred at y = -0.5, which puts its top at y = 0. A ball of radius
  // 0.5 or a unit box therefore rests with its centre at y = 0.5.
  SceneObject& ground() { return box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 40}); }
};

TEST_F(Physics, CollisionEnterReportsImpactSpeedContactPointAndNormalToBothSides) {
  SceneObject& g = ground();
  auto& groundLog = listen(g, log);
  SceneObject& ball = sphere(rt, "Ball", {1, 5.5f, 2}, 0.5f);
  auto& rb = body(ball, 2.0f);
  auto& ballLog = listen(ball, log);
  // The 5 m fall takes about 1.01 s, or 51 steps. The other hundred or so show that lying still
  // brings no second enter event.
  steps(rt, 150);

  ASSERT_EQ(ballLog.collisions.size(), 1u) << "one enter while it lies there";
  ASSERT_EQ(groundLog.collisions.size(), 1u);
  const Collision& c = ballLog.collisions[0];
  EXPECT_EQ(c.object, &g);
  EXPECT_EQ(c.collider, g.getComponent<BoxCollider>());
  // The ground has a collider but no Rigidbody, hence the null.
  EXPECT_EQ(c.rigidbody, nullptr);
  // Fell 5 m: about 9.9 m/s, measured before the contact was resolved.
  EXPECT_NEAR(c.relativeVelocity.length(), std::sqrt(2 * 9.81f * 5), 0.4f);
  // Relative velocity is the other side's minus the receiver's own: 0 - (-9.9) = +9.9 for the
  // ball. The 0.4 allowed above is about two steps of gravity, at 0.196 m/s a step.
  EXPECT_GT(c.relativeVelocity.y, 0.0f) << "the ground comes up at the ball";
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].point.x, 1.0f, 0.05f);
  EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_NEAR(c.contacts[0].point.z, 2.0f, 0.05f);
  EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 0.01f);

  // The same contact from the ground's side: velocity and normal change sign, and this time there
  // is a body to name.
  const Collision& gc = groundLog.collisions[0];
  EXPECT_EQ(gc.object, &ball);
  EXPECT_EQ(gc.rigidbody, &rb);
  EXPECT_NEAR(gc.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
  EXPECT_NEAR(gc.contacts[0].normal.y, -1.0f, 0.01f);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f) << "at rest on the ground";
}

TEST_F(Physics, ImpactSpeedIsThePreSolverSpeed) {
  SceneObject& wall = box(rt, "Wall", {0, 0, 5}, {4, 4, 0.5f});
  (void)wall;
  SceneObject& car = box(rt, "Car", {0, 0, 0}, {1, 1, 2});
  auto& rb = body(car, 1500.0f, false, false);
  rb.setVelocity({0, 0, 10});
  auto& l = listen(car, log);
  // The car's nose is at z = 1 and the wall's face at 4.75, so at 10 m/s they meet after 0.375 s,
  // about 19 of the 50 steps.
  steps(rt, 50);
  ASSERT_EQ(l.collisions.size(), 1u);
  EXPECT_NEAR(l.collisions[0].relativeVelocity.z, -10.0f, 0.05f);
  EXPECT_LT(rb.velocity().z, 1.0f) << "the wall stopped it";
  // The centre can get to 5 - 0.25 - 1 = 3.75, half the wall and half the car short of z = 5, with
  // 5 cm allowed for overlap.
  EXPECT_LT(car.transform().position().z, 5.0f - 0.25f - 1.0f + 0.05f) << "and it did not pass";
}

TEST_F(Physics, HeadOnBodiesSeeEachOthersApproach) {
  SceneObject& a = box(rt, "A", {0, 0, -3}, {1, 1, 1});
  SceneObject& b = box(rt, "B", {0, 0, 3}, {1, 1, 1});
  auto& ra = body(a, 1.0f, false, false);
  auto& rbB = body(b, 1.0f, false, false);
  ra.setVelocity({0, 0, 5});
  rbB.setVelocity({0, 0, -5});
  auto& la = listen(a, log);
  auto& lb = listen(b, log);
  // The facing sides are 5 m apart and close at 10 m/s, so contact comes after 0.5 s, at about
  // step 25.
  steps(rt, 40);
  ASSERT_EQ(la.collisions.size(), 1u);
  ASSERT_EQ(lb.collisions.size(), 1u);
  // A sees B's velocity minus its own, -5 - 5 = -10, and B sees the opposite.
  EXPECT_NEAR(la.collisions[0].relativeVelocity.z, -10.0f, 0.05f);
  EXPECT_NEAR(lb.collisions[0].relativeVelocity.z, 10.0f, 0.05f);
  EXPECT_EQ(la.collisions[0].rigidbody, &rbB);
  EXPECT_LT(la.collisions[0].contacts[0].normal.z, -0.9f) << "normal points from B toward A";
}

TEST_F(Physics, CompoundBodyReportsTheChildColliderThatHit) {
  // Static because the fixture's runtime, whose listener points here, is destroyed after this
  // function's locals are gone. For the same reason it has to be cleared in case the test is run
  // again in one process.
  static std::vector<std::string> wallLog;
  wallLog.clear();
  box(rt, "Wall", {0, 0, 6}, {6, 6, 0.5f});
  listen(*rt.scene().findByName("Wall"), wallLog);
  SceneObject& car = rt.scene().createObject("Car");
  auto& rb = body(car, 100.0f, false, false);
  listen(car, log);
  // Positions are relative to the car: the front face starts at z = 1.5 and the wall's at 5.75, so
  // they meet after about 0.53 s at 8 m/s.
  SceneObject& front = box(rt, "Front", {0, 0, 1}, {1, 1, 1}, false, &car.transform());
  box(rt, "Rear", {0, 0, -1}, {1, 1, 1}, false, &car.transform());
  listen(front, log);
  rb.setVelocity({0, 0, 8});
  steps(rt, 60);
  // The collider's own object hears of the hit before the object that carries the body. The wall
  // is told once, and the name it gets is the child's, not the car's.
  EXPECT_EQ(log, (std::vector<std::string>{"Front hit Wall", "Car hit Wall"}));
  EXPECT_EQ(wallLog, (std::vector<std::string>{"Wall hit Front"}));
}

TEST_F(Physics, KinematicSwitchAtRunTime) {
  ground();
  SceneObject& crate = box(rt, "Crate", {0, 5, 0}, {1, 1, 1});
  auto& rb = body(crate, 10.0f);
  // 0.4 s of falling covers about 0.8 m, so the crate is near y = 4.2.
  steps(rt, 20);
  float fallen = crate.transform().position().y;
  EXPECT_LT(fallen, 4.5f);

  rb.setKinematic(true);
  EXPECT_TRUE(rb.isKinematic);
  steps(rt, 20);
  EXPECT_NEAR(crate.transform().position().y, fallen, 1e-4f) << "physics no longer moves it";

  // It follows its transform, and its motion has a velocity.
  for (int i = 1; i <= 10; ++i) {
    // 0.1 m per 0.02 s frame is the 5 m/s expected below.
    crate.transform().setPosition({0.1f * i, 3, 0});
    rt.frame();
  }
  EXPECT_NEAR(rb.position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(rb.velocity().x, 5.0f, 0.01f);

  // Switching back: dynamic again, from rest.
  rb.setKinematic(false);
  rb.setKinematic(false);  // repeated each frame by some game code: no effect
  rt.frame();
  // One step of gravity already shows, while the 5 m/s from the kinematic motion must not be
  // carried over.
  EXPECT_LT(rb.velocity().y, 0.0f);
  EXPECT_NEAR(rb.velocity().x, 0.0f, 1e-3f);
  steps(rt, 100);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f) << "fell to the ground";
}

TEST_F(Physics, RepeatedDynamicRequestKeepsTheVelocity) {
  SceneObject& o = box(rt, "O", {0, 0, 0}, {1, 1, 1});
  auto& rb = body(o, 1.0f, false, false);
  rb.setVelocity({3, 0, 0});
  for (int i = 0; i < 10; ++i) {
    // The body is already dynamic, so this must do nothing. Treated as a real switch it would
    // start again from rest each frame and never cover 10 x 0.02 s x 3 m/s = 0.6 m.
    rb.setKinematic(false);
    rt.frame();
  }
  EXPECT_NEAR(rb.velocity().x, 3.0f, 1e-3f);
  EXPECT_NEAR(o.transform().position().x, 0.6f, 1e-3f);
}

TEST_F(Physics, KinematicBodyPushesDynamicOnesButIgnoresStatics) {
  SceneObject& wall = box(rt, "Wall", {3, 0, 0}, {1, 4, 4});
  auto& wallLog = listen(wall, log);
  SceneObject& crate = box(rt, "Crate", {1.5f, 0, 0}, {1, 1, 1});
  auto& crateBody = body(crate, 1.0f, false, false);
  SceneObject& pusher = box(rt, "Pusher", {0, 0, 0}, {1, 1, 1});
  body(pusher, 1.0f, true);
  auto& pusherLog = listen(pusher, log);
  // Moves at 2.5 m/s from x = 0 to x = 3, meeting the crate after about 0.5 m and ending inside
  // the wall, so pusher and wall do overlap.
  for (int i = 1; i <= 60; ++i) {
    pusher.transform().setPosition({0.05f * i, 0, 0});
    rt.frame();
  }
  // Adds speed and position so that either a shifted or a still moving crate passes; untouched it
  // would give exactly 1.5.
  EXPECT_GT(crateBody.velocity().x + crate.transform().position().x, 1.6f)
      << "the crate was pushed";
  // Without this the loop below could pass by having nothing to look at.
  ASSERT_FALSE(pusherLog.collisions.empty());
  for (auto& c : pusherLog.collisions)
    EXPECT_NE(c.object, &wall) << "kinematic and static never touch";
  for (auto& c : wallLog.collisions) EXPECT_NE(c.object, &pusher);
}

TEST_F(Physics, KinematicJumpIsATeleportNotALaunch) {
  ground();
  SceneObject& crate = box(rt, "Crate", {100, 0.5f, 0}, {1, 1, 1});
  auto& crateBody = body(crate, 1.0f);
  SceneObject& gate = box(rt, "Gate", {0, 0.5f, 0}, {1, 1, 1});
  auto& gateBody = body(gate, 1.0f, true);
  steps(rt, 20);
  // Taken as motion, 100.8 m in one 0.02 s frame would be 5040 m/s, and the crate would be hit at
  // that speed.
  gate.transform().setPosition({100.8f, 0.5f, 0});  // lands overlapping the crate
  rt.frame();
  EXPECT_LT(gateBody.velocity().length(), 1e-3f);
  steps(rt, 10);
  // The ground ends at x = 20, so the crate is also falling: 31 frames of gravity account for
  // about 6 m/s of the 15 allowed.
  EXPECT_LT(crateBody.velocity().length(), 15.0f) << "pushed out, not shot away";
  // Ordinary kinematic motion still has its velocity.
  gate.transform().setPosition({100.9f, 0.5f, 0});
  rt.frame();
  EXPECT_NEAR(gateBody.velocity().x, 5.0f, 0.01f);
}

// The child has a body of its own, so it must stay put in the world while its parent travels 1 m.
// With the child's body first, a parent pose written afterwards would drag the child along unless
// the child's pose is restored.
TEST_F(Physics, BodyBelowAnotherBodyMovesOnItsOwn) {
  SceneObject& parent = rt.scene().createObject("Parent");
  SceneObject& child = sphere(rt, "Child", {0, 0, 5}, 0.5f);
  child.transform().setParent(&parent.transform());
  body(child, 1.0f, false, false);  // the child's body comes first
  auto& pb = body(parent, 1.0f, false, false);
  parent.addComponent<SphereCollider>();
  pb.setVelocity({1, 0, 0});
  steps(rt, 50);
  EXPECT_NEAR(parent.transform().position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(child.transform().position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(child.transform().position().z, 5.0f, 1e-3f);
}

TEST_F(Physics, MovingADynamicBodysTransformTeleportsIt) {
  SceneObject& o = sphere(rt, "O", {0, 0, 0}, 0.5f);
  auto& rb = body(o, 1.0f, false, false);
  rb.setVelocity({1, 0, 0});
  steps(rt, 10);
  o.transform().setPosition({0, 10, 0});
  steps(rt, 10);
  // Ten steps at 1 m/s counted from the new place give 0.2. Had the move been ignored, x would be
  // 0.4 and y still 0.
  EXPECT_NEAR(o.transform().position().x, 0.2f, 1e-3f);
  EXPECT_NEAR(o.transform().position().y, 10.0f, 1e-3f);
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f) << "velocity kept";
}

TEST_F(Physics, FreezeRotationStopsTurning) {
  struct Case {
    bool freeze;
    bool turns;
  };
  for (Case k : {Case{false, true}, Case{true, false}}) {
    // A runtime of its own gives each case an untouched scene.
    Runtime local({.headless = true, .fixedFrameTime = 0.02});
    SceneObject& o = box(local, "O", {0, 0, 0}, {1, 1, 1});
    auto& rb = body(o, 1.0f, false, false);
    rb.setFreezeRotation(k.freeze);
    local.frame();
    // Pushes along z half a metre beside the centre, which both moves the box and turns it about
    // y.
    rb.addForceAtPosition({0, 0, 5}, {0.5f, 0, 0}, ForceMode::Impulse);
    steps(local, 10);
    // The limit of 5 used below implies degrees, as no angle between two rotations exceeds pi
    // radians.
    float turned = angle(o.transform().rotation(), Quat::identity());
    if (k.turns)
      EXPECT_GT(turned, 5.0f);
    else
      EXPECT_LT(turned, 0.01f);
    // An impulse of 5 on a mass of 1 gives 5 m/s whether or not the body may turn.
    EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-3f);
  }
}

TEST_F(Physics, CentreOfMassFollowsVolumesOrCode) {
  SceneObject& o = rt.scene().createObject("O");
  o.transform().setPosition({10, 0, 0});
  auto& rb = body(o, 1.0f, false, false);
  box(rt, "Big", {1, 0, 0}, {2, 2, 2}, false, &o.transform());     // 8 m³ at x = 1
  box(rt, "Small", {-1, 0, 0}, {1, 1, 1}, false, &o.transform());  // 1 m³ at x = -1
  rt.frame();
  // Weighted by volume: (8 x 1 + 1 x -1) / 9 = 0.778 m from the object, so x = 10.778 in the
  // world.
  EXPECT_NEAR(rb.worldCenterOfMass().x, 10.0f + (8.0f - 1.0f) / 9.0f, 1e-3f);
  // A centre set from code replaces the computed one and shows at once, without a frame in
  // between.
  rb.setCenterOfMass({0, -0.5f, 0});
  EXPECT_NEAR(rb.worldCenterOfMass().x, 10.0f, 1e-3f);
  EXPECT_NEAR(rb.worldCenterOfMass().y, -0.5f, 1e-3f);
  EXPECT_NEAR(o.transform().position().x, 10.0f, 1e-4f) << "the object stays where it was";
  rt.frame();
  EXPECT_NEAR(o.transform().position().x, 10.0f, 1e-4f);
}

TEST_F(Physics, InterpolatedBodyMovesEveryFrame) {
  // Two frames per physics step.
  Runtime local({.headless = true, .fixedFrameTime = 0.01});
  SceneObject& smooth = sphere(local, "Smooth", {0, 0, 0}, 0.5f);
  SceneObject& stepped = sphere(local, "Stepped", {0, 0, 5}, 0.5f);
  auto& a = body(smooth, 1.0f, false, false);
  auto& b = body(stepped, 1.0f, false, false);
  a.interpolate = true;
  a.setVelocity({1, 0, 0});
  b.setVelocity({1, 0, 0});
  float lastA = 0.0f, lastB = 0.0f;
  int movesA = 0, movesB = 0;
  for (int i = 0; i < 40; ++i) {
    local.frame();
    float xa = smooth.transform().position().x, xb = stepped.transform().position().x;
    // Adds 1 when the object moved in this frame; the margin keeps rounding from counting as
    // motion.
    movesA += xa > lastA + 1e-5f;
    movesB += xb > lastB + 1e-5f;
    // position() is the simulated pose and the transform is what is shown. At 1 m/s one 0.02 s
    // step is the 0.02 m allowed below.
    EXPECT_LE(xa, a.position().x + 1e-5f) << "trails the simulated pose";
    EXPECT_GE(xa, a.position().x - 0.02f - 1e-5f) << "by at most one step";
    lastA = xa;
    lastB = xb;
  }
  // 40 frames hold 20 physics steps: the interpolated body moves in nearly all frames, the other
  // in about half. The slack covers the start-up frames.
  EXPECT_GE(movesA, 38);
  EXPECT_LE(movesB, 21);
  EXPECT_NEAR(a.velocity().x, 1.0f, 1e-4f) << "interpolation does not disturb the body";
}

TEST_F(Physics, FastSmallBodyDoesNotTunnelThroughAThinWall) {
  box(rt, "Wall", {0, 0, 10}, {5, 5, 0.1f});
  SceneObject& bullet = sphere(rt, "Bullet", {0, 0, 0}, 0.1f);
  auto& rb = body(bullet, 0.1f, false, false);
  rb.setVelocity({0, 0, 200});  // 4 m per step
  // Checked only at the ends of its steps, the bullet would be at z = 8 and then 12 and never
  // touch the 0.1 m wall; 20 free steps would take it to z = 80.
  steps(rt, 20);
  EXPECT_LT(bullet.transform().position().z, 10.0f);
}

TEST_F(Physics, DestroyingTheOtherInsideAHandlerIsSafe) {
  class Smash : public Behaviour {
   public:
    int hits = 0;
    void onCollisionEnter(const Collision& c) override {
      ++hits;
      // Destroys the ball whose collision is still being delivered, so the rest of the delivery
      // must cope with an object that has gone.
      c.object->scene().destroy(*c.object);
    }
  };
  ground();
  auto& smash = rt.scene().findByName("Ground")->addComponent<Smash>();
  // Placed 1.5 m apart, the 1 m balls do not touch one another, and equal heights bring them down
  // in the same step, so several handlers run in one delivery.
  for (int i = 0; i < 5; ++i) {
    SceneObject& b = sphere(rt, "B" + std::to_string(i), {i * 1.5f, 1, 0}, 0.5f);
    body(b);
  }
  steps(rt, 60);
  // One hit per ball: none lost because an earlier handler destroyed something, and none reported
  // twice.
  EXPECT_EQ(smash.hits, 5);
  EXPECT_EQ(rt.scene().findByName("B0"), nullptr);
  EXPECT_EQ(PhysicsWorld::get().stats().bodies, 0);
}

// Far out, past where the broadphase clamps what it sorts, bodies still land
// on what is under them.
TEST_F(Physics, BodiesFarOutStillLandOnWhatIsUnderThem) {
  const struct {
    const char* what;
    Vec3 at;
  } cases[] = {{"at the origin", {0, 0, 0}}, {"30 km out", {30000, 0, -30000}}, {"25 km down", {0, -25000, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& floor = box(rt, "Floor", c.at + Vec3{0, -0.5f, 0}, {4, 1, 4});
    SceneObject& ball = sphere(rt, "Ball", c.at + Vec3{0, 2, 0}, 0.5f);
    body(ball);
    steps(rt, 90);
    // Compared relative to the floor. At 30 km neighbouring floats are about 2 mm apart, well
    // inside the 5 cm tolerance.
    EXPECT_NEAR(ball.transform().position().y - c.at.y, 0.5f, 0.05f);
    rt.scene().destroy(floor);
    rt.scene().destroy(ball);
    // Lets the removals go through before the next case builds its own Floor and Ball.
    rt.frame();
  }
}

// Past its capacity the world leaves colliders out, saying so once, and
// what it already holds keeps working.
TEST_F(Physics, CollidersPastTheCapacityAreLeftOutWithOneError) {
  Log::Capture cap;
  ground();
  SceneObject& ball = sphere(rt, "Ball", {0, 2, 0}, 0.5f);
  body(ball);
  // Brings the ground and the ball into the world before the posts use up its room.
  rt.frame();
  // With the ground and the ball already in, this is ten more than fit.
  const int extra = PhysicsWorld::kMaxObjects + 8;
  // Rows of 64 posts start at z = 30, beyond the ground's edge at z = 20, so they cannot disturb
  // the ball.
  for (int i = 0; i < extra; ++i)
    box(rt, "Post" + std::to_string(i), {float(i % 64) * 2.0f, 0.5f, 30.0f + float(i / 64) * 2.0f}, {0.5f, 1, 0.5f});
  steps(rt, 60);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  // The ball takes one of the places and the static colliders, ground included, fill the rest.
  EXPECT_EQ(PhysicsWorld::get().stats().staticColliders, PhysicsWorld::kMaxObjects - 1);
  EXPECT_EQ(cap.count("colliders;"), 1);
}

TEST_F(Physics, DisablingTheBodyLeavesItsCollidersStatic) {
  ground();
  SceneObject& o = box(rt, "O", {0, 3, 0}, {1, 1, 1});
  auto& rb = body(o);
  steps(rt, 10);
  rb.setEnabled(false);
  float y = o.transform().position().y;
  steps(rt, 20);
  EXPECT_NEAR(o.transform().position().y, y, 1e-5f);
  EXPECT_EQ(PhysicsWorld::get().stats().bodies, 0);
  // The ground and the box, which now counts as a static collider because no enabled body carries
  // it.
  EXPECT_EQ(PhysicsWorld::get().stats().staticColliders, 2);
  EXPECT_EQ(o.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  rb.setEnabled(true);
  // About 2.3 m remain to fall, some 0.7 s of the 1.2 s run here.
  steps(rt, 60);
  EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(o.getComponent<BoxCollider>()->attachedRigidbody(), &rb);
}

}  // namespace
