// curbside-check: loads every scene of the build list and every template
// under content/templates, and exits non-zero on the first error.
//   curbside-check [CONTENT_DIR]   (default: the content folder the game finds)
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/Spawn.h"

// Exits with 0 when all loads pass or help was asked for, 1 at the first load that fails, with its
// message on stderr, and 2 on wrong usage. Scenes are checked before templates, so a broken scene
// hides template errors until it is mended.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  engine::RuntimeOptions ro;
  ro.headless = true;
  ro.fixedFrameTime = 0.02;
  // Any single argument that starts with a dash ends up here, so a folder with such a name has to
  // be given as "./-name".
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
    (help ? std::cout : std::cerr)
        << "usage: curbside-check [CONTENT_DIR]\n"
           "  loads every scene of CONTENT_DIR/build.json and every template under\n"
           "  CONTENT_DIR/templates; exits non-zero on the first error\n";
    return help ? 0 : 2;
  }
  // Must be set before the Runtime is constructed, which takes its options from ro.
  if (argc == 2) ro.contentDir = argv[1];
  engine::Runtime runtime(ro);
  engine::Log::setQuiet(true);
  std::string error;
  std::vector<engine::BuildEntry> scenes;
  if (!engine::loadBuildList(engine::contentPath("build.json"), scenes, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  int checked = 0;
  for (const auto& entry : scenes) {
    engine::Scene scene(entry.name);
    if (!engine::buildSceneFromFile(scene, engine::contentPath(entry.path), error)) {
      std::cerr << error << "\n";
      return 1;
    }
    ++checked;
  }
  fs::path templates = engine::contentPath("templates");
  std::error_code ec;
  // A content folder without templates is no error; the count then covers the scenes alone.
  if (fs::exists(templates, ec)) {
    for (auto& f : fs::recursive_directory_iterator(templates, ec)) {
      if (f.path().extension() != ".json") continue;
      std::string rel = fs::relative(f.path(), engine::contentRoot(), ec).string();
      engine::TemplateRef ref = engine::loadTemplate(rel, error);
      if (ref.empty()) {
        std::cerr << error << "\n";
        return 1;
      }
      // A template is also built as the only object of a throwaway scene, since loading it does
      // not yet create an object from it.
      engine::Scene scene("template");
      std::string wrapped = R"({"objects": [{"template": ")" + rel + R"(", "id": "t"}]})";
      if (!engine::buildSceneFromString(scene, wrapped, rel, error)) {
        std::cerr << error << "\n";
        return 1;
      }
      ++checked;
    }
  }
  std::cout << "curbside-check: " << checked << " scenes and templates load cleanly\n";
  return 0;
}
