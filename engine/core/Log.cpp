/*
 * Hands each line to the live captures first, then to stderr and the log file if its level reaches
 * the minimum. The settings and the head of the capture list share one static state, created on
 * first use.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace engine {

namespace {
struct LogState {
  LogLevel minimum = LogLevel::Info;
  bool quiet = false;
  std::unique_ptr<std::ofstream> file;
  Log::Capture* capture = nullptr;
  std::function<std::string()> stamp;
};
LogState& state() {
  static LogState s;
  return s;
}
const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

void Log::info(std::string_view m) { write(LogLevel::Info, m); }
void Log::warning(std::string_view m) { write(LogLevel::Warning, m); }
void Log::error(std::string_view m) { write(LogLevel::Error, m); }

void Log::write(LogLevel level, std::string_view message) {
  LogState& s = state();
  // Runs before the level check, so captures also hold lines that the minimum level drops.
  for (Capture* c = s.capture; c; c = c->previous_) c->lines_.push_back({level, std::string(message)});
  if (level < s.minimum) return;
  std::string stamp = s.stamp ? s.stamp() : std::string();
  if (!s.quiet) {
    std::cerr << stamp << prefix(level) << message << '\n';
  }
  if (s.file) {
    *s.file << stamp << prefix(level) << message << '\n';
    // Flushed per line, so lines already written outlive a crash of the process.
    s.file->flush();
  }
}

void Log::setLineStamp(std::function<std::string()> stamp) { state().stamp = std::move(stamp); }

bool Log::setFile(const std::string& path) {
  LogState& s = state();
  // The old file closes first, so a failed open leaves no log file set.
  s.file.reset();
  if (path.empty()) return true;
  auto f = std::make_unique<std::ofstream>(path, std::ios::app);
  if (!*f) return false;
  s.file = std::move(f);
  return true;
}

void Log::setMinimumLevel(LogLevel level) { state().minimum = level; }
void Log::setQuiet(bool quiet) { state().quiet = quiet; }

Log::Capture::Capture() {
  previous_ = state().capture;
  state().capture = this;
}

Log::Capture::~Capture() {
  // Captures nest; remove this one wherever it sits.
  Capture** link = &state().capture;
  while (*link && *link != this) link = &(*link)->previous_;
  // With captures C, B, A linked in that order, ending B makes C point to A.
  if (*link) *link = previous_;
}

bool Log::Capture::contains(std::string_view text) const { return count(text) > 0; }

// Counts matching lines, not matches: a line holding the text twice adds one.
int Log::Capture::count(std::string_view text) const {
  int n = 0;
  for (const Line& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
