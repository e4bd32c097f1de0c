#include "engine/core/Content.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string& root() {
  static std::string r;
  return r;
}

std::string findContent() {
  if (const char* env = std::getenv("CURBSIDE_CONTENT_DIR"); env && *env) return env;
  std::vector<fs::path> starts;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n > 0) {
    exe[n] = 0;
    starts.push_back(fs::path(exe).parent_path());
  }
  std::error_code ec;
  starts.push_back(fs::current_path(ec));
  if (const char* src = std::getenv("CURBSIDE_SOURCE_DIR"); src && *src) starts.push_back(src);
  for (fs::path p : starts) {
    for (int up = 0; up < 6 && !p.empty(); ++up) {
      if (fs::exists(p / "content" / "build.json", ec)) return (p / "content").string();
      if (p == p.parent_path()) break;
      p = p.parent_path();
    }
  }
  return "content";
}
}  // namespace

const std::string& contentRoot() {
  if (root().empty()) root() = findContent();
  return root();
}

void setContentRoot(std::string r) { root() = std::move(r); }

std::string contentPath(std::string_view relative) {
  fs::path p(relative);
  if (p.is_absolute()) return p.string();
  return (fs::path(contentRoot()) / p).string();
}

namespace {
template <class Bytes>
bool readInto(const std::string& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}
}  // namespace

bool readWholeFile(const std::string& path, std::string& out) { return readInto(path, out); }
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out) { return readInto(path, out); }

}  // namespace engine
