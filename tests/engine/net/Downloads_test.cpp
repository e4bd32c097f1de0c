/*
 * Runs the engine's download API against a real HTTP server on 127.0.0.1. A request is started
 * with engine::net::get, or inside a sequence with engine::net::download. Its result appears only
 * while Runtime::frame() runs, so the tests pump frames until isDone() or a real-time limit. The
 * server answers on its own threads and therefore has to outlive the runtime that talks to it.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/Net.h"

namespace {

using namespace std::chrono_literals;

// A loopback server with one route per kind of answer.
class LoopbackServer {
 public:
  // Routes are registered before the port is bound and the thread starts, so no request can meet a
  // half-filled server.
  LoopbackServer() {
    server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    // Sends byte value i at position i, zero included, so text handling that stops at a NUL or
    // alters high bytes would show.
    server_.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      std::string all;
      for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
      res.set_content(all, "application/octet-stream");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such file", "text/plain");
    });
    server_.Get("/boom", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("server error", "text/plain");
    });
    // Holds the answer back for up to 300 x 10 ms = 3 s. The flag is looked at between naps, so
    // shutting down costs about 10 ms instead of the rest of the 3 s.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(10ms);
      res.set_content("late", "text/plain");
    });
    // Announces 1000 bytes, sends 100 and hangs up.
    server_.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "text/plain",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 // Returning false aborts the body after the first write, leaving
                                 // the client 1000 - 100 = 900 bytes short.
                                 if (offset == 0) sink.write(std::string(100, 'x').data(), 100);
                                 return false;
                               });
    });
    // 2 MB with a length the client knows up front.
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2u << 20, 'b'), "application/octet-stream");
    });
    // 2 MB streamed without a length: only the running count can stop it.
    server_.Get("/bigstream", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](size_t offset, httplib::DataSink& sink) {
                                         // The offset counts what has been sent so far: 32 chunks
                                         // of 64 KiB make 2 MiB, then done() closes the chunked
                                         // body properly.
                                         if (offset >= (2u << 20)) {
                                           sink.done();
                                           return true;
                                         }
                                         std::string chunk(64u << 10, 'c');
                                         return sink.write(chunk.data(), chunk.size());
                                       });
    });
    server_.Get("/redirect",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    server_.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The port is already stored at this point, so url() needs no lock. The wait that follows
    // keeps the tests, and the destructor's stop(), from running ahead of the server.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    // The flag goes first so that a sleeping /slow handler returns. The join comes last because
    // the thread uses server_, and destroying a joinable std::thread would terminate the program.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  // Atomic because the test's thread writes it while handler threads read it.
  std::atomic<bool> stopping_{false};
  int port_ = 0;
  std::thread thread_;
};

// A frame counts as 0.02 s of engine time however short it really is. Downloads take real time,
// which is why the loops here watch steady_clock and do not count frames.
engine::RuntimeOptions headless() {
  engine::RuntimeOptions o;
  o.headless = true;
  o.fixedFrameTime = 0.02;
  o.dataDir = ":memory:";
  return o;
}

// Runs frames until the request is done or `limit` of real time has passed.
bool frameUntilDone(engine::Runtime& rt, const engine::DownloadRequest& req,
                    std::chrono::milliseconds limit = 5000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!req.isDone() && std::chrono::steady_clock::now() < end) {
    rt.frame();
    // Gives the network threads time to work instead of spinning through frames.
    std::this_thread::sleep_for(1ms);
  }
  // Asks again, so a request that finished in the very last frame still counts as done.
  return req.isDone();
}

// Members are destroyed in reverse order: the runtime goes first, while the server can still
// answer what is in flight.
struct DownloadsTest : ::testing::Test {
  LoopbackServer server;
  engine::Runtime rt{headless()};
};

TEST_F(DownloadsTest, AnswersOfTheServer) {
  // A status of 0 means no response arrived in time. HTTP errors keep the body they came with,
  // while broken-off transfers are expected to show no text at all.
  struct Case {
    const char* path;
    engine::DownloadOptions options;
    bool ok;
    int status;
    std::string error;  // substring; empty when ok
    std::string text;
  };
  const engine::DownloadOptions defaults;
  // 0.3 s is a tenth of the time /slow takes to answer.
  const engine::DownloadOptions quick{.timeoutSeconds = 0.3};
  // 1u << 20 is the 1048576 of the expected message, half the size of the two big bodies.
  const engine::DownloadOptions capped{.maxBytes = 1u << 20};
  const Case cases[] = {
      {"/ok", defaults, true, 200, "", "hello"},
      {"/redirect", defaults, true, 200, "", "hello"},
      {"/missing", defaults, false, 404, "HTTP 404", "no such file"},
      {"/boom", defaults, false, 500, "HTTP 500", "server error"},
      {"/slow", quick, false, 0, "timed out", ""},
      {"/truncated", defaults, false, 200, "900 bytes remaining", ""},
      {"/big", capped, false, 200, "larger than 1048576 bytes", ""},
      {"/bigstream", capped, false, 200, "larger than 1048576 bytes", ""},
      {"/redirect-to-file", defaults, false, 302, "not supported", ""},
  };
  // All at once: the worker runs them side by side.
  std::vector<std::shared_ptr<engine::DownloadRequest>> requests;
  for (const Case& c : cases) requests.push_back(engine::net::get(server.url(c.path), c.options));
  EXPECT_FALSE(requests[0]->isDone());  // never filled in outside a frame
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto& req = *requests[i];
    SCOPED_TRACE(c.path);
    // Frames run for one request also advance the others, so later ones may already be done and
    // need no frame here.
    ASSERT_TRUE(frameUntilDone(rt, req));
    EXPECT_EQ(req.ok(), c.ok) << req.error();
    EXPECT_EQ(req.status(), c.status);
    if (c.ok) {
      EXPECT_EQ(req.error(), "");
    } else {
      EXPECT_NE(req.error(), "");
      EXPECT_NE(req.error().find(c.error), std::string::npos) << req.error();
    }
    EXPECT_EQ(req.text(), c.text);
  }
  // Finished requests, failed ones included, must also have left the pending list.
  EXPECT_EQ(engine::net::downloads().pendingCount(), 0u);
}

TEST_F(DownloadsTest, BytesComeThroughUnchanged) {
  auto req = engine::net::get(server.url("/binary"));
  ASSERT_TRUE(frameUntilDone(rt, *req));
  ASSERT_TRUE(req->ok()) << req->error();
  auto bytes = req->bytes();
  ASSERT_EQ(bytes.size(), 256u);
  // Holds only if the elements are unsigned: from 128 on, a signed char would compare as negative.
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], i);
}

TEST_F(DownloadsTest, OnlyWebAddressesAreFetched) {
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/",
                          "127.0.0.1/ok", "", "FILE:///etc/hostname"}) {
    SCOPED_TRACE(url);
    auto req = engine::net::get(url);
    // One frame is enough, since a refused address never has to wait for the network.
    rt.frame();
    ASSERT_TRUE(req->isDone());
    EXPECT_FALSE(req->ok());
    EXPECT_NE(req->error().find("http"), std::string::npos) << req->error();
    EXPECT_EQ(req->text(), "");
  }
  // The scheme check is not fooled by letter case.
  auto upper = engine::net::get(server.url("/ok").replace(0, 4, "HTTP"));
  ASSERT_TRUE(frameUntilDone(rt, *upper));
  EXPECT_TRUE(upper->ok()) << upper->error();
}

// Records its progress in log, whose size tells the test how far the sequence has come.
class Fetcher : public engine::Behaviour {
 public:
  std::vector<std::string> log;
  // The addresses are taken by value so that they live in the coroutine's own frame. References to
  // the caller's temporaries would dangle after the first suspension.
  engine::Sequence fetch(std::string good, std::string bad) {
    auto first = co_await engine::net::download(good);
    log.push_back(first->ok() ? "ok " + first->text() : "failed");
    auto second = engine::net::get(bad);
    co_await engine::net::wait(second);
    log.push_back(second->ok() ? "ok" : "Error .. " + second->error());
    co_await engine::net::wait(second);  // already done: goes straight on
    log.push_back("done");
  }
};

TEST_F(DownloadsTest, SequencesAwaitDownloads) {
  auto& fetcher = rt.scene().createObject("promo").addComponent<Fetcher>();
  fetcher.startSequence(fetcher.fetch(server.url("/ok"), server.url("/missing")));
  auto end = std::chrono::steady_clock::now() + 5s;
  // The requests are local to the sequence, so the third log entry is the only sign of its end.
  while (fetcher.log.size() < 3 && std::chrono::steady_clock::now() < end) {
    rt.frame();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(fetcher.log, (std::vector<std::string>{"ok hello", "Error .. HTTP 404", "done"}));
}

TEST_F(DownloadsTest, StoppedSequenceLeavesNoDanglingWait) {
  auto& fetcher = rt.scene().createObject("promo").addComponent<Fetcher>();
  auto handle = fetcher.startSequence(fetcher.fetch(server.url("/slow"), server.url("/ok")));
  rt.frame();
  // /slow needs 3 s, so after one frame the sequence must still be held at its first co_await.
  ASSERT_TRUE(rt.scheduler().isRunning(handle)) << "waiting for the slow download";
  fetcher.stopSequence(handle);
  EXPECT_FALSE(rt.scheduler().isRunning(handle));
  rt.scene().destroy(fetcher.object());
  // These frames give the scheduler and the downloads a chance to resume the removed waiter, if
  // either still held it.
  for (int i = 0; i < 5; ++i) rt.frame();
  // No wait is left behind, and ASan reports any use of the destroyed sequence.
  EXPECT_EQ(rt.scheduler().runningCount(), 0u);
}

TEST_F(DownloadsTest, OfflineAndReachability) {
  using engine::net::Reachability;
  engine::net::setReachabilityOverride(Reachability::ViaCarrier);
  EXPECT_EQ(engine::net::reachability(), Reachability::ViaCarrier);
  // An override only changes the answer, not what downloads do.
  engine::net::setReachabilityOverride(Reachability::NotReachable);
  auto stillWorks = engine::net::get(server.url("/ok"));
  ASSERT_TRUE(frameUntilDone(rt, *stillWorks));
  EXPECT_TRUE(stillWorks->ok());

  // The override is lifted first; otherwise it would itself give the NotReachable expected next,
  // and the offline switch would go untested.
  engine::net::setReachabilityOverride(std::nullopt);
  engine::net::setOffline(true);
  EXPECT_EQ(engine::net::reachability(), Reachability::NotReachable);
  auto refused = engine::net::get(server.url("/ok"));
  rt.frame();
  ASSERT_TRUE(refused->isDone());
  EXPECT_EQ(refused->error(), "network is offline");

  // Switched back on before the test ends, as the setting is made through a free function and not
  // on this test's runtime.
  engine::net::setOffline(false);
  auto again = engine::net::get(server.url("/ok"));
  ASSERT_TRUE(frameUntilDone(rt, *again));
  EXPECT_TRUE(again->ok());
}

// Does without the fixture because the runtime has to end before the request is examined, while
// the server outlives both.
TEST(Downloads, RequestsOutlivingTheRuntimeEndCancelled) {
  LoopbackServer server;
  std::shared_ptr<engine::DownloadRequest> req;
  {
    engine::Runtime rt{headless()};
    req = engine::net::get(server.url("/slow"));
    rt.frame();
  }
  // No frame runs after the block, so destroying the runtime must itself complete the request. The
  // shared_ptr keeps the result readable.
  ASSERT_TRUE(req->isDone());
  EXPECT_EQ(req->error(), "cancelled");
}

}  // namespace
