/*
 * Runs the engine headless at a fixed 0.02 s a frame and checks, call by call, what behaviours
 * receive as objects are switched on, destroyed, messaged or replaced by another scene. Test types
 * are registered by name so that JSON scenes can create them and calls by name can reach their
 * methods. A typical test loads a scene, clears the journal, advances with rt.frame() and compares
 * the journal or the captured log with the expected text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/ActionList.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/Spawn.h"
#include "tests/engine/core/TestBehaviours.h"

using test::journal;
using test::Recorder;

ENGINE_REGISTER_TYPE(Recorder, "test.Recorder") {
  type.field("label", &Recorder::label).method("Ping", &Recorder::Ping).method("Hello", &Recorder::Hello);
}

namespace {

// Breaks in a frame tick and in its sequences: a step that throws a
// standard exception, and a nested one that throws something else.
class Thrower : public engine::Behaviour {
 public:
  // The count goes up before the throw, so only the first tick breaks. A count of 2 later shows
  // that the behaviour kept its place in the tick list.
  void onFrameTick() override {
    if (ticks++ == 0) throw std::runtime_error("tick broke");
  }
  // The wait comes first so that the throw happens while the scheduler steps the sequence, not
  // inside startSequence.
  engine::Sequence breaks() {
    co_await engine::nextFrame();
    throw std::runtime_error("step broke");
  }
  engine::Sequence breaksInside() {
    co_await engine::nextFrame();
    // An int has no what() text, which exercises the log's wording for unknown exceptions.
    throw 42;
  }
  engine::Sequence outer() {
    co_await breaksInside();
    test::journal().push_back("outer resumed");
  }
  // Called by name: from an action list, a message or a delayed call.
  void Explode() { throw std::runtime_error("call broke"); }
  int ticks = 0;
};

}  // namespace

ENGINE_REGISTER_TYPE(Thrower, "test.Thrower") {
  type.method("Explode", &Thrower::Explode);
}

namespace {

// An asset that may hold another: "a+b" holds "b".
struct Note {
  // The shared pointer below makes an outer note keep its inner one alive, which the scene change
  // test relies on.
  std::string path;
  std::shared_ptr<Note> inner;
};
// Gets one entry per run of loadNote, so an asset served from the cache leaves no trace here.
std::vector<std::string>& noteLoads() {
  static std::vector<std::string> loads;
  return loads;
}
std::shared_ptr<Note> loadNote(const std::string& path, std::string& error) {
  noteLoads().push_back(path);
  auto n = std::make_shared<Note>(Note{path, nullptr});
  // For "notes/a+notes/b" the first plus is at index 7, so "notes/b" is loaded next. It goes
  // through AssetLoaders and not straight to loadNote, so that the inner note is cached as well.
  if (auto plus = path.find('+'); plus != std::string::npos)
    n->inner = engine::AssetLoaders::instance().load<Note>(path.substr(plus + 1), error);
  return n;
}
ENGINE_REGISTER_ASSET(Note, loadNote)

class NoteHolder : public engine::Behaviour {
 public:
  std::shared_ptr<Note> note;
};

}  // namespace

ENGINE_REGISTER_TYPE(NoteHolder, "test.NoteHolder") {
  type.field("note", &NoteHolder::note);
}

namespace {

using Strings = std::vector<std::string>;

// Each test gets its own fixture and so a fresh runtime and scene, but the journal is static and
// has to be emptied by hand.
struct Fixture : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
  void SetUp() override { journal().clear(); }
  // A failed ASSERT leaves this helper only, not the test that called it; the test then runs on
  // with whatever the scene holds.
  void load(const std::string& json) {
    std::string err;
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), json, "test.json", err)) << err;
  }
  // Returns the first object with that name, or null, which tests also use to show that an object
  // is gone.
  engine::SceneObject* find(const std::string& name) {
    for (auto* o : rt.scene().objects())
      if (o->name() == name) return o;
    return nullptr;
  }
};

// One object for each starting state: a and b fully on, c on an inactive object, d on an active
// object with its behaviour disabled.
const char* kTwoLevels = R"({"objects": [
  {"id": "a", "components": [{"type": "test.Recorder"}],
   "children": [{"id": "b", "components": [{"type": "test.Recorder"}]},
                {"id": "c", "active": false, "components": [{"type": "test.Recorder"}]}]},
  {"id": "d", "components": [{"type": "test.Recorder", "enabled": false}]}
]})";

TEST_F(Fixture, LoadRunsCreateAndActivateInFileOrderThenFirstFrameBeforeTicks) {
  load(kTwoLevels);
  // Parents come before their children. d is created but not activated, because its object is
  // active while the behaviour is off; c gets no hook until its object is first switched on.
  EXPECT_EQ(journal(), (Strings{"a.create", "a.activate", "b.create", "b.activate", "d.create"}));
  journal().clear();
  rt.frame();
  EXPECT_EQ(journal(), (Strings{"a.first", "b.first", "a.tick", "b.tick", "a.late", "b.late"}));
}

struct HookCase {
  const char* name;
  std::function<void(Fixture&)> act;
  Strings expected;
};

TEST_F(Fixture, HookSequencesForActivationDestroyAndSpawn) {
  load(kTwoLevels);
  rt.frame();
  // The cases share one scene and build on each other, so their order matters: c can only come on
  // because the case before it reactivated its parent, and the destroy case expects the c and d
  // that earlier cases switched on.
  std::vector<HookCase> cases = {
      {"deactivate parent cascades", [](Fixture& f) { f.find("a")->setActive(false); },
       {"a.deactivate", "b.deactivate"}},
      {"reactivate runs no second create", [](Fixture& f) { f.find("a")->setActive(true); },
       {"a.activate", "b.activate"}},
      {"first activation of inactive child creates it", [](Fixture& f) { f.find("c")->setActive(true); },
       {"c.create", "c.activate"}},
      {"enabling a behaviour activates it", [](Fixture& f) { f.find("d")->getComponent<Recorder>()->setEnabled(true); },
       {"d.activate"}},
      {"destroy waits for the end of the frame",
       [](Fixture& f) {
         // Destroying only marks the object, so it still gets this frame's hooks. At the end the
         // whole subtree is deactivated before any of it is destroyed. c.first and d.first appear
         // because both came on since the last frame.
         f.rt.scene().destroy(*f.find("a"));
         journal().push_back("marked");
         f.rt.frame();
       },
       {"marked", "c.first", "d.first", "a.tick", "b.tick", "c.tick", "d.tick", "a.late", "b.late", "c.late",
        "d.late", "a.deactivate", "b.deactivate", "c.deactivate", "a.destroy", "b.destroy", "c.destroy"}},
  };
  for (auto& c : cases) {
    journal().clear();
    c.act(*this);
    EXPECT_EQ(journal(), c.expected) << c.name;
  }
  EXPECT_EQ(find("a"), nullptr);
  // Only d's recorder is left in the tick list.
  EXPECT_EQ(rt.dispatchCount(engine::DispatchList::FrameTick), 1u);
}

TEST_F(Fixture, SceneChangeKeepsSurvivorsAndDestroysTheRest) {
  load(kTwoLevels);
  find("d")->markSurviveSceneChange();
  rt.frame();
  // Stands in for reading a file: it ignores the path and builds the scene from a string. The
  // build list below ties the name "Next" to a path.
  rt.scenes().setLoader([](engine::Scene& s, const std::string&) {
    std::string err;
    return engine::buildSceneFromString(s, R"({"objects": [{"id": "n", "components": [{"type": "test.Recorder"}]}]})",
                                        "next.json", err);
  });
  rt.scenes().setBuildList({{"Next", "next.json"}});
  rt.scenes().load("Next");
  journal().clear();
  rt.frame();  // the load takes effect at the end of this frame
  // The old scene is fully torn down before the new one is built. c was never created, so it gets
  // no destroy, and the surviving d is silent because it is disabled. n has to wait a frame for
  // its first-frame hook.
  EXPECT_EQ(journal(), (Strings{"a.tick", "b.tick", "a.late", "b.late", "a.deactivate", "b.deactivate",
                                "a.destroy", "b.destroy", "n.create", "n.activate"}));
  EXPECT_NE(find("d"), nullptr);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Next");
}

// A scene change frees the assets only the last scene used, also those one
// of them held, and keeps (without reading again) those both scenes use.
TEST_F(Fixture, SceneChangeFreesTheAssetsOnlyTheLastSceneUsed) {
  // The asset cache is shared by the whole process, so notes left by another test would change
  // which loads are recorded.
  engine::AssetLoaders::instance().clearCache();
  noteLoads().clear();
  load(R"({"objects": [{"id": "x", "components": [{"type": "test.NoteHolder", "note": "notes/a+notes/b"}]},
                       {"id": "y", "components": [{"type": "test.NoteHolder", "note": "notes/both"}]}]})");
  // Weak pointers watch the notes without owning them; a shared one held here would keep its note
  // alive and spoil the expiry checks.
  std::weak_ptr<Note> outer = find("x")->getComponent<NoteHolder>()->note;
  std::weak_ptr<Note> inner = outer.lock()->inner;
  std::weak_ptr<Note> both = find("y")->getComponent<NoteHolder>()->note;
  rt.frame();
  rt.scenes().setLoader([](engine::Scene& s, const std::string&) {
    std::string err;
    return engine::buildSceneFromString(
        s, R"({"objects": [{"id": "z", "components": [{"type": "test.NoteHolder", "note": "notes/both"}]}]})",
        "next.json", err);
  });
  rt.scenes().setBuildList({{"Next", "next.json"}});
  rt.scenes().load("Next");
  rt.frame();
  ASSERT_EQ(rt.scenes().activeSceneName(), "Next");
  EXPECT_TRUE(outer.expired());
  EXPECT_TRUE(inner.expired()) << "held only by an asset that went";
  EXPECT_EQ(both.lock(), find("z")->getComponent<NoteHolder>()->note);
  // "notes/both" is read once although its old holder y is destroyed before z is built, so the
  // cache has to keep it through the change. An outer note is listed before its inner one because
  // loadNote records the path first.
  EXPECT_EQ(noteLoads(), (Strings{"notes/a+notes/b", "notes/b", "notes/both"}));
}

TEST_F(Fixture, LoadingAnUnknownSceneOnlyLogs) {
  engine::Log::Capture cap;
  rt.scenes().setBuildList({{"Known", "k.json"}});
  rt.scenes().load("Missing");
  rt.frame();
  EXPECT_TRUE(cap.contains("'Missing' couldn't be loaded"));
  EXPECT_FALSE(rt.scenes().canLoad("Missing"));
  // Being in the build list is enough for canLoad; nothing has loaded k.json here.
  EXPECT_TRUE(rt.scenes().canLoad("Known"));
}

TEST_F(Fixture, MessagesGoUpwardsAndAMissingReceiverIsLogged) {
  load(R"({"objects": [{"id": "root", "components": [{"type": "test.Recorder"}],
     "children": [{"id": "mid", "children": [{"id": "leaf", "components": [{"type": "test.Recorder"}]}]}]}]})");
  journal().clear();
  engine::Log::Capture cap;
  // The message passes through mid, which has no components, and still reaches root.
  find("leaf")->sendMessageUpwards("Ping", int32_t{3});
  EXPECT_EQ(journal(), (Strings{"leaf.Ping3", "root.Ping3"}));
  // A plain sendMessage stays on its own object, so root's Ping does not count as a receiver.
  find("mid")->sendMessage("Ping", int32_t{1});
  EXPECT_TRUE(cap.contains("Message 'Ping' has no receiver"));
  find("leaf")->sendMessage("Ping", std::string("x"));
  EXPECT_TRUE(cap.contains("cannot take string"));
}

// A hook, sequence step or call by name that throws is logged with what was
// called, the behaviour and its object; the frame goes on, and so do the
// other behaviours.
TEST_F(Fixture, AHookOrSequenceThatThrowsIsLoggedAndTheFrameGoesOn) {
  // The thrower comes first in the file, so the ticks counted on "after" show that the pass goes
  // on beyond the behaviour that broke.
  load(R"({"objects": [{"id": "thrower", "components": [{"type": "test.Thrower"}]},
                       {"id": "after", "components": [{"type": "test.Recorder"}]}]})");
  auto* thrower = find("thrower")->getComponent<Thrower>();
  engine::Log::Capture cap;
  thrower->startSequence(thrower->breaks());
  thrower->startSequence(thrower->outer());
  journal().clear();
  rt.frame();
  rt.frame();
  EXPECT_EQ(thrower->ticks, 2);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "after.tick"), 2);
  EXPECT_TRUE(cap.contains("onFrameTick of test.Thrower on 'thrower' threw: tick broke"));
  EXPECT_TRUE(cap.contains("sequence of test.Thrower on 'thrower' threw: step broke"));
  EXPECT_TRUE(cap.contains("sequence of test.Thrower on 'thrower' threw: an exception of unknown type"));
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "outer resumed"), 1)
      << "a nested sequence that threw ends; the one awaiting it goes on";
  // Sequences that threw must leave the scheduler too, not just stop stepping.
  EXPECT_EQ(rt.scheduler().runningCount(), 0u);

  // Clearing the log keeps the earlier errors out of the checks below. The action and the message
  // run at once, while the delayed call needs the next frame even with a delay of 0.
  cap.clear();
  engine::ActionList click;
  click.add(*find("thrower"), "test.Thrower", "Explode", engine::Value());
  click.invoke();
  find("thrower")->sendMessage("Explode");
  thrower->invoke("Explode", 0.0f);
  rt.frame();
  for (const char* what : {"action", "message", "delayed call"})
    EXPECT_TRUE(cap.contains(std::string(what) + " of test.Thrower on 'thrower' threw: call broke"))
        << what;
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "after.tick"), 3);
}

TEST_F(Fixture, DelayedCallsRunAfterScaledSeconds) {
  load(R"({"objects": [{"id": "x", "components": [{"type": "test.Recorder"}]}]})");
  auto* r = find("x")->getComponent<Recorder>();
  r->invoke("Hello", 0.1f);
  auto hellos = [] { return std::count(journal().begin(), journal().end(), std::string("x.Hello")); };
  // 0.1 s at 0.02 s a frame is five frames, so nothing may run in the first four.
  for (int i = 0; i < 4; ++i) rt.frame();
  EXPECT_EQ(hellos(), 0);
  rt.frame();
  EXPECT_EQ(hellos(), 1);
  r->invoke("Hello", 0.02f);
  // Delays count scaled time, so at scale 0 the 0.02 s call stays pending through ten frames, then
  // runs in the first frame after the scale is back at 1.
  engine::Time::setTimeScale(0.0f);
  for (int i = 0; i < 10; ++i) rt.frame();
  EXPECT_EQ(hellos(), 1);
  engine::Time::setTimeScale(1.0f);
  rt.frame();
  EXPECT_EQ(hellos(), 2);
}

TEST_F(Fixture, ActionListsCallBoundMethodsWithTheirArguments) {
  load(R"({"objects": [{"id": "x", "components": [{"type": "test.Recorder"}]}]})");
  engine::ActionList list;
  list.add(*find("x"), "test.Recorder", "Ping", int32_t{7});
  // An empty type name leaves the choice of component to the object. invoke() calls the entries in
  // the order they were added, without waiting for a frame.
  list.add(*find("x"), "", "Hello");
  journal().clear();
  list.invoke();
  EXPECT_EQ(journal(), (Strings{"x.Ping7", "x.Hello"}));
}

}  // namespace

namespace {

TEST_F(Fixture, BackgroundLoadHoldsActivationUntilReleased) {
  rt.scenes().setLoader([](engine::Scene& s, const std::string&) {
    std::string err;
    return engine::buildSceneFromString(s, R"({"objects": [{"id": "n", "components": [{"type": "test.Recorder"}]}]})",
                                        "next.json", err);
  });
  rt.scenes().setBuildList({{"Next", "next.json"}});
  auto op = rt.scenes().loadInBackground("Next");
  ASSERT_NE(op, nullptr);
  // Has to be cleared before the next frame, or the load could finish there. While held, progress
  // stops at 0.9 and the new scene's objects do not exist yet.
  op->allowActivation = false;
  for (int i = 0; i < 3; ++i) rt.frame();
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(find("n"), nullptr);
  op->allowActivation = true;
  rt.frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_NE(find("n"), nullptr);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Next");
}

TEST(RandomSource, SameSeedSameDrawsAndRangesStayInBounds) {
  engine::Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    int x = a.range(0, 5);
    EXPECT_EQ(x, b.range(0, 5));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 5);
    float f = a.range(-1.0f, 1.0f);
    // The result is unused, but b has to draw as often as a, or the next integer comparison would
    // be out of step.
    b.range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_EQ(a.range(3, 3), 3);  // empty range
}

}  // namespace

namespace {

TEST(Teardown, ObjectsMarkedForDestructionAreFreedOnceWhenTheRuntimeEnds) {
  journal().clear();
  {
    engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};
    auto& o = rt.scene().createObject("x");
    o.addComponent<Recorder>();
    auto& c = rt.scene().createObject("y").addComponent<Recorder>();
    // One call marks a whole object, the other a single component. No frame runs afterwards, so
    // both are still waiting when the runtime ends, and a count of 1 rules out both a missed and a
    // doubled destroy. The journal is static and can still be read by then.
    rt.scene().destroy(o);
    rt.scene().destroy(c);
  }
  EXPECT_EQ(std::count(journal().begin(), journal().end(), std::string("x.destroy")), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), std::string("y.destroy")), 1);
}

}  // namespace
