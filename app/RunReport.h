#pragma once
// What a run without a window says it does: a line at the start, a status
// line every few seconds of game time (scene, mission, money, countdown)
// and a summary at exit. Also turns Ctrl+C (and a polite kill) into an
// ordinary quit, so the run saves and exits as a closed window does.
#include <cstdint>
#include <string>

#include "engine/core/Runtime.h"

namespace app {

// Ctrl+C and SIGTERM request a quit with exit code 0 at the next frame.
void quitOnInterrupt(engine::Runtime& runtime);

// Prints a status line every `everySeconds` of game time.
void reportStatus(engine::Runtime& runtime, double everySeconds);
// One line describing the state now (the status line without its prefix).
std::string statusLine(engine::Runtime& runtime);
// With --record-audio: writes the mix and lists each sound's loudest level
// in the output; false when the file cannot be written.
bool reportRecording(engine::Runtime& runtime, const std::string& wavPath);
// The closing summary; `wallSeconds` is how long the run took on the clock.
void printSummary(engine::Runtime& runtime, int exitCode, double wallSeconds);

}  // namespace app
