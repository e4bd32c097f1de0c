/*
 * Puts generated texts on disk under a content folder, or compares them with what is there. One
 * loop serves both modes: checking reports each differing file and goes on to the end, while
 * writing stops at the first failure it sees. The exit code is 0 for success or help, 1 for
 * differences or a failed write, and 2 for wrong usage.
 */
#include "app/gen/ContentFiles.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gen {

namespace {

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened reads as empty, so it counts as differing from any non-empty
  // text.
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int writeOrCheck(const char* tool, int argc, char** argv, const Files& files) {
  bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  // A folder is never taken from something that looks like an option.
  if (help || (argc != 2 && !check) || argv[argc - 1][0] == '-') {
    std::fprintf(help ? stdout : stderr, "usage: %s [--check] <content-dir>\n", tool);
    return help ? 0 : 2;
  }
  std::filesystem::path root = argv[argc - 1];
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
    std::fprintf(stderr, "%d generated file(s) differ; run %s content/ and commit\n", differing, tool);
    return 1;
  }
  return 0;
}

}  // namespace gen
