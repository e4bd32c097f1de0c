#pragma once
// A fresh folder under the system's temporary directory, removed with
// everything in it when the test ends (also when an assertion returns early).
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/core/Content.h"

namespace test {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "curbside") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Makes `root` the content folder for the test's lifetime (scene files name
// their assets inside it).
class ScopedContentRoot {
 public:
  explicit ScopedContentRoot(const std::filesystem::path& root) : previous_(engine::contentRoot()) {
    engine::setContentRoot(root.string());
  }
  ~ScopedContentRoot() { engine::setContentRoot(previous_); }
  ScopedContentRoot(const ScopedContentRoot&) = delete;
  ScopedContentRoot& operator=(const ScopedContentRoot&) = delete;

 private:
  std::string previous_;
};

}  // namespace test
