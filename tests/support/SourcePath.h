#pragma once
// Where a test finds the checked-in tree: ctest sets CURBSIDE_SOURCE_DIR to
// the source root; a test binary run by hand from the root finds it as ".".
#include <cstdlib>
#include <string>

namespace test {

inline std::string sourcePath(const std::string& relative) {
  const char* root = std::getenv("CURBSIDE_SOURCE_DIR");
  return std::string(root && *root ? root : ".") + "/" + relative;
}

// The game's content folder.
inline std::string contentDir() {
  return sourcePath("content");
}

}  // namespace test
