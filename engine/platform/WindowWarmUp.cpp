/*
 * Brings up EGL on a surfaceless Mesa display from a worker thread, and undoes it in the
 * destructor. The worker fills display_ and egl_ without a lock, so nothing may read them until
 * the destructor has joined it. A null egl_ means that loading failed and the library is already
 * closed again.
 */
#include "engine/platform/WindowWarmUp.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <cstring>
#include <type_traits>

namespace engine {

// The EGL entry points, straight from the loader library: the GL function
// resolver the game draws with is not asked anything from this thread.
struct WindowWarmUp::Egl {
  void* lib = nullptr;
  PFNEGLQUERYSTRINGPROC queryString = nullptr;
  PFNEGLGETPLATFORMDISPLAYPROC getPlatformDisplay = nullptr;
  PFNEGLINITIALIZEPROC initialize = nullptr;
  PFNEGLTERMINATEPROC terminate = nullptr;
  PFNEGLRELEASETHREADPROC releaseThread = nullptr;

  bool load() {
    lib = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    auto sym = [&](auto& f, const char* name) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name)); };
    sym(queryString, "eglQueryString");
    sym(getPlatformDisplay, "eglGetPlatformDisplay");
    sym(initialize, "eglInitialize");
    sym(terminate, "eglTerminate");
    sym(releaseThread, "eglReleaseThread");
    if (!queryString || !getPlatformDisplay || !initialize || !terminate || !releaseThread) return false;
    const char* ext = queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // The platform may be asked for only if the client extensions list it; a null string means
    // they cannot be queried.
    return ext && std::strstr(ext, "EGL_MESA_platform_surfaceless");
  }
};

WindowWarmUp::WindowWarmUp()
    : worker_([this] {
        auto egl = std::make_unique<Egl>();
        if (!egl->load()) {
          if (egl->lib) dlclose(egl->lib);
          return;
        }
        EGLDisplay d = egl->getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && egl->initialize(d, nullptr, nullptr)) display_ = d;
        // EGL keeps state per thread, so the worker gives its own up before it ends.
        egl->releaseThread();
        egl_ = std::move(egl);
      }) {}

WindowWarmUp::~WindowWarmUp() {
  worker_.join();
  if (!egl_) return;
  // display_ is null when EGL loaded but gave no display.
  if (display_) egl_->terminate(static_cast<EGLDisplay>(display_));
  dlclose(egl_->lib);
}

}  // namespace engine
