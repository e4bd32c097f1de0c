/*
 * Checks transform parenting, cached world poses, stepping helpers and angle maths against values
 * worked out by hand. The transform tests start a headless Runtime, make objects in its scene and
 * change them through their transforms; no frame is run in between, so a pose must be right as
 * soon as a setter returns. The maths tests call free functions and need no runtime. Near
 * comparisons leave room for rounding, while bit comparisons are used where a kept pose must equal
 * a freshly computed one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

namespace {

using engine::Quat;
using engine::Vec3;
namespace mathf = engine::mathf;

// The tolerance is absolute and applies to each component by itself; 1e-3 leaves room for the
// rounding of quaternion and scale arithmetic.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, ParentingKeepsTheWorldPoseAndEulerAnglesAreIn0To360) {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  auto& parent = rt.scene().createObject("p");
  auto& child = rt.scene().createObject("c");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setPosition({10, 0, 5});
  child.transform().setParent(&parent.transform());
  expectNear(child.transform().position(), {10, 0, 5});
  // The world offset from the parent is (0, 0, 5). Undoing the parent's 90 degree yaw gives (-5,
  // 0, 0), and undoing its scale of 2 gives (-2.5, 0, 0).
  expectNear(child.transform().localPosition(), {-2.5f, 0, 0});
  expectNear(child.transform().lossyScale(), {1, 1, 1});
  child.transform().setParent(nullptr);
  expectNear(child.transform().position(), {10, 0, 5});

  child.transform().setEulerAngles({-30, -90, 10});
  // Negative angles come back one full turn higher: -30 as 330 and -90 as 270.
  expectNear(child.transform().eulerAngles(), {330, 270, 10});
  // +Y rotation turns forward (+Z) toward +X.
  expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), {1, 0, 0});
  child.transform().lookAt({10, 0, 15});
  expectNear(child.transform().forward(), {0, 0, 1});
}

// The physics sync skips transforms whose chain stamp is not newer than the
// one it last read: every real change up the chain must show, and only those.
TEST(Transform, ChainStampShowsEveryChangeUpTheChainAndNothingElse) {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  auto& root = rt.scene().createObject("root");
  auto& mid = rt.scene().createObject("mid");
  auto& leaf = rt.scene().createObject("leaf");
  auto& other = rt.scene().createObject("other");
  mid.transform().setParent(&root.transform());
  leaf.transform().setParent(&mid.transform());
  root.transform().setPosition({1, 2, 3});
  auto& t = leaf.transform();

  struct Step {
    const char* what;
    std::function<void()> change;
    bool shows;
  };
  // The steps build on one another: the old root can move unseen because an earlier step put mid,
  // and so the leaf, under another parent. Reordering them changes what should show.
  const Step steps[] = {
      {"the same position again", [&] { root.transform().setPosition({1, 2, 3}); }, false},
      {"the same local rotation again", [&] { t.setLocalRotation(t.localRotation()); }, false},
      {"another object moves", [&] { other.transform().setPosition({5, 0, 0}); }, false},
      {"the root moves", [&] { root.transform().setPosition({1, 2, 4}); }, true},
      {"the middle turns", [&] { mid.transform().setLocalEulerAngles({0, 30, 0}); }, true},
      {"the middle scales", [&] { mid.transform().setLocalScale({2, 2, 2}); }, true},
      {"the leaf itself moves", [&] { t.setLocalPosition({0, 1, 0}); }, true},
      {"minus zero replaces zero", [&] { t.setLocalPosition({-0.0f, 1, 0}); }, true},
      {"the middle gets another parent", [&] { mid.transform().setParent(&other.transform(), false); }, true},
      {"the old root moves", [&] { root.transform().setPosition({9, 9, 9}); }, false},
      {"the new root moves", [&] { other.transform().translate({0, 1, 0}); }, true},
  };
  // World poses are kept between reads while the chain stamp stands: after
  // every change they must be, bit for bit, what walking the chain gives.
  auto walked = [&t] {
    Vec3 p = t.localPosition();
    Quat q = t.localRotation();
    for (const engine::Transform* u = t.parent(); u; u = u->parent()) {
      // Scale first, then rotate, then translate. The result is compared by bits, so a rewrite
      // that is equal on paper but rounds differently would fail.
      p = u->localRotation() * engine::scale(p, u->localScale()) + u->localPosition();
      q = u->localRotation() * q;
    }
    return std::pair{p, q};
  };
  for (const Step& s : steps) {
    // The stamp is taken before the change, and the poses are read once so that there is a kept
    // value that could go stale.
    uint64_t before = t.chainStamp();
    (void)t.position(), (void)t.rotation(), (void)mid.transform().position();
    s.change();
    EXPECT_EQ(t.chainStamp() > before, s.shows) << s.what;
    auto [p, q] = walked();
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    // Unlike ==, memcmp tells -0.0 from 0.0, which the minus zero step depends on.
    EXPECT_EQ(std::memcmp(&pos, &p, sizeof p), 0) << s.what;
    EXPECT_EQ(std::memcmp(&rot, &q, sizeof q), 0) << s.what;
  }
}

TEST(Transform, MoveAndTurnTowardLandExactlyOnTheTarget) {
  EXPECT_EQ(mathf::moveTowards(0.9f, 1.0f, 0.5f), 1.0f);
  EXPECT_EQ(engine::moveTowards(Vec3{0, 0, 0}, Vec3{0, 0, 1}, 2.0f), (Vec3{0, 0, 1}));
  Quat target = Quat::euler(0, 45, 0);
  // With 5 degrees left, a step of 10 must stop at the target. The next check starts 45 degrees
  // away and turns the full 10.
  EXPECT_EQ(engine::rotateTowards(Quat::euler(0, 40, 0), target, 10.0f), target);
  EXPECT_NEAR(engine::angle(engine::rotateTowards({}, target, 10.0f), {}), 10.0f, 0.05f);
}

TEST(Mathf, AngleHelpers) {
  // delta is the short way from a to b, with a half turn reported as +180 in both directions. From
  // 10 to 350 is 340, less a full turn: -20.
  struct Case {
    float a, b, delta;
  } cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180}, {720, 30, 30}};
  for (auto& c : cases) EXPECT_NEAR(mathf::deltaAngle(c.a, c.b), c.delta, 1e-3f) << c.a << "->" << c.b;
  // The result is not wrapped: half of the +20 from 350 gives 360, not 0.
  EXPECT_NEAR(mathf::lerpAngle(350, 10, 0.5f), 360.0f, 1e-3f);
  EXPECT_NEAR(mathf::pingPong(3.0f, 2.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(mathf::pingPong(5.0f, 2.0f), 1.0f, 1e-5f);
  float v = 0.0f, x = 0.0f;
  // v carries the speed from one call to the next, so it lives outside the loop and is zeroed
  // before its next use. 200 steps of 0.02 s cover 4 s against a smoothing time of 0.3 s.
  for (int i = 0; i < 200; ++i) x = mathf::smoothDamp(x, 10.0f, v, 0.3f, 0.02f);
  EXPECT_NEAR(x, 10.0f, 1e-3f);
  v = 0.0f;
  float ang = mathf::smoothDampAngle(350.0f, 10.0f, v, 0.1f, 0.02f);
  EXPECT_GT(ang, 350.0f);  // went the short way, up through 360
}

}  // namespace
