/*
 * Finds the content folder on first need, keeps the answer in a static string, and resolves and
 * reads files. checkContentPath judges only the text of a path and does not touch the disk, while
 * contentPath does the joining and does not run that check itself. Both readWholeFile overloads
 * share one template that tests a file's kind and size before it makes room for the bytes.
 */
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

// Each start folder is tried, then up to five of its parents, and the first with
// content/build.json wins: from /a/b/bin, two steps up find /a/content.
std::string findContent() {
  if (const char* env = std::getenv("CURBSIDE_CONTENT_DIR"); env && *env) return env;
  std::vector<fs::path> starts;
  char exe[4096];
  // readlink adds no terminating zero, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n > 0) {
    exe[n] = 0;
    starts.push_back(fs::path(exe).parent_path());
  }
  std::error_code ec;
  // With an error code this gives an empty path on failure, which the loop below skips.
  starts.push_back(fs::current_path(ec));
  if (const char* src = std::getenv("CURBSIDE_SOURCE_DIR"); src && *src) starts.push_back(src);
  for (fs::path p : starts) {
    for (int up = 0; up < 6 && !p.empty(); ++up) {
      if (fs::exists(p / "content" / "build.json", ec)) return (p / "content").string();
      // A root folder is its own parent, so climbing further would repeat the same test.
      if (p == p.parent_path()) break;
      p = p.parent_path();
    }
  }
  return "content";
}
}  // namespace

// An empty root means "not searched yet", so setting an empty one makes the next call search
// again.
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

LoadLimits& loadLimits() {
  static LoadLimits limits;
  return limits;
}

bool checkContentPath(std::string_view relative, std::string& error) {
  if (relative.empty()) return error = "an empty path", false;
  for (char c : relative)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\')
      return error = "the path holds a control character or a backslash", false;
  if (relative.front() == '/' || relative.front() == '~')
    return error = "\"" + std::string(relative) + "\": expected a path inside the content folder",
           false;
  // Whole path parts are compared, so "a..b" passes and "a/../b" fails.
  for (const fs::path& part : fs::path(relative))
    if (part == "..")
      return error = "\"" + std::string(relative) + "\": \"..\" leaves the content folder", false;
  return true;
}

namespace {
template <class Bytes>
bool readInto(const std::string& path, Bytes& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) return fail("cannot open the file");
  // Devices and pipes never end; folders are no files.
  if (fs::is_directory(st)) return fail("a folder, not a file");
  if (!fs::is_regular_file(st)) return fail("not a regular file");
  uintmax_t size = fs::file_size(path, ec);
  if (ec) return fail("cannot read its size");
  if (size > loadLimits().maxFileBytes)
    return fail("larger than " + std::to_string(loadLimits().maxFileBytes) + " bytes");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open the file");
  // One read of the known size: no growing copies of big files (fonts, scenes).
  out.resize(size_t(size));
  in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
  // A short read sets the end and fail bits but not bad, so it passes here and is trimmed below.
  if (in.bad()) return fail("cannot read the file");
  out.resize(size_t(in.gcount()));  // shorter when it shrank meanwhile
  return true;
}
}  // namespace

bool readWholeFile(const std::string& path, std::string& out, std::string* error) {
  return readInto(path, out, error);
}
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
  return readInto(path, out, error);
}

}  // namespace engine
