// Hostile or broken scene files fail with a clear error instead of crashing,
// hanging or reading outside the content folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"
#include "tests/support/TempDir.h"

namespace {

// A content file read whole, as every asset loader reads its file.
struct Note {
  std::string text;
};

// Follows the loader contract used by the registration below: null plus a filled error on failure.
// The reason from readWholeFile is appended, so the tests can tell a folder from a device or an
// oversized file.
std::shared_ptr<Note> loadNote(const std::string& path, std::string& error) {
  auto note = std::make_shared<Note>();
  std::string why;
  if (!engine::readWholeFile(engine::contentPath(path), note->text, &why)) {
    error = "cannot read note \"" + path + "\": " + why;
    return nullptr;
  }
  return note;
}

// Offers the loader an asset field, a template field and a plain integer, so path errors and type
// errors can both be provoked on one component.
class NoteHolder : public engine::Behaviour {
 public:
  std::shared_ptr<Note> note;
  engine::TemplateRef part;
  int32_t count = 0;
};

}  // namespace

// The registrations tie the C++ types to the strings used in the scene text; the component and
// field names in the expected errors come from here.
ENGINE_REGISTER_ASSET(Note, loadNote)
ENGINE_REGISTER_TYPE(NoteHolder, "test.NoteHolder") {
  type.field("note", &NoteHolder::note)
      .field("part", &NoteHolder::part)
      .field("count", &NoteHolder::count);
}

namespace {

namespace fs = std::filesystem;

// Member order matters: the content folder exists before it becomes the root, and the runtime,
// declared last, is destroyed first. The limits are copied before a test body can alter them.
struct LimitsTest : ::testing::Test {
  test::TempDir content{"curbside-limits"};
  test::ScopedContentRoot root{content.path()};
  engine::LoadLimits saved = engine::loadLimits();
  engine::Runtime rt{{.headless = true, .fixedFrameTime = 0.02}};

  // loadLimits() hands out a reference to shared settings, so a lowered cap would leak into later
  // tests if it were not put back.
  ~LimitsTest() override { engine::loadLimits() = saved; }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a load reads it.
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((content.path() / name).parent_path());
    std::ofstream(content.path() / name) << text;
  }
  // The load's error; the scene must be left empty.
  std::string failure(const std::string& json) {
    std::string err;
    EXPECT_FALSE(engine::loadSceneFromString(rt.scene(), json, "scene.json", err)) << json;
    EXPECT_TRUE(rt.scene().objects().empty());
    return err;
  }
};

// Every level adds one opening and one matching closing part, so the JSON stays well formed at any
// depth. Two levels give n0 holding n1, which holds an empty object.
std::string nestedChildren(int levels) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += R"({"id": "n)" + std::to_string(i) + R"(", "children": [)";
    close += "]}";
  }
  return R"({"objects": [)" + open + "{}" + close + "]}";
}

TEST_F(LimitsTest, DeepNestingIsAnErrorNamingTheFileAndObject) {
  // Far deeper than the stack could take object by object.
  std::string err = failure(nestedChildren(20000));
  // Ids count from 0, so n128 has 128 ancestors and n129, with 129, is the first object past the
  // limit.
  EXPECT_NE(err.find("scene.json: object 'n129'"), std::string::npos) << err;
  EXPECT_NE(err.find("nest more than 128 deep"), std::string::npos) << err;

  // Templates count as nesting too: each one places the next as a child.
  engine::loadLimits().maxNesting = 6;
  // t0 to t5 each place the next file as a child, and t6 ends the chain. That makes seven nested
  // objects from files that are each only two levels deep.
  for (int i = 0; i < 6; ++i)
    write("templates/t" + std::to_string(i) + ".json",
          R"({"id": "r", "children": [{"template": "templates/t)" + std::to_string(i + 1) +
              R"(.json", "id": "c"}]})");
  write("templates/t6.json", R"({"id": "leaf"})");
  err = failure(R"({"objects": [{"template": "templates/t0.json", "id": "top"}]})");
  EXPECT_NE(err.find("nest more than 6 deep"), std::string::npos) << err;
  EXPECT_NE(err.find("(in templates/t"), std::string::npos) << err;
  // The same files load once the limit is raised, which shows that the failure came from the depth
  // and not from the templates themselves.
  engine::loadLimits().maxNesting = 16;
  std::string ok;
  EXPECT_TRUE(engine::loadSceneFromString(
      rt.scene(), R"({"objects": [{"template": "templates/t0.json", "id": "top"}]})", "scene.json",
      ok))
      << ok;
}

TEST_F(LimitsTest, TemplatesPlacingEachOtherStopAtTheObjectCap) {
  // Four levels of ten copies each: 11,111 objects from a few hundred bytes.
  engine::loadLimits().maxObjects = 2000;
  // Each level multiplies the count by ten: 1 + 10 + 100 + 1,000 + 10,000 = 11,111. The nesting
  // stays shallow, so the object cap has to be what stops the load.
  for (int level = 0; level < 4; ++level) {
    std::string children;
    for (int k = 0; k < 10; ++k)
      children += std::string(k ? ", " : "") + R"({"template": "templates/b)" +
                  std::to_string(level + 1) + R"(.json", "id": "c)" + std::to_string(k) + "\"}";
    write("templates/b" + std::to_string(level) + ".json",
          R"({"id": "r", "children": [)" + children + "]}");
  }
  write("templates/b4.json", R"({"id": "leaf"})");
  std::string err = failure(R"({"objects": [{"template": "templates/b0.json", "id": "bomb"}]})");
  EXPECT_NE(err.find("more than 2000 objects"), std::string::npos) << err;
}

TEST_F(LimitsTest, AssetAndTemplatePathsStayInsideTheContentFolder) {
  write("notes/hello.txt", "hello");
  write("notes/big.txt", std::string(100, 'x'));
  write("templates/part.json", R"({"id": "p"})");
  // The link's own path lies inside the content folder, but it leads to a device that never
  // reports an end. Checking the path text alone would let it through, so the kind of file has to
  // be checked too.
  fs::create_symlink("/dev/zero", content.path() / "notes/zero");
  // 64 bytes lie between the two notes: hello.txt with 5 fits, big.txt with 100 does not.
  engine::loadLimits().maxFileBytes = 64;
  // Each value is pasted into JSON text. The doubled backslash in the forged case therefore
  // reaches the parser as an escape, and the loader sees a real newline in the path.
  struct Case {
    const char* field;
    const char* value;
    const char* message;
  } cases[] = {
      {"note", "/dev/zero", "field 'note': \"/dev/zero\": expected a path inside the content folder"},
      {"note", "../outside.txt", "field 'note': \"../outside.txt\": \"..\" leaves the content folder"},
      {"note", "notes/../../x", "\"..\" leaves the content folder"},
      {"note", "notes", "field 'note': cannot read note \"notes\": a folder, not a file"},
      {"note", "notes/zero", "field 'note': cannot read note \"notes/zero\": not a regular file"},
      {"note", "notes/big.txt", "notes/big.txt\": larger than 64 bytes"},
      {"note", "notes/hello.txt\\nforged", "a control character"},
      {"part", "/etc/hostname", "field 'part': \"/etc/hostname\": expected a path inside"},
      {"part", "templates/../../part.json", "field 'part': \"templates/../../part.json\": \"..\""},
  };
  for (const Case& c : cases) {
    std::string json = std::string(R"({"objects": [{"id": "x", "components": [{"type": "test.NoteHolder", ")") +
                       c.field + R"(": ")" + c.value + R"("}]}]})";
    std::string err = failure(json);
    EXPECT_NE(err.find("scene.json: object 'x': component 'test.NoteHolder'"), std::string::npos)
        << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err << "\nwanted: " << c.message;
  }
  // An object's own template path obeys the same rule as a component field, but its error has no
  // component part.
  std::string err = failure(R"({"objects": [{"template": "/etc/hostname", "id": "t"}]})");
  EXPECT_NE(err.find("object 't': field 'template': \"/etc/hostname\": expected a path inside"),
            std::string::npos)
      << err;

  std::string ok;
  // The good paths load under the same 64 byte limit, so the rejections above are not the result
  // of refusing everything.
  ASSERT_TRUE(engine::loadSceneFromString(
      rt.scene(),
      R"({"objects": [{"id": "x", "components": [{"type": "test.NoteHolder", "note": "notes/hello.txt",
          "part": "templates/part.json"}]}]})",
      "scene.json", ok))
      << ok;
  EXPECT_EQ(rt.scene().findComponent<NoteHolder>()->note->text, "hello");
}

TEST_F(LimitsTest, ErrorsSayWhereTheyAre) {
  // The wrong type sits inside the template, so the error has to name this file as well as the
  // scene that places it.
  write("templates/wheel.json", R"({"id": "rim", "components": [{"type": "test.NoteHolder", "count": "four"}]})");
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"{\n  \"objects\": [\n    {\"id\": \"a\",}\n  ]\n}",
       "scene.json: not valid JSON at line 3, column 16"},
      // A number past what the parser holds throws another kind of error.
      {R"({"objects": [{"id": "a", "position": [1e999, 0, 0]}]})",
       "scene.json: not valid JSON: number overflow parsing '1e999'"},
      {R"({"objects": [{"id": "car", "children": [{"template": "templates/wheel.json", "id": "w"}]}]})",
       "scene.json: object 'w/rim' (in templates/wheel.json): component 'test.NoteHolder', field "
       "'count': expected an integer, got a string"},
      {R"({"objects": [{"id": "a", "postion": [0, 1, 0]}]})", "object 'a': unknown member 'postion'"},
      {R"({"objects": [{"id": 7}]})", "field 'id': expected a string, got a number"},
      {R"({"objects": [{"template": "templates/wheel.json", "id": "w", "overrides": {"": {"tga": "x"}}}]})",
       "overrides of '': unknown member 'tga'"},
  };
  for (const Case& c : cases) {
    // failure() also checks that the scene is empty, so each case starts clean although they share
    // one runtime.
    std::string err = failure(c.json);
    EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err << "\nwanted: " << c.message;
  }
}

}  // namespace
