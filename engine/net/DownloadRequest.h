#pragma once
// One web download (an HTTP or HTTPS GET). Created by engine::net::get();
// filled in on the main thread when it finishes (see Downloads.h).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

struct DownloadOptions {
  // Whole transfer, connect included.
  double timeoutSeconds = 30.0;
  double connectTimeoutSeconds = 10.0;
  // A body larger than this fails the download.
  size_t maxBytes = 16u << 20;
};

class DownloadRequest {
 public:
  DownloadRequest(std::string url, DownloadOptions options)
      : url_(std::move(url)), options_(options) {}

  const std::string& url() const { return url_; }
  const DownloadOptions& options() const { return options_; }

  // Set once, on the main thread, between frames.
  bool isDone() const { return done_; }
  // Finished with a 2xx/3xx answer and the whole body.
  bool ok() const { return done_ && error_.empty(); }
  // HTTP status of the answer; 0 when none came.
  int status() const { return status_; }
  // Empty on success; otherwise says what went wrong ("HTTP 404",
  // "Operation timed out after ...").
  const std::string& error() const { return error_; }
  // The body as received (also for HTTP errors, when the server sent one).
  const std::string& text() const { return body_; }
  std::span<const unsigned char> bytes() const {
    return {reinterpret_cast<const unsigned char*>(body_.data()), body_.size()};
  }

 private:
  friend class Downloads;
  std::string url_;
  DownloadOptions options_;
  bool done_ = false;
  int status_ = 0;
  std::string error_;
  std::string body_;
};

}  // namespace engine
