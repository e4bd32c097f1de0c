// Writes the taxi city's generated content (scene, templates, materials).
//   citygen <content-dir>          write the files
//   citygen --check <content-dir>  exit 1 (listing them) when files differ
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/citygen/City.h"
#include "app/citygen/Emit.h"
#include "app/citygen/FreeRoam.h"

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
  bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: citygen [--check] <content-dir>\n");
    return 2;
  }
  std::filesystem::path root = argv[argc - 1];
  citygen::City city = citygen::buildCity(kSeed);
  citygen::Files files = citygen::emitContent(city);
  citygen::emitFreeRoam(city, files);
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
