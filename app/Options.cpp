/*
 * Turns command-line words into an Options record and holds the help text. parseOptions walks the
 * words once from left to right; a flag either sets a field or takes the next word as its value,
 * and two helpers convert numbers. The first bad word ends the parse with a message in error,
 * while fields set before it keep their new values. Number ranges are checked here; scene names,
 * paths and level lists pass through as text.
 */
#include "app/Options.h"

#include <charconv>

namespace app {

namespace {
// Reads a base 10 integer with std::from_chars, which skips no blanks and takes no plus sign.
// Empty text, a value too large for T and, for an unsigned T, a minus sign all fail.
template <class T>
bool number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // Trailing characters are refused: "12x" parses as 12 but stops one short of the end.
  return ec == std::errc() && p == end;
}
// std::stod throws on text that is no number or out of range, and the catch turns both into false.
// Negative values and NaN fail the comparison with 0.
bool decimal(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    // For "0.5s" used is 3 of 4 characters, so the text is refused.
    return used == text.size() && out >= 0.0;
  } catch (...) {
    return false;
  }
}
}  // namespace

const char* usage() {
  return "usage: curbside [options]\n"
         "  --headless          no window and no sound device\n"
         "  --scene NAME        start at this scene of the build list\n"
         "  --scene-file PATH   open a scene file from outside the build list\n"
         "  --frames N          stop after N frames\n"
         "  --fixed-dt S        every frame lasts S seconds (headless default 0.02)\n"
         "  --data-dir DIR      where the preference store lives; one that cannot be written\n"
         "                      is played from, and the log says so at the start and at exit\n"
         "  --seed N            seed of the random source\n"
         "  --dump-prefs        print every preference at exit, sorted\n"
         "  --dump-scene        print the scene's objects at exit (path, active, position,\n"
         "                      animator states and parameters)\n"
         "  --dump-sounds       print the sounds played at exit (frame, clip, object, volume)\n"
         "  --log-frames        start every log line with the frame number and scene time\n"
         "  --ad-log            the ad package's own log, with a line per interstitial\n"
         "                      shown or skipped and why\n"
         "  --log-file PATH     also write the log to this file\n"
         "  --record-audio PATH mix the sound into a WAV file instead of the device, and\n"
         "                      list at exit how loud each sound reached the output\n"
         "  --screenshot PATH   write a PNG of the last frame\n"
         "  --size WxH          window or screenshot size (default 1280x720)\n"
         "  --fullscreen        full screen window\n"
         "  --quality N         graphics quality 0 (Fastest) to 5 (Fantastic)\n"
         "  --render-scale S    3D view at S (0.7 to 1) of the window; default: lowered while\n"
         "                      frames run late, never below 0.7\n"
         "  --max-fps N         frames a second at most (default: the display's rate, else 60; 0: no cap)\n"
         "  --autoplay          the autopilot drives the taxi (or parks, in a parking level)\n"
         "  --missions N        with --autoplay: exit after N deliveries\n"
         "  --series S          with --autoplay: park the car, bus or truck series\n"
         "  --levels L          with --series: all, N, A-B or A,B,C (default: from the stored level on)\n"
         "  --offline           report no network\n"
         "  --help              this text\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  // Each word is read as an option from index 0, so the caller must leave out the program name.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word as the value of a and steps i over it, so the loop does not read it as
    // an option. Even a word starting with dashes counts: "--scene --headless" asks for a scene
    // called --headless.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--scene-file") {
      if (!value(o.sceneFile)) return false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      // The comma operator sets the message, then yields false; the checks below do the same.
      // Refusing negatives keeps -1 for "no limit", while 0 is accepted.
      if (!number(v, o.frames) || o.frames < 0) return error = "--frames takes a whole number", false;
    } else if (a == "--fixed-dt") {
      if (!value(v)) return false;
      // 0 is refused because the field's default of 0 means the option was not given.
      if (!decimal(v, o.fixedDt) || o.fixedDt <= 0.0 || o.fixedDt > 1.0)
        return error = "--fixed-dt takes seconds between 0 and 1", false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!number(v, o.seed)) return error = "--seed takes a whole number", false;
    } else if (a == "--dump-prefs") {
      o.dumpPrefs = true;
    } else if (a == "--dump-scene") {
      o.dumpScene = true;
    } else if (a == "--dump-sounds") {
      o.dumpSounds = true;
    } else if (a == "--log-frames") {
      o.logFrames = true;
    } else if (a == "--ad-log") {
      o.adLog = true;
    } else if (a == "--log-file") {
      if (!value(o.logFile)) return false;
    } else if (a == "--record-audio") {
      if (!value(o.recordAudio)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      size_t x = v.find('x');
      // For "1280x720" x is 4, giving "1280" and "720". "1280x" leaves an empty height, which
      // number() refuses.
      if (x == std::string::npos || !number(v.substr(0, x), o.width) || !number(v.substr(x + 1), o.height) ||
          o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192)
        return error = "--size takes WIDTHxHEIGHT, for example 1280x720", false;
    } else if (a == "--quality") {
      if (!value(v)) return false;
      if (!number(v, o.quality) || o.quality < 0 || o.quality > 5)
        return error = "--quality takes a level from 0 to 5", false;
    } else if (a == "--render-scale") {
      if (!value(v)) return false;
      // The range is tested on a double because 0.7 narrowed to float is about 0.69999999 and
      // would fall below the limit. A refused value also leaves renderScale untouched.
      double scale = 0;
      if (!decimal(v, scale) || scale < 0.7 || scale > 1.0)
        return error = "--render-scale takes a fraction from 0.7 to 1", false;
      o.renderScale = static_cast<float>(scale);
    } else if (a == "--max-fps") {
      if (!value(v)) return false;
      if (!number(v, o.maxFps) || o.maxFps < 0 || o.maxFps > 1000)
        return error = "--max-fps takes a number from 0 (no cap) to 1000", false;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--missions") {
      if (!value(v)) return false;
      if (!number(v, o.missions) || o.missions < 1) return error = "--missions takes a number above 0", false;
    } else if (a == "--series") {
      if (!value(o.series)) return false;
      if (o.series != "car" && o.series != "bus" && o.series != "truck")
        return error = "--series takes car, bus or truck", false;
    } else if (a == "--levels") {
      // Kept as text, since the valid range depends on the level count of the series, known only
      // once the content is installed.
      if (!value(o.levels)) return false;
    } else if (a == "--offline") {
      o.offline = true;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // Tested after the loop, so the order of the two options does not matter.
  if (!o.scene.empty() && !o.sceneFile.empty()) return error = "--scene and --scene-file exclude each other", false;
  return true;
}

}  // namespace app
