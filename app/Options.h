#pragma once
// Command-line options of the curbside executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool help = false;
  std::string scene;      // --scene NAME
  std::string sceneFile;  // --scene-file PATH
  int64_t frames = -1;    // --frames N
  double fixedDt = 0.0;   // --fixed-dt S (headless default 0.02)
  std::string dataDir;
  uint64_t seed = 0;
  bool dumpPrefs = false;
  bool dumpScene = false;   // --dump-scene
  bool dumpSounds = false;  // --dump-sounds
  bool logFrames = false;   // --log-frames
  bool adLog = false;       // --ad-log
  std::string logFile;
  std::string recordAudio;  // --record-audio PATH
  std::string screenshot;
  bool autoplay = false;
  int missions = 0;
  std::string series;  // --series car|bus|truck (parking autoplay)
  std::string levels;  // --levels all|N|A-B|A,B,C
  bool offline = false;
  int width = 0, height = 0;  // --size WxH
  bool fullscreen = false;
  int quality = -1;  // --quality 0..5; -1 chooses for the machine
  float renderScale = -1;  // --render-scale 0.7..1; -1: adjusted to hold the frame rate
  int maxFps = -1;   // --max-fps; -1: the display's refresh rate, else 60; 0: no cap
};

// Parses argv; false with `error` set on a bad or unknown flag.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usage();

}  // namespace app
