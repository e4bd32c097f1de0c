// Writes the parking mode's generated content: the level scenes (day and
// night), the vehicle templates, the loading screen, the level menu
// template, the bot's routes, pictures and materials.
//   parkgen <content-dir>          write the files
//   parkgen --check <content-dir>  exit 1 (listing them) when files differ
#include <cstdio>
#include <cstring>
#include <string>

#include "app/gen/ContentFiles.h"
#include "app/parkgen/Levels.h"
#include "app/parkgen/Menus.h"
#include "app/parkgen/Pictures.h"
#include "app/parkgen/Scenes.h"
#include "app/parkgen/Showrooms.h"
#include "app/parkgen/Vehicles.h"

namespace {

// Obstacles closer than this to the swept vehicle make the generator fail.
constexpr float kClearance = 0.25f;

}  // namespace

int main(int argc, char** argv) {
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
  citygen::Files files;
  citygen::Materials mats;
  emitVehicles(files, mats);
  emitScenes(all, files, mats);
  emitMenus(all, files);
  emitShowrooms(files);
  emitPictures(files);
  mats.write(files);

  return gen::writeOrCheck("parkgen", argc, argv, files);
}
