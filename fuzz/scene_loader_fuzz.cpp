// The scene loader takes any bytes as a scene file, with up to three
// template files cut from the same input (after lines of "===="): it builds
// the scene, or fails with an error that starts with the file's name and
// leaves nothing behind. It never crashes or hangs, however deep, large or
// self-placing the templates are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/Spawn.h"

namespace {

enum class Gear { Drive = 0, Reverse = 1 };

struct Stop {
  std::string name;
  float wait = 0;
  engine::Ref<engine::SceneObject> at;
};

struct Note {
  std::string text;
};

std::shared_ptr<Note> loadNote(const std::string& path, std::string& error) {
  auto note = std::make_shared<Note>();
  std::string why;
  if (!engine::readWholeFile(engine::contentPath(path), note->text, &why)) {
    error = path + ": " + why;
    return nullptr;
  }
  return note;
}

// One field of every kind the loader fills.
class Everything : public engine::Behaviour {
 public:
  int32_t count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  engine::Vec2 size;
  engine::Vec3 offset;
  engine::Vec4 rect;
  engine::Color tint;
  engine::Quat turn;
  Gear gear = Gear::Drive;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Everything> other;
  engine::Ref<engine::Transform> point;
  std::vector<Stop> stops;
  std::vector<int32_t> numbers;
  engine::TemplateRef part;
  engine::ActionList onDone;
  std::shared_ptr<Note> note;
  void Bump(int32_t by) { count += by; }
};

}  // namespace

ENGINE_REGISTER_ASSET(Note, loadNote)
ENGINE_REGISTER_ENUM(Gear, "fuzz.Gear") { type.value("Drive", Gear::Drive).value("Reverse", Gear::Reverse); }
ENGINE_REGISTER_RECORD(Stop, "fuzz.Stop") {
  type.field("name", &Stop::name).field("wait", &Stop::wait).field("at", &Stop::at);
}
ENGINE_REGISTER_TYPE(Everything, "fuzz.Everything") {
  type.field("count", &Everything::count)
      .field("speed", &Everything::speed)
      .field("flag", &Everything::flag)
      .field("label", &Everything::label)
      .field("size", &Everything::size)
      .field("offset", &Everything::offset)
      .field("rect", &Everything::rect)
      .field("tint", &Everything::tint)
      .field("turn", &Everything::turn)
      .field("gear", &Everything::gear)
      .field("target", &Everything::target)
      .field("other", &Everything::other)
      .field("point", &Everything::point)
      .field("stops", &Everything::stops)
      .field("numbers", &Everything::numbers)
      .field("part", &Everything::part)
      .field("onDone", &Everything::onDone)
      .field("note", &Everything::note)
      .method("Bump", &Everything::Bump);
}

namespace {

struct Setup {
  std::filesystem::path root;
  std::unique_ptr<engine::Runtime> rt;
  Setup() {
    char pattern[] = "/tmp/curbside-fuzz-XXXXXX";
    root = mkdtemp(pattern);
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "note.txt") << "a note";
    engine::setContentRoot(root.string());
    engine::Log::setQuiet(true);
    // Small limits keep each input fast; the defaults only differ in size.
    engine::loadLimits() = {.maxFileBytes = 1 << 20, .maxNesting = 48, .maxObjects = 4000};
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.headless = true, .fixedFrameTime = 0.02});
  }
  ~Setup() {
    rt.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

std::vector<std::string_view> cut(std::string_view text) {
  std::vector<std::string_view> parts;
  constexpr std::string_view kCut = "\n====\n";
  while (parts.size() < 3) {
    size_t at = text.find(kCut);
    if (at == std::string_view::npos) break;
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + kCut.size());
  }
  parts.push_back(text);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  std::vector<std::string_view> parts = cut({reinterpret_cast<const char*>(data), size});
  for (size_t i = 1; i < 4; ++i) {
    std::ofstream out(setup.root / "templates" / ("t" + std::to_string(i) + ".json"), std::ios::trunc);
    if (i < parts.size()) out << parts[i];
  }
  engine::clearTemplateCache();
  engine::AssetLoaders::instance().clearCache();

  engine::Scene& scene = setup.rt->scene();
  std::string error;
  if (engine::buildSceneFromString(scene, parts[0], "fuzz.json", error)) {
    scene.goLivePending();
  } else if (error.rfind("fuzz.json", 0) != 0 || !scene.objects().empty()) {
    std::abort();  // an error must name the file, and a failed load leaves nothing
  }
  scene.destroyAll();
  scene.removeDestroyed();
  return 0;
}
