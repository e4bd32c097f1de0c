// curbside: the game. The same binary runs windowed and headless.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/Options.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
  app::Options options;
  std::string error;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!app::parseOptions(args, options, error)) {
    std::cerr << "curbside: " << error << "\n\n" << app::usage();
    return 2;
  }
  if (options.help) {
    std::cout << app::usage();
    return 0;
  }
  return app::runGame(options);
}
