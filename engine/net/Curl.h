#pragma once
// libcurl, opened the first time a download starts and never closed. It
// pulls in two dozen libraries (TLS, Kerberos, LDAP, SSH, ...), so linking
// it would load them at every start of the game; opened here, they load on
// the download worker when the first transfer begins.
#include <curl/curl.h>

namespace engine::net {

struct Curl {
  CURL* (*easyInit)();
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  const char* (*easyStrerror)(CURLcode);
  void (*easyCleanup)(CURL*);
  CURLM* (*multiInit)();
  CURLMcode (*multiAddHandle)(CURLM*, CURL*);
  CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
  CURLMcode (*multiPerform)(CURLM*, int*);
  CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned, int, int*);
  CURLMsg* (*multiInfoRead)(CURLM*, int*);
  CURLMcode (*multiWakeup)(CURLM*);
  CURLMcode (*multiCleanup)(CURLM*);
};

// The library with its global set-up done (once, by the first caller, before
// any transfer); null when it cannot be opened. Thread-safe.
const Curl* curl();

}  // namespace engine::net
