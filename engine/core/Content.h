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

// Reads a whole file as bytes; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& out);
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace engine
