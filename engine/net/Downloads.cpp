/*
 * Moves each download as a Job from the main thread to a worker and back. get() queues it in
 * incoming_, work() runs it through libcurl and puts it in finished_, and deliver() moves the
 * outcome into the request the caller holds. mutex_ guards both queues and the multi handle, while
 * anyFinished_ lets a frame without results skip the lock. Requests refused up front reach
 * deliver() through failedEarly_, so callers see one kind of completion. reachability() stands
 * apart and scans the machine's network interfaces.
 */
#include "engine/net/Downloads.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/net/Curl.h"
#include "engine/net/Net.h"

namespace engine {

namespace {

bool isWebUrl(const std::string& url) {
  auto pos = url.find("://");
  if (pos == std::string::npos) return false;
  std::string scheme = url.substr(0, pos);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "http" || scheme == "https";
}

// Rounds to the nearest millisecond, so 0.0126 s gives 13. Zero and negative times give 0, which
// libcurl takes as no limit for the whole transfer and as its built-in default for connecting.
long toMillis(double seconds) {
  return seconds > 0.0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0L;
}

constexpr double kProbeInterval = 2.0;
constexpr const char* kUnavailable = "downloads are unavailable (libcurl cannot be opened)";

}  // namespace

// Owned by one place at a time through a unique_ptr. Its heap address stays put while the pointer
// moves between vectors, which libcurl needs because it keeps pointers to the job and to
// errorBuffer.
struct Downloads::Job {
  std::shared_ptr<DownloadRequest> request;  // dereferenced on the main thread only
  std::string url;
  DownloadOptions options;
  CURL* easy = nullptr;
  std::string body;
  bool tooBig = false;
  long status = 0;
  std::string error;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  static size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t length = size * count;
    // With a limit of 10 and 8 bytes held, a chunk of 2 fits and one of 3 is refused. tooBig tells
    // finish() why, since libcurl itself reports just a write error.
    if (job->body.size() + length > job->options.maxBytes) {
      job->tooBig = true;
      return 0;  // aborts the transfer
    }
    job->body.append(data, length);
    return length;
  }

  bool setUp(const net::Curl& c) {
    easy = c.easyInit();
    if (!easy) return false;
    c.easySetopt(easy, CURLOPT_URL, url.c_str());
    c.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    c.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    c.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    c.easySetopt(easy, CURLOPT_MAXREDIRS, 5L);
    c.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMillis(options.connectTimeoutSeconds));
    c.easySetopt(easy, CURLOPT_TIMEOUT_MS, toMillis(options.timeoutSeconds));
    // Ends the transfer early when the server announces its size; onData() enforces the limit when
    // it does not.
    c.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    c.easySetopt(easy, CURLOPT_WRITEFUNCTION, &Job::onData);
    c.easySetopt(easy, CURLOPT_WRITEDATA, this);
    c.easySetopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    c.easySetopt(easy, CURLOPT_USERAGENT, "Curbside");
    c.easySetopt(easy, CURLOPT_PRIVATE, this);
    return true;
  }

  void finish(const net::Curl& c, CURLcode result) {
    c.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Tested first because an abort from onData() also arrives as a result other than CURLE_OK.
    if (tooBig || result == CURLE_FILESIZE_EXCEEDED) {
      error = "response larger than " + std::to_string(options.maxBytes) + " bytes";
    } else if (result != CURLE_OK) {
      error = errorBuffer[0] ? errorBuffer : c.easyStrerror(result);
    } else if (status >= 400) {
      error = "HTTP " + std::to_string(status);
      return;  // keep the server's error page
    } else {
      return;
    }
    // A body cut short is never handed out as if it were the file.
    body.clear();
  }
};

Downloads::Downloads() = default;

Downloads::~Downloads() {
  // deliver() runs once more after the join, when worker_ is no longer joinable, and would start a
  // second thread if this were still set.
  workerWanted_ = false;  // what is still queued is cancelled below
  if (worker_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      if (multi_) api_->multiWakeup(static_cast<CURLM*>(multi_));
    }
    // Joined without holding the lock, since work() takes mutex_ on its way out and would
    // deadlock.
    worker_.join();
  }
  // Whoever still holds a request sees it end.
  for (auto& job : incoming_) job->error = "cancelled";
  for (auto& job : incoming_) finished_.push_back(std::move(job));
  incoming_.clear();
  anyFinished_ = true;
  deliver();
}

void Downloads::startWorker() {
  worker_ = std::thread(&Downloads::work, this);
}

std::shared_ptr<DownloadRequest> Downloads::get(std::string url, DownloadOptions options) {
  auto request = std::make_shared<DownloadRequest>(url, options);
  // Counted before the checks because refused requests also pass through deliver(), which takes
  // one off for each job.
  ++pending_;
  if (offline_) {
    fail(request, "network is offline");
    return request;
  }
  if (!isWebUrl(url)) {
    fail(request, "only http and https addresses can be downloaded");
    return request;
  }
  auto job = std::make_unique<Job>();
  job->request = request;
  job->url = std::move(url);
  job->options = options;
  // The worker (and libcurl with it) starts at the next delivery: loading
  // the library beside the frame that asked would hold up that frame's own
  // library look-ups, and the first requests come in the first frame.
  workerWanted_ = true;
  std::lock_guard lock(mutex_);
  if (unavailable_) {
    job->error = kUnavailable;
    finished_.push_back(std::move(job));
    anyFinished_.store(true, std::memory_order_release);
    return request;
  }
  incoming_.push_back(std::move(job));
  // Before the worker has its multi handle it reads the queue unasked.
  if (multi_) api_->multiWakeup(static_cast<CURLM*>(multi_));
  return request;
}

void Downloads::fail(std::shared_ptr<DownloadRequest> request, std::string error) {
  auto job = std::make_unique<Job>();
  job->request = std::move(request);
  job->error = std::move(error);
  failedEarly_.push_back(std::move(job));
}

void Downloads::deliver() {
  // A worker that returned because libcurl was unavailable stays joinable until the destructor
  // joins it, so it is not started again.
  if (workerWanted_ && !worker_.joinable()) startWorker();
  // The flag is cleared before the swap. A job added in between is taken by this swap and leaves
  // the flag set, which costs the next frame an empty swap but loses nothing.
  if (anyFinished_.exchange(false, std::memory_order_acquire)) {
    std::lock_guard lock(mutex_);
    delivering_.swap(finished_);
  }
  if (!failedEarly_.empty()) {
    for (auto& job : failedEarly_) delivering_.push_back(std::move(job));
    failedEarly_.clear();
  }
  for (auto& job : delivering_) {
    DownloadRequest& r = *job->request;
    r.status_ = static_cast<int>(job->status);
    r.error_ = std::move(job->error);
    r.body_ = std::move(job->body);
    r.done_ = true;
    if (pending_ > 0) --pending_;
  }
  delivering_.clear();
}

void Downloads::work() {
  auto hand = [this](std::unique_ptr<Job> job) {
    std::lock_guard lock(mutex_);
    finished_.push_back(std::move(job));
    anyFinished_.store(true, std::memory_order_release);
  };
  const net::Curl* api = net::curl();
  CURLM* multi = api ? api->multiInit() : nullptr;
  {
    std::lock_guard lock(mutex_);
    // Jobs queued so far fail here and later ones in get(). Both happen under mutex_, so no job is
    // left in between.
    if (!multi) {
      Log::warning("Downloads: " + std::string(kUnavailable));
      unavailable_ = true;
      for (auto& job : incoming_) job->error = kUnavailable;
      for (auto& job : incoming_) finished_.push_back(std::move(job));
      incoming_.clear();
      anyFinished_.store(true, std::memory_order_release);
      return;
    }
    api_ = api;
    multi_ = multi;
  }
  const net::Curl& c = *api;
  std::vector<std::unique_ptr<Job>> active;
  std::vector<std::unique_ptr<Job>> arrived;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      arrived.swap(incoming_);
    }
    for (auto& job : arrived) {
      if (!job->setUp(c) || c.multiAddHandle(multi, job->easy) != CURLM_OK) {
        job->error = "cannot start the download";
        if (job->easy) c.easyCleanup(job->easy);
        job->easy = nullptr;
        hand(std::move(job));
        continue;
      }
      active.push_back(std::move(job));
    }
    arrived.clear();

    int running = 0;
    c.multiPerform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = c.multiInfoRead(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // Copied out now because msg is no longer valid once the handle is removed from multi.
      CURL* easy = msg->easy_handle;
      CURLcode result = msg->data.result;
      auto it = std::find_if(active.begin(), active.end(),
                             [easy](const auto& j) { return j->easy == easy; });
      if (it == active.end()) continue;
      std::unique_ptr<Job> job = std::move(*it);
      active.erase(it);
      job->finish(c, result);
      c.multiRemoveHandle(multi, easy);
      c.easyCleanup(easy);
      job->easy = nullptr;
      hand(std::move(job));
    }
    c.multiPoll(multi, nullptr, 0, 1000, nullptr);
  }
  // Reached on stop_. Transfers under way lose their partial body, and the destructor's last
  // deliver() hands them back as cancelled.
  for (auto& job : active) {
    c.multiRemoveHandle(multi, job->easy);
    c.easyCleanup(job->easy);
    job->easy = nullptr;
    job->body.clear();
    job->error = "cancelled";
    hand(std::move(job));
  }
  {
    std::lock_guard lock(mutex_);
    // Cleared under the lock before the handle is freed, so get() cannot wake a handle that is
    // gone.
    multi_ = nullptr;
  }
  c.multiCleanup(multi);
}

net::Reachability Downloads::reachability() {
  if (override_) return *override_;
  if (offline_) return net::Reachability::NotReachable;
  const double now = Runtime::exists() ? Runtime::current().clock().realSeconds() : 0.0;
  // lastProbe_ starts at -1, so the first call scans. After a scan at 10.0 s, a call at 11.5 s
  // gets the stored answer and one at 12.0 s scans again.
  if (lastProbe_ >= 0.0 && now - lastProbe_ < kProbeInterval) return probed_;
  lastProbe_ = now;
  // A desktop has no carrier network: any interface that is up, not the
  // loopback, and has an address counts as a local-area connection.
  probed_ = net::Reachability::NotReachable;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
          !(a->ifa_flags & IFF_RUNNING))
        continue;
      if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) {
        probed_ = net::Reachability::ViaLocalArea;
        break;
      }
    }
    freeifaddrs(list);
  }
  return probed_;
}

namespace net {

const char* toString(Reachability r) {
  switch (r) {
    case Reachability::NotReachable:
      return "NotReachable";
    case Reachability::ViaCarrier:
      return "ViaCarrier";
    case Reachability::ViaLocalArea:
      return "ViaLocalArea";
  }
  return "?";
}

}  // namespace net

}  // namespace engine
