// curbside: the game. The same binary runs windowed and headless.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/Options.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
  // Blocks of 64 KiB and more get pages of their own, given back when freed.
  // Otherwise the heap's threshold climbs with the first big block freed
  // (up to 32 MiB), and the driver's texture, buffer and target storage,
  // freed and made again while a scene starts, stays resident as holes in
  // the heap: about 2.5 MB of the city's peak (5 with the render scale
  // changing). Frame times are the same.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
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
