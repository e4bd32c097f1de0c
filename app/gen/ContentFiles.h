#pragma once
// Shared by the content generators: write their files under a content
// folder, or check that the folder already holds exactly that text.
#include <map>
#include <string>

namespace gen {

using Files = std::map<std::string, std::string>;  // content-relative path -> text

// The generator's command line: "<tool> <content-dir>" writes the files,
// "<tool> --check <content-dir>" lists those that differ. Returns the exit code.
int writeOrCheck(const char* tool, int argc, char** argv, const Files& files);

}  // namespace gen
