/*
 * Pins down which trigger events are sent, to whom and in what order. A Stage holds a trigger T
 * and, when asked for, a mover M; listeners write lines such as "T enter M" into one shared log,
 * and a "|" closes each frame. The table cases act on a Stage and compare the joined log with an
 * exact string, so a change in order fails as surely as a missing event. The separate tests cover
 * what needs counting, a flag or a scene change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {

// A trigger volume T (2 m cube at the origin) and a mover M (1 m cube on a
// kinematic body) placed frame by frame; the log gets a "|" after each frame.
struct Stage {
  std::vector<std::string> log;  // outlives the runtime, which sends exits as it tears down
  Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  // Both pointers refer to objects owned by the scene; M stays null until mover is called.
  SceneObject* T = nullptr;
  SceneObject* M = nullptr;

  Stage() {
    T = &box(rt, "T", {0, 0, 0}, {2, 2, 2}, true);
    listen(*T, log);
  }
  // Starts at z = 10, well clear of the trigger, which reaches from -1 to 1. The body is
  // kinematic, so M stays where at puts it. Without a body M is a static collider.
  SceneObject& mover(bool withBody = true) {
    M = &box(rt, "M", {0, 0, 10}, {1, 1, 1});
    if (withBody) body(*M, 1.0f, true);
    listen(*M, log);
    return *M;
  }
  // Moves first and then runs one frame, so the events of the new position appear before that
  // frame's "|".
  void at(SceneObject& o, float z) {
    o.transform().setPosition({0, 0, z});
    frame();
  }
  void frame() {
    rt.frame();
    log.push_back("|");
  }
  // Joins the entries with single spaces, so an empty frame reads as a lone "|" in the expected
  // strings.
  std::string text() const {
    std::ostringstream s;
    for (size_t i = 0; i < log.size(); ++i) s << (i ? " " : "") << log[i];
    return s.str();
  }
};

// Deactivates the other collider's object when told something entered.
class DeactivateOnEnter : public Behaviour {
 public:
  // Acts in the middle of event delivery: the exit it causes comes before whatever was still
  // waiting to be sent.
  void onTriggerEnter(Collider& other) override { other.object().setActive(false); }
};

// The corner-sensor pattern: inside while entered or staying, out on exit.
class InsideFlag : public Behaviour {
 public:
  bool inside = false;
  void onTriggerEnter(Collider&) override { inside = true; }
  void onTriggerStay(Collider&) override { inside = true; }
  void onTriggerExit(Collider&) override { inside = false; }
};

struct TriggerCase {
  const char* name;
  // Gets a fresh Stage, and whatever it leaves in the log is the result.
  std::function<void(Stage&)> run;
  const char* expected;
};

// Each name also becomes part of a test name, so names must still differ once punctuation has
// turned into underscores.
const TriggerCase kCases[] = {
    {"enter, then stay every step, then exit",
     [](Stage& s) {
       auto& m = s.mover();
       for (float z : {10.f, 0.f, 0.f, 0.f, 10.f, 10.f}) s.at(m, z);
     },
     "| T enter M M enter T | T stay M M stay T | T stay M M stay T | T exit M M exit T | |"},

    {"each collider of a body has its own events; stays come before exits",
     [](Stage& s) {
       // Trigger of 1 m; the body has a front and a rear collider 1.2 m apart.
       s.T->getComponent<BoxCollider>()->size = {1, 1, 1};
       SceneObject& m = s.rt.scene().createObject("M");
       m.transform().setPosition({0, 0, 10});
       body(m, 1.0f, true);
       listen(m, s.log);
       box(s.rt, "F", {0, 0, 0.6f}, {0.5f, 0.5f, 0.5f}, false, &m.transform());
       box(s.rt, "R", {0, 0, -0.6f}, {0.5f, 0.5f, 0.5f}, false, &m.transform());
       // F spans 0.35 to 0.85 and R the mirror image, so at z = 0 both reach into the trigger's
       // -0.5 to 0.5. At 0.8, F begins at 1.15 and is out, while R covers -0.05 to 0.45 and is
       // still in.
       for (float z : {10.f, 0.f, 0.f, 0.8f, 0.8f, 10.f}) s.at(m, z);
     },
     "| T enter F M enter T T enter R M enter T | T stay F M stay T T stay R M stay T"
     " | T stay R M stay T T exit F M exit T | T stay R M stay T | T exit R M exit T |"},

    {"deactivating the collider inside sends the exit at once",
     [](Stage& s) {
       auto& m = s.mover();
       s.at(m, 0);
       s.at(m, 0);
       // T hears the exit before "off" is written, so it is sent inside setActive. M hears nothing
       // because it is already inactive.
       m.setActive(false);
       s.log.push_back("off");
       s.frame();
       m.setActive(true);
       s.frame();
     },
     "T enter M M enter T | T stay M M stay T | T exit M off | T enter M M enter T |"},

    {"disabling the collider component sends the exit to both sides",
     [](Stage& s) {
       auto& m = s.mover();
       s.at(m, 0);
       // The object itself stays active here, so M's listener gets its exit too, unlike when the
       // whole object is deactivated.
       m.getComponent<BoxCollider>()->setEnabled(false);
       s.frame();
       m.getComponent<BoxCollider>()->setEnabled(true);
       s.frame();
     },
     "T enter M M enter T | T exit M M exit T | T enter M M enter T |"},

    {"destroying the object inside sends the exit when it goes",
     [](Stage& s) {
       auto& m = s.mover();
       s.at(m, 0);
       // Destruction waits until after the physics step: the next frame still reports a stay and
       // then the exit to T alone. The frame after that is silent.
       s.rt.scene().destroy(m);
       s.frame();
       s.frame();
     },
     "T enter M M enter T | T stay M M stay T T exit M | |"},

    {"deactivating the trigger sends the exit to the collider inside",
     [](Stage& s) {
       auto& m = s.mover();
       s.at(m, 0);
       // The mirror of deactivating the mover: T is inactive and hears nothing, so the one line
       // comes from M.
       s.T->setActive(false);
       s.frame();
     },
     "T enter M M enter T | M exit T |"},

    {"a trigger switched to solid ends the overlap at the next step",
     [](Stage& s) {
       auto& m = s.mover();
       s.at(m, 0);
       // Nothing is sent at the call itself. The pair ends in the next frame, the one after is
       // silent, and switching back starts a new pair with a fresh enter.
       s.T->getComponent<BoxCollider>()->setTrigger(false);
       s.frame();
       s.frame();
       s.T->getComponent<BoxCollider>()->setTrigger(true);
       s.frame();
     },
     "T enter M M enter T | T exit M M exit T | | T enter M M enter T |"},

    {"the collider inside switched to a trigger keeps its overlap",
     [](Stage& s) {
       auto& m = s.mover();
       s.at(m, 0);
       // The pair goes on with a stay, with no exit and new enter in between, so two triggers
       // overlapping count as well.
       m.getComponent<BoxCollider>()->setTrigger(true);
       s.frame();
     },
     "T enter M M enter T | T stay M M stay T |"},

    {"a static collider in a static trigger reports nothing",
     [](Stage& s) {
       // Neither side has a body, and a pair needs at least one.
       auto& m = s.mover(false);
       s.at(m, 0);
       s.at(m, 0);
     },
     "| |"},

    {"a trigger carried by a body reports static solids",
     [](Stage& s) {
       s.T->setActive(false);
       SceneObject& wall = box(s.rt, "S", {0, 0, 0}, {2, 2, 2});
       listen(wall, s.log);
       auto& m = s.mover();
       // Now the moving side is the trigger and the static wall is the solid one. Both still hear
       // the events, the trigger first.
       m.getComponent<BoxCollider>()->isTrigger_ = true;
       s.at(m, 0);
       s.at(m, 5);
     },
     "M enter S S enter M | M exit S S exit M |"},

    {"ignored layer pairs report nothing",
     [](Stage& s) {
       auto& m = s.mover();
       m.setLayer(9);
       s.T->setLayer(10);
       physics::ignoreLayerCollision(9, 10);
       s.at(m, 0);
       s.at(m, 0);
       // Lifting the rule here lets the last frame show that the overlap was not tracked
       // meanwhile: it begins with an enter, not a stay.
       physics::ignoreLayerCollision(9, 10, false);
       s.at(m, 0);
     },
     "| | T enter M M enter T |"},

    {"a handler deactivating the other stops its pending events",
     [](Stage& s) {
       SceneObject& t2 = box(s.rt, "T2", {0, 0, 0}, {2, 2, 2}, true);
       listen(t2, s.log);
       // T's listener was added first and logs the enter; then this component turns M off. That
       // sends T its exit at once, M never hears its own enter, and T2, which overlaps M as well,
       // logs nothing.
       s.T->addComponent<DeactivateOnEnter>();
       auto& m = s.mover();
       s.at(m, 0);
       s.frame();
     },
     "T enter M T exit M | |"},
};

// GoogleTest finds this by argument type and uses it in failure messages; otherwise it would dump
// the struct's raw bytes.
void PrintTo(const TriggerCase& c, std::ostream* os) {
  *os << c.name;
}

class TriggerScenario : public testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerScenario, EventsInOrder) {
  Stage s;
  GetParam().run(s);
  EXPECT_EQ(s.text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerScenario, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TriggerCase>& info) {
                           // Test names may hold letters, digits and underscores, so "enter, then"
                           // becomes "enter__then". The cast is needed because isalnum is
                           // undefined for negative char values.
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return n;
                         });

TEST(PhysicsTriggers, SensorReadsFalseWhenOneColliderLeavesThenTrueFromTheOther) {
  Stage s;
  s.T->getComponent<BoxCollider>()->size = {1, 1, 1};
  auto& flag = s.T->addComponent<InsideFlag>();
  SceneObject& m = s.rt.scene().createObject("M");
  body(m, 1.0f, true);
  box(s.rt, "F", {0, 0, 0.6f}, {0.5f, 0.5f, 0.5f}, false, &m.transform());
  box(s.rt, "R", {0, 0, -0.6f}, {0.5f, 0.5f, 0.5f}, false, &m.transform());
  s.at(m, 0);
  EXPECT_TRUE(flag.inside);
  s.at(m, 0.8f);  // F leaves, R stays
  // R's stay is delivered before F's exit, so the exit has the last word and the flag drops
  // although R is still inside.
  EXPECT_FALSE(flag.inside);
  s.at(m, 0.8f);
  // With F gone, R's stay is the one event left to set the flag, and it comes back up one frame
  // later.
  EXPECT_TRUE(flag.inside);
  s.at(m, 10);
  EXPECT_FALSE(flag.inside);
}

TEST(PhysicsTriggers, ReceiversAreBothObjectsAndTheBodyObject) {
  // Declared before the Stage so that it outlives the runtime and the listener writing to it.
  std::vector<std::string> muted;
  Stage s;
  // A disabled listener on the trigger hears nothing.
  listen(*s.T, muted).setEnabled(false);
  SceneObject& m = s.rt.scene().createObject("M");
  m.transform().setPosition({0, 0, 10});
  body(m, 1.0f, true);
  listen(m, s.log);
  SceneObject& c = box(s.rt, "C", {0, 0, 0}, {1, 1, 1}, false, &m.transform());
  listen(c, s.log);
  s.at(m, 0);
  // The order is the trigger's object, the collider's object, then the object that carries the
  // body.
  EXPECT_EQ(s.text(), "T enter C C enter T M enter T |");
  EXPECT_TRUE(muted.empty());
}

TEST(PhysicsTriggers, DynamicBodyPassingThroughGetsOneEnterAndOneExit) {
  Stage s;
  SceneObject& ball = sphere(s.rt, "B", {0, 0, -5}, 0.25f);
  auto& rb = body(ball, 1.0f, false, false);
  rb.setVelocity({0, 0, 5});
  listen(ball, s.log);
  // Calls the runtime directly, so no "|" entries get in and the log's first and last lines are
  // real events.
  for (int i = 0; i < 150; ++i) s.rt.frame();  // 3 s: 15 m, through the 2 m trigger
  int enters = 0, stays = 0, exits = 0;
  for (auto& l : s.log) {
    enters += l == "T enter B";
    stays += l == "T stay B";
    exits += l == "T exit B";
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  // 2.5 m of overlap (trigger plus ball) at 0.1 m a step.
  EXPECT_NEAR(stays, 24, 2);
  EXPECT_EQ(s.log.front(), "T enter B");
  EXPECT_EQ(s.log.back(), "B exit T");
}

TEST(PhysicsTriggers, SceneChangeEndsPairsQuietly) {
  // The trigger survives the scene change, the mover does not: its pairs end
  // without exit events into the half-unloaded scene.
  Stage s;
  s.T->markSurviveSceneChange();
  auto& m = s.mover();
  s.at(m, 0);
  // Drops the enter events so that the check after the swap sees just what the swap itself sent.
  s.log.clear();
  s.rt.swapScene(std::make_unique<engine::Scene>("Next"));
  EXPECT_TRUE(s.log.empty());
  EXPECT_EQ(PhysicsWorld::get().stats().triggerPairs, 0);
  // The next scene's colliders report as usual.
  SceneObject& n = box(s.rt, "N", {0, 0, 0}, {1, 1, 1});
  body(n, 1.0f, true);
  s.frame();
  // N has no listener, so the one line comes from T, which still works after moving to the new
  // scene.
  EXPECT_EQ(s.text(), "T enter N |");
}

TEST(PhysicsTriggers, ReusedSlotsCarryNoStaleEvents) {
  // Movers made and destroyed in rounds reuse the world's collider slots; each
  // round hears only about its own movers, once in and once out.
  Stage s;
  for (int round = 0; round < 4; ++round) {
    std::string name = "R" + std::to_string(round);
    std::vector<SceneObject*> made;
    for (int i = 0; i < 10; ++i) {
      // All ten movers of a round share one name, so events are counted per round. They sit at x =
      // 0 to 0.9, within the trigger.
      SceneObject& m = box(s.rt, name, {0.1f * i, 0, 0}, {0.2f, 0.2f, 0.2f});
      body(m, 1.0f, true);
      made.push_back(&m);
    }
    s.frame();
    s.frame();
    for (SceneObject* m : made) s.rt.scene().destroy(*m);
    s.frame();
    s.frame();
    int enters = 0, stays = 0, exits = 0, other = 0;
    for (auto& l : s.log) {
      if (l == "|") continue;
      enters += l == "T enter " + name;
      stays += l == "T stay " + name;
      exits += l == "T exit " + name;
      // Counts lines that lack this round's name, such as an "R0" event turning up in round 1.
      other += l.find(name) == std::string::npos;
    }
    EXPECT_EQ(enters, 10) << name;
    // Two stays for each mover: one in the second frame and one in the third, where the destroyed
    // movers are still stepped before they go.
    EXPECT_EQ(stays, 20) << name;
    EXPECT_EQ(exits, 10) << name;
    EXPECT_EQ(other, 0) << name;
    s.log.clear();
  }
  EXPECT_EQ(PhysicsWorld::get().stats().triggerPairs, 0);
}

}  // namespace
