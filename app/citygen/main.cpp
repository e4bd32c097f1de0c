// Writes the taxi city's generated content (scene, templates, materials).
//   citygen <content-dir>          write the files
//   citygen --check <content-dir>  exit 1 (listing them) when files differ
//   citygen --traffic-scale N <dir>  the same city with N times the traffic
//                                    and pedestrians (benchmark scenes)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/citygen/City.h"
#include "app/citygen/Emit.h"
#include "app/citygen/FreeRoam.h"
#include "app/gen/ContentFiles.h"

namespace {

constexpr uint64_t kSeed = 20260101;

}  // namespace

int main(int argc, char** argv) {
  int trafficScale = 1;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--traffic-scale") == 0 && i + 1 < argc) {
      trafficScale = std::atoi(argv[++i]);
      if (trafficScale < 1 || trafficScale > 16) {
        std::fprintf(stderr, "citygen: --traffic-scale takes 1 to 16\n");
        return 2;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  citygen::City city = citygen::buildCity(kSeed, trafficScale);
  citygen::Files files = citygen::emitContent(city);
  citygen::emitFreeRoam(city, files);
  return gen::writeOrCheck("citygen", static_cast<int>(args.size()), args.data(), files);
}
