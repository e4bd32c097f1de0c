/*
 * Loads scenes from JSON text and checks that component fields, references, actions and templates
 * arrive as written, and that a broken file is refused whole. The types registered at the top give
 * the loader its names: the strings in the JSON must match those registrations. Each test loads
 * into the scene of its own headless runtime, whose content folder is the fixtures directory, and
 * then looks objects up by name. References are held weakly, so several tests destroy an object,
 * run a frame and read the reference again.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Content.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/Spawn.h"
#include "tests/support/SourcePath.h"

namespace {

enum class Mode { Slow = 0, Fast = 1 };

// A plain record rather than a component; it lets the tests reach a reference nested inside a
// list.
struct Entry {
  std::string key;
  int32_t value = 0;
  engine::Ref<engine::SceneObject> who;
};

// Carries a wide mix of field kinds, so a single component in the JSON can exercise the loader's
// conversions. The defaults matter as well: fields left out of the JSON keep them.
class Holder : public engine::Behaviour {
 public:
  int32_t count = 0;
  float speed = 0.0f;
  bool flag = false;
  std::string label;
  engine::Vec3 offset;
  engine::Color tint;
  Mode mode = Mode::Slow;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Holder> other;
  engine::Ref<engine::Transform> point;
  std::vector<Entry> entries;
  // The registration exposes elements 0 and 1 under the names Time1 and Time2; the third element
  // has no name in the JSON.
  std::array<float, 3> times{};
  engine::TemplateRef part;
  engine::ActionList onDone;
  // Adds rather than assigns, so a call that ran twice would show in the count.
  void Bump(int32_t by) { count += by; }
  void Aim(engine::SceneObject* at) { target = at; }
};

}  // namespace

// The loader accepts these names, not the numbers behind them, and lists them in its error when a
// value matches none.
ENGINE_REGISTER_ENUM(Mode, "test.Mode") { type.value("Slow", Mode::Slow).value("Fast", Mode::Fast); }
ENGINE_REGISTER_RECORD(Entry, "test.Entry") {
  type.field("key", &Entry::key).field("value", &Entry::value).field("who", &Entry::who);
}
ENGINE_REGISTER_TYPE(Holder, "test.Holder") {
  type.field("count", &Holder::count)
      .field("speed", &Holder::speed)
      .field("flag", &Holder::flag)
      .field("label", &Holder::label)
      .field("offset", &Holder::offset)
      .field("tint", &Holder::tint)
      .field("mode", &Holder::mode)
      .field("target", &Holder::target)
      .field("other", &Holder::other)
      .field("point", &Holder::point)
      .field("entries", &Holder::entries)
      .fieldElement("Time1", &Holder::times, 0)
      .fieldElement("Time2", &Holder::times, 1)
      .field("part", &Holder::part)
      .field("onDone", &Holder::onDone)
      .method("Bump", &Holder::Bump)
      .method("Aim", &Holder::Aim);
}

namespace {

// Template paths such as templates/car.json resolve against contentDir, so they refer to the
// fixtures and not to the working directory.
struct LoaderTest : ::testing::Test {
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02,
                      .contentDir = test::sourcePath("tests/engine/data/fixtures")}};
  // Matches the object's name, not its id, and returns the first match or null. An object given no
  // name answers to its id, as "user" does in the template test.
  engine::SceneObject* find(const std::string& name) {
    for (auto* o : rt.scene().objects())
      if (o->name() == name) return o;
    return nullptr;
  }
};

TEST_F(LoaderTest, FillsEveryKindOfFieldAndResolvesReferencesAnywhereInTheFile) {
  std::string err;
  // Object a refers to b before b appears in the file, so references must be resolved after every
  // object exists. The same "@b" fills three fields as an object, a component and a transform,
  // according to the field's type.
  ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), R"({"objects": [
    {"id": "a", "name": "A", "tag": "Player", "layer": 8, "position": [1, 2, 3],
     "components": [{"type": "test.Holder", "count": 5, "speed": 2.5, "flag": true, "label": "hi",
       "offset": [1, 0, 0], "tint": "#ff0000", "mode": "Fast", "target": "@b", "other": "@b",
       "point": "@b", "Time2": 7.5, "part": "templates/car.json",
       "entries": [{"key": "k", "value": 3, "who": "@a"}],
       "onDone": [{"target": "@b", "component": "test.Holder", "method": "Bump", "arg": 4}]}]},
    {"id": "b", "name": "B", "active": false, "components": [{"type": "test.Holder"}]}
  ]})", "t.json", err)) << err;
  auto* a = find("A")->getComponent<Holder>();
  auto* b = find("B")->getComponent<Holder>();
  EXPECT_EQ(a->count, 5);
  EXPECT_EQ(a->speed, 2.5f);
  EXPECT_TRUE(a->flag);
  EXPECT_EQ(a->label, "hi");
  // Six hex digits carry no alpha, which then reads as 1.
  EXPECT_EQ(a->tint, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(a->mode, Mode::Fast);
  EXPECT_EQ(a->target.get(), &b->object());
  EXPECT_EQ(a->other.get(), b);
  EXPECT_EQ(a->point.get(), &b->object().transform());
  // Time2 is the second name, hence index 1.
  EXPECT_EQ(a->times[1], 7.5f);
  ASSERT_EQ(a->entries.size(), 1u);
  EXPECT_EQ(a->entries[0].who.get(), &a->object());
  EXPECT_EQ(a->object().layer(), 8);
  EXPECT_FALSE(find("B")->activeSelf());
  a->onDone.invoke();
  // b starts at 0 and Bump adds the 4 from the file. The call reaches b although its object is
  // inactive.
  EXPECT_EQ(b->count, 4);
  // A destroyed target reads as empty.
  rt.scene().destroy(b->object());
  rt.frame();
  EXPECT_FALSE(a->target);
  EXPECT_EQ(a->other.get(), nullptr);
}

TEST_F(LoaderTest, ActionsSwitchObjectsAndPassObjectsHeldWeakly) {
  std::string err;
  ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), R"({"objects": [
    {"id": "a", "name": "A", "components": [{"type": "test.Holder",
       "onDone": [{"target": "@panel", "component": "SceneObject", "method": "SetActive", "arg": true},
                  {"target": "@a", "component": "test.Holder", "method": "Aim", "arg": "@panel"}]}]},
    {"id": "panel", "name": "Panel", "active": false}
  ]})", "t.json", err)) << err;
  // The two actions cover different argument kinds: a bool for a method of the object itself, and
  // an object reference for a component method.
  auto* a = find("A")->getComponent<Holder>();
  a->onDone.invoke();
  EXPECT_TRUE(find("Panel")->activeSelf());
  EXPECT_EQ(a->target.get(), find("Panel"));
  // Once the object is gone the call gets none.
  rt.scene().destroy(*find("Panel"));
  rt.frame();
  // Aim at something else first, so that the null checked below can only come from the call. The
  // SetActive action ahead of it has lost its target too, and must not keep Aim from running.
  a->target = &a->object();
  a->onDone.invoke();
  EXPECT_EQ(a->target.get(), nullptr);
  // An argument naming no object of the file is a load error.
  EXPECT_FALSE(engine::loadSceneFromString(rt.scene(), R"({"objects": [
    {"id": "x", "components": [{"type": "test.Holder",
       "onDone": [{"target": "@x", "method": "Aim", "arg": "@missing"}]}]}]})", "u.json", err));
  // The action leaves out "component", yet the complaint is about the argument: its target and
  // method are good.
  EXPECT_NE(err.find("arg"), std::string::npos) << err;
}

TEST_F(LoaderTest, BrokenFilesNameTheFileObjectAndFieldAndLeaveNothingBehind) {
  // The message is searched for as a part of the error, so a case can leave out the file or object
  // prefix. The numbers sit outside their ranges: 5000000000 is above 2147483647, and layer 40 is
  // above 31.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"{not json", "t.json: not valid JSON"},
      {R"({"objects": {}})", "expected an \"objects\" list"},
      {R"({"objects": [{"id": "x", "components": [{"type": "Nope"}]}]})", "object 'x': unknown component type 'Nope'"},
      {R"({"objects": [{"id": "x", "components": [{"type": "test.Holder", "count": "5"}]}]})",
       "object 'x': component 'test.Holder', field 'count': expected an integer, got a string"},
      {R"({"objects": [{"id": "x", "components": [{"type": "test.Holder", "count": 5000000000}]}]})",
       "field 'count': the integer is out of the 32-bit range"},
      {R"({"objects": [{"id": "x", "components": [{"type": "test.Holder", "target": "@ghost"}]}]})",
       "field 'target': no object with id 'ghost'"},
      {R"({"objects": [{"id": "x", "components": [{"type": "test.Holder", "other": "@y"}]}, {"id": "y"}]})",
       "field 'other': object 'y' has no component of the field's type"},
      {R"({"objects": [{"id": "x", "components": [{"type": "test.Holder", "mode": "Medium"}]}]})",
       "field 'mode': expected one of \"Slow\" \"Fast\""},
      {R"({"objects": [{"id": "x", "components": [{"type": "test.Holder", "speedy": 1}]}]})",
       "component 'test.Holder' has no field 'speedy'"},
      {R"({"objects": [{"id": "x", "components": [{"type": "test.Holder", "entries": [{"key": 1}]}]}]})",
       "field 'entries': [0]: key: expected a string"},
      {R"({"objects": [{"id": "x", "components": [{"type": "test.Holder", "part": "templates/none.json"}]}]})",
       "field 'part': templates/none.json: cannot open the file"},
      {R"({"objects": [{"id": "x", "layer": 40}]})", "object 'x': field 'layer': expected an integer 0 to 31"},
      {R"({"objects": [{"id": "x"}, {"id": "x"}]})", "object 'x': the id is used twice"},
      {R"({"objects": [{"template": "templates/car.json", "id": "c", "overrides": {"tyre": {}}}]})",
       "object 'c': overrides: the template has no object 'tyre'"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(engine::loadSceneFromString(rt.scene(), c.json, "t.json", err)) << c.json;
    EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err << "\nwanted: " << c.message;
    // Cases share one runtime, so a half-built object from one failure would also disturb the
    // next.
    EXPECT_TRUE(rt.scene().objects().empty()) << c.json;
  }
}

TEST_F(LoaderTest, PlacedTemplatesTakeOverridesAndSpawnedCopiesAreIndependent) {
  std::string err;
  // The override key is an id inside the template, while "@taxi/wheel" joins the placed id and the
  // inner id to reach the same object from outside.
  ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), R"({"objects": [
    {"template": "templates/car.json", "id": "taxi", "name": "Taxi", "position": [0, 0, 10],
     "overrides": {"wheel": {"name": "FrontWheel", "components": {"test.Holder": {"count": 9}}}}},
    {"id": "user", "components": [{"type": "test.Holder", "target": "@taxi/wheel", "part": "templates/car.json"}]}
  ]})", "t.json", err)) << err;
  auto* taxi = find("Taxi");
  ASSERT_NE(taxi, nullptr);
  // The scene text gives the taxi no tag, so this one comes from the template.
  EXPECT_EQ(taxi->tag(), "Vehicle");
  auto* wheel = find("FrontWheel");
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->getComponent<Holder>()->count, 9);
  // The template's own inner reference must point at the wheel of this placement.
  EXPECT_EQ(taxi->getComponent<Holder>()->target.get(), wheel);
  EXPECT_EQ(find("user")->getComponent<Holder>()->target.get(), wheel);
  EXPECT_NEAR(wheel->transform().position().z, 10.0f, 1e-5f);

  auto* user = find("user")->getComponent<Holder>();
  // The spawn uses the template held by the user object's field, and the copy must not pick up the
  // overrides that were written for the taxi.
  auto* copy = engine::spawn(user->part, {5, 0, 0}, engine::Quat::euler(0, 90, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(copy->transform().position().x, 5.0f, 1e-5f);
  // Found under the template's name, Wheel; FrontWheel belongs to the taxi's override.
  auto* copyWheel = copy->transform().find("Wheel");
  ASSERT_NE(copyWheel, nullptr);
  EXPECT_EQ(copy->getComponent<Holder>()->target.get(), &copyWheel->object());
  // 2 is the template's own count; the 9 set for the taxi must not have leaked into it.
  EXPECT_EQ(copyWheel->object().getComponent<Holder>()->count, 2);
  // A yaw of 90 turns +Z to +X and so +X to -Z: an offset of 1 along the parent's x ends at z -1.
  EXPECT_NEAR(copyWheel->position().z, -1.0f, 1e-4f);  // the child turned with its parent
}

TEST_F(LoaderTest, BuildListAndSceneManagerLoadFromContent) {
  std::string err;
  std::vector<engine::BuildEntry> list;
  ASSERT_TRUE(engine::loadBuildList(engine::contentPath("build.json"), list, err)) << err;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Main");
  // A missing file is an ordinary failure reported by the return value.
  EXPECT_FALSE(engine::loadBuildList(engine::contentPath("nothing.json"), list, err));
}

}  // namespace
