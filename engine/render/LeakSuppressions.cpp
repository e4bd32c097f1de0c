// The software GL driver keeps allocations for the life of the process (the
// shared offscreen context is never torn down), and SDL's video start-up
// leaves a D-Bus connection; neither is ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libEGL_mesa.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libdbus-1.so\n";
}
#endif
