// Writes the parking mode's generated content: the level scenes (day and
// night), the vehicle templates, the loading screen, the level menu
// template, the bot's routes, pictures and materials.
//   parkgen <content-dir>          write the files
//   parkgen --check <content-dir>  exit 1 (listing them) when files differ
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/parkgen/Levels.h"
#include "app/parkgen/Menus.h"
#include "app/parkgen/Pictures.h"
#include "app/parkgen/Scenes.h"
#include "app/parkgen/Vehicles.h"

namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Obstacles closer than this to the swept vehicle make the generator fail.
constexpr float kClearance = 0.25f;

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: parkgen [--check] <content-dir>\n");
    return 2;
  }
  using namespace parkgen;
  std::vector<SeriesLevels> all;
  int problems = 0;
  for (Series s : {Series::Car, Series::Bus, Series::Truck}) {
    all.push_back({s, buildLevels(s)});
    for (const std::string& p : clearanceProblems(all.back().levels, s, kClearance)) {
      std::fprintf(stderr, "%s series, %s\n", seriesName(s), p.c_str());
      ++problems;
    }
  }
  if (problems) {
    std::fprintf(stderr, "%d obstacle(s) stand in the way of a level's route\n", problems);
    return 1;
  }
  contentgen::Files files;
  contentgen::Materials mats;
  emitVehicles(files, mats);
  emitScenes(all, files, mats);
  emitMenus(all, files);
  emitPictures(files);
  mats.write(files);

  const std::filesystem::path root = argv[argc - 1];
  int differing = 0;
  for (const auto& [rel, text] : files) {
    const std::filesystem::path p = root / rel;
    if (check) {
      if (readFile(p) != text) {
        std::fprintf(stderr, "out of date: %s\n", rel.c_str());
        ++differing;
      }
      continue;
    }
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", p.string().c_str());
      return 1;
    }
  }
  if (check && differing) {
    std::fprintf(stderr, "%d generated file(s) differ; run parkgen content/ and commit\n", differing);
    return 1;
  }
  return 0;
}
