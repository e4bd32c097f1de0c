#pragma once
// Where content files live: the runtime's contentDir option, else the
// CURBSIDE_CONTENT_DIR environment variable, else a content/ folder found
// beside or above the executable or the working directory.
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

namespace engine {

const std::string& contentRoot();
// Absolute path of a content-relative path; absolute paths are returned as given.
std::string contentPath(std::string_view relative);
// Overrides the search (the runtime calls this with its option).
void setContentRoot(std::string root);

// What one load may read and build, so a hostile or broken file fails with
// a clear error instead of exhausting the stack, memory or time. Tests set
// small limits.
struct LoadLimits {
  uint64_t maxFileBytes = 64ull << 20;  // one file read whole
  int maxNesting = 128;                 // children and placed templates, one in another
  size_t maxObjects = 200000;           // objects one scene load or spawn may create
};
LoadLimits& loadLimits();

// Paths named by content (scene fields, templates, a material's texture)
// stay inside the content folder: relative, no "..", no control characters.
// False with `error` saying what is wrong.
bool checkContentPath(std::string_view relative, std::string& error);

// Reads a whole regular file of at most loadLimits().maxFileBytes; false
// when it cannot (with `error`, when given, saying why: "a folder, not a file").
bool readWholeFile(const std::string& path, std::string& out, std::string* error = nullptr);
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out,
                   std::string* error = nullptr);

}  // namespace engine
