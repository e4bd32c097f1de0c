#pragma once
// Web downloads and network reachability for game code.
//
//   auto req = engine::net::get(url, {.timeoutSeconds = 10, .maxBytes = 8 << 20});
//   ... later frames: if (req->isDone()) use req->ok(), req->text(), req->error()
//
// In a sequence:
//   auto req = co_await engine::net::download(url);   // starts it and waits
//   co_await engine::net::wait(req);                  // waits for one already started
//   if (!req->ok()) engine::Log::info("Error .. " + req->error());
//
// Results arrive on the main thread at the start of a frame. A request whose
// sequence is stopped still finishes in the background and is dropped.
// HTTP statuses of 400 and above are failures ("HTTP 404"); redirects are
// followed (http and https only).
#include <coroutine>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Sequence.h"
#include "engine/net/DownloadRequest.h"
#include "engine/net/Downloads.h"

namespace engine::net {

inline Downloads& downloads() {
  return Runtime::current().service<Downloads>();
}

inline std::shared_ptr<DownloadRequest> get(std::string url, DownloadOptions options = {}) {
  return downloads().get(std::move(url), options);
}

// co_await gives back the finished request.
struct DownloadAwaiter {
  std::shared_ptr<DownloadRequest> request;
  bool await_ready() const noexcept { return !request || request->isDone(); }
  void await_suspend(std::coroutine_handle<> h) {
    engine::detail::parkCurrentSequence(
        h, Wait{Wait::Kind::Until, 0.0, [r = request] { return r->isDone(); }});
  }
  std::shared_ptr<DownloadRequest> await_resume() { return std::move(request); }
};

inline DownloadAwaiter wait(std::shared_ptr<DownloadRequest> request) {
  return {std::move(request)};
}
inline DownloadAwaiter download(std::string url, DownloadOptions options = {}) {
  return {get(std::move(url), options)};
}

inline Reachability reachability() {
  return downloads().reachability();
}
// Tests: force an answer; std::nullopt goes back to asking the machine.
inline void setReachabilityOverride(std::optional<Reachability> value) {
  downloads().setReachabilityOverride(value);
}
// The app's --offline.
inline void setOffline(bool offline) {
  downloads().setOffline(offline);
}

const char* toString(Reachability r);

}  // namespace engine::net
