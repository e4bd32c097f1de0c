#include "engine/net/Downloads.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/net/Net.h"

namespace engine {

namespace {

// libcurl's global set-up is not safe to run while other threads use curl;
// it runs once, before the first worker starts, and is never undone.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isWebUrl(const std::string& url) {
  auto pos = url.find("://");
  if (pos == std::string::npos) return false;
  std::string scheme = url.substr(0, pos);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "http" || scheme == "https";
}

long toMillis(double seconds) {
  return seconds > 0.0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0L;
}

constexpr double kProbeInterval = 2.0;

}  // namespace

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
    if (job->body.size() + length > job->options.maxBytes) {
      job->tooBig = true;
      return 0;  // aborts the transfer
    }
    job->body.append(data, length);
    return length;
  }

  bool setUp() {
    easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMillis(options.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMillis(options.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Job::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Curbside");
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    return true;
  }

  void finish(CURLcode result) {
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (tooBig || result == CURLE_FILESIZE_EXCEEDED) {
      error = "response larger than " + std::to_string(options.maxBytes) + " bytes";
    } else if (result != CURLE_OK) {
      error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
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
  if (worker_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
  }
  // Whoever still holds a request sees it end.
  for (auto& job : incoming_) job->error = "cancelled";
  for (auto& job : incoming_) finished_.push_back(std::move(job));
  incoming_.clear();
  anyFinished_ = true;
  deliver();
}

void Downloads::startWorker() {
  initCurlOnce();
  multi_ = curl_multi_init();
  worker_ = std::thread(&Downloads::work, this);
}

std::shared_ptr<DownloadRequest> Downloads::get(std::string url, DownloadOptions options) {
  auto request = std::make_shared<DownloadRequest>(url, options);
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
  if (!worker_.joinable()) startWorker();
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(job));
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  return request;
}

void Downloads::fail(std::shared_ptr<DownloadRequest> request, std::string error) {
  auto job = std::make_unique<Job>();
  job->request = std::move(request);
  job->error = std::move(error);
  failedEarly_.push_back(std::move(job));
}

void Downloads::deliver() {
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
  auto* multi = static_cast<CURLM*>(multi_);
  std::vector<std::unique_ptr<Job>> active;
  std::vector<std::unique_ptr<Job>> arrived;
  auto hand = [this](std::unique_ptr<Job> job) {
    std::lock_guard lock(mutex_);
    finished_.push_back(std::move(job));
    anyFinished_.store(true, std::memory_order_release);
  };
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) break;
      arrived.swap(incoming_);
    }
    for (auto& job : arrived) {
      if (!job->setUp() || curl_multi_add_handle(multi, job->easy) != CURLM_OK) {
        job->error = "cannot start the download";
        if (job->easy) curl_easy_cleanup(job->easy);
        job->easy = nullptr;
        hand(std::move(job));
        continue;
      }
      active.push_back(std::move(job));
    }
    arrived.clear();

    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      CURLcode result = msg->data.result;
      auto it = std::find_if(active.begin(), active.end(),
                             [easy](const auto& j) { return j->easy == easy; });
      if (it == active.end()) continue;
      std::unique_ptr<Job> job = std::move(*it);
      active.erase(it);
      job->finish(result);
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      job->easy = nullptr;
      hand(std::move(job));
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  for (auto& job : active) {
    curl_multi_remove_handle(multi, job->easy);
    curl_easy_cleanup(job->easy);
    job->easy = nullptr;
    job->body.clear();
    job->error = "cancelled";
    hand(std::move(job));
  }
}

net::Reachability Downloads::reachability() {
  if (override_) return *override_;
  if (offline_) return net::Reachability::NotReachable;
  const double now = Runtime::exists() ? Runtime::current().clock().realSeconds() : 0.0;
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
