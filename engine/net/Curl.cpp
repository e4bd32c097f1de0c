#include "engine/net/Curl.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace engine::net {

namespace {
// Every entry point or none.
bool open(Curl& c) {
  void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  bool all = true;
  auto sym = [&](auto& f, const char* name) {
    f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib, name));
    all = all && f;
  };
  CURLcode (*globalInit)(long) = nullptr;
  sym(globalInit, "curl_global_init");
  sym(c.easyInit, "curl_easy_init");
  sym(c.easySetopt, "curl_easy_setopt");
  sym(c.easyGetinfo, "curl_easy_getinfo");
  sym(c.easyStrerror, "curl_easy_strerror");
  sym(c.easyCleanup, "curl_easy_cleanup");
  sym(c.multiInit, "curl_multi_init");
  sym(c.multiAddHandle, "curl_multi_add_handle");
  sym(c.multiRemoveHandle, "curl_multi_remove_handle");
  sym(c.multiPerform, "curl_multi_perform");
  sym(c.multiPoll, "curl_multi_poll");
  sym(c.multiInfoRead, "curl_multi_info_read");
  sym(c.multiWakeup, "curl_multi_wakeup");
  sym(c.multiCleanup, "curl_multi_cleanup");
  // The global set-up is not safe beside other threads using curl: it runs
  // here, once, before any transfer; it is never undone.
  return all && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}
}  // namespace

const Curl* curl() {
  static Curl c{};
  static bool opened = false;
  static std::once_flag once;
  std::call_once(once, [] { opened = open(c); });
  return opened ? &c : nullptr;
}

}  // namespace engine::net
