// The software GL driver keeps allocations for the life of the process
// (the shared offscreen context is never torn down); they are not ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa.so\nleak:libGLX_mesa."
         "so\n";
}
#endif
