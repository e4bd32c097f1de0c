#pragma once
// Engine log: info, warning and error lines to stderr (and a log file when
// one is set). Tests capture lines with Log::Capture.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void info(std::string_view message);
  static void warning(std::string_view message);
  static void error(std::string_view message);
  static void write(LogLevel level, std::string_view message);

  // Also appends every line to this file; empty closes it.
  static bool setFile(const std::string& path);
  // Lines below this level are dropped (default Info).
  static void setMinimumLevel(LogLevel level);
  // Keeps stderr quiet (tests and benchmarks); captures still see every line.
  static void setQuiet(bool quiet);
  // Text put before every line written to stderr and the file (a frame
  // stamp); captures see the bare line. Empty function: none.
  static void setLineStamp(std::function<std::string()> stamp);

  struct Line {
    LogLevel level;
    std::string text;
  };
  // Records every line written while it lives; nests.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    void clear() { lines_.clear(); }

   private:
    friend class Log;
    std::vector<Line> lines_;
    Capture* previous_ = nullptr;
  };
};

}  // namespace engine
