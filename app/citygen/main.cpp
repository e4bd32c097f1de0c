// Writes the taxi city's generated content (scene, templates, materials).
//   citygen <content-dir>          write the files
//   citygen --check <content-dir>  exit 1 (listing them) when files differ
//   citygen --traffic-scale N <dir>  the same city with N times the traffic
//                                    and pedestrians (benchmark scenes)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/citygen/City.h"
#include "app/citygen/Emit.h"

namespace {

constexpr uint64_t kSeed = 20260101;

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  int trafficScale = 1;
  int i = 1;
  for (; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (std::strcmp(argv[i], "--traffic-scale") == 0 && i + 2 < argc) {
      trafficScale = std::atoi(argv[++i]);
    } else {
      break;
    }
  }
  if (i != argc - 1 || trafficScale < 1 || trafficScale > 16) {
    std::fprintf(stderr, "usage: citygen [--check] [--traffic-scale N] <content-dir>\n");
    return 2;
  }
  std::filesystem::path root = argv[argc - 1];
  citygen::Files files = citygen::emitContent(citygen::buildCity(kSeed, trafficScale));
  int differing = 0;
  for (const auto& [rel, text] : files) {
    std::filesystem::path p = root / rel;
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
    std::fprintf(stderr, "%d generated file(s) differ; run citygen content/ and commit\n", differing);
    return 1;
  }
  return 0;
}
