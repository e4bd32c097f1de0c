#pragma once
// Web downloads off the main thread. One worker thread drives every transfer
// on a curl multi handle; finished transfers are handed back to their
// requests in beginFrame, on the main thread, so game code reads a request
// without locks and a sequence waiting on it resumes in the same frame.
//
// Game code uses the functions in engine/net/Net.h rather than this class.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/DownloadRequest.h"
#include "engine/core/SystemOrder.h"

namespace engine {

namespace net {
enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };
struct Curl;
}

class Downloads final : public System {
 public:
  Downloads();
  ~Downloads() override;
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  int order() const override { return system_order::kDownloads; }
  void beginFrame() override { deliver(); }

  // Starts a GET. Only http and https URLs are fetched; anything else, or
  // any URL while offline, fails with the next delivery.
  std::shared_ptr<DownloadRequest> get(std::string url, DownloadOptions options = {});
  // Requests not yet handed back.
  size_t pendingCount() const { return pending_; }
  // Hands finished transfers back to their requests (called each frame).
  void deliver();

  // What the device reports; the override (tests) wins, then offline, then
  // the network interfaces of this machine.
  net::Reachability reachability();
  void setReachabilityOverride(std::optional<net::Reachability> value) { override_ = value; }
  // Offline: reports no reachability and fails every new download at once.
  void setOffline(bool offline) { offline_ = offline; }
  bool offline() const { return offline_; }

 private:
  struct Job;
  void startWorker();
  void work();
  void fail(std::shared_ptr<DownloadRequest> request, std::string error);

  // Shared with the worker, under mutex_.
  std::mutex mutex_;
  std::vector<std::unique_ptr<Job>> incoming_;
  std::vector<std::unique_ptr<Job>> finished_;
  bool stop_ = false;
  bool unavailable_ = false;  // the worker could not open libcurl
  void* multi_ = nullptr;     // CURLM*, the worker's once it has opened libcurl
  const net::Curl* api_ = nullptr;
  std::atomic<bool> anyFinished_{false};

  // Main thread only.
  std::vector<std::unique_ptr<Job>> failedEarly_;
  std::vector<std::unique_ptr<Job>> delivering_;
  size_t pending_ = 0;
  bool workerWanted_ = false;
  std::thread worker_;
  std::optional<net::Reachability> override_;
  bool offline_ = false;
  double lastProbe_ = -1.0;
  net::Reachability probed_ = net::Reachability::NotReachable;
};

}  // namespace engine
