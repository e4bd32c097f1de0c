#pragma once
// A web server on the loopback interface for download tests: fixed bodies
// per path (500 for an unknown path, or for the first `failFirst` requests),
// with a count of the requests each path received.
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace test {

class LocalHttpServer {
 public:
  LocalHttpServer() {
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[req.path];
      auto it = bodies_.find(req.path);
      if (it == bodies_.end() || failing_[req.path] > 0) {
        if (it != bodies_.end()) --failing_[req.path];
        res.status = 500;
        res.set_content("no", "text/plain");
        return;
      }
      res.set_content(it->second, "application/json");
    });
    // One request per connection: stopping never waits on an idle keep-alive.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalHttpServer() {
    server_.stop();
    thread_.join();
  }
  void set(const std::string& path, std::string body, int failFirst = 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_[path] = std::move(body);
    failing_[path] = failFirst;
  }
  int hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_[path];
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, int> failing_;
  std::map<std::string, int> hits_;
};

}  // namespace test
