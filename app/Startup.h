#pragma once
// Builds the runtime and its subsystems from the options and runs the game.
#include "app/Options.h"

namespace app {

// Returns the process exit code.
int runGame(Options options);

}  // namespace app
