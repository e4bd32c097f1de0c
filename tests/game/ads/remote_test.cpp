// Remote configuration and remote key=value files against a loopback server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Registry.h"
#include "game/ads/core/KeyValueText.h"
#include "tests/game/ads/AdsTestSupport.h"
#include "tests/support/LocalHttpServer.h"

namespace zor::ad {

// A record filled from key=value files.
struct RemoteTuning {
  std::string a;
  std::string b;
  // These starting values are what a record keeps when the text lacks a name or the value does not
  // parse, so they show whether a field was touched: speed is still 1.5 after "speed=fast".
  int32_t lives = 3;
  float speed = 1.5f;
  bool night = false;
  // The optional fields start empty, so the tests can tell a value that was read from one that was
  // not, which plain int, float and bool fields cannot show.
  std::optional<int32_t> bonus;
  std::optional<float> factor;
  std::optional<bool> music;
  engine::Vec3 where;  // a type the files cannot carry
};

// The registered name becomes part of the preferences key ("RemoteFileSync_" plus this name), and
// tests below spell that key out. The field strings are the names matched against the left side of
// each line, so changing either one breaks the lookup.
ENGINE_REGISTER_RECORD(RemoteTuning, "zor.ad.RemoteTuning") {
  type.field("a", &RemoteTuning::a)
      .field("b", &RemoteTuning::b)
      .field("lives", &RemoteTuning::lives)
      .field("speed", &RemoteTuning::speed)
      .field("night", &RemoteTuning::night)
      .field("bonus", &RemoteTuning::bonus)
      .field("factor", &RemoteTuning::factor)
      .field("music", &RemoteTuning::music)
      .field("where", &RemoteTuning::where);
}

namespace {

using test::AdsRun;
using test::makeSettings;
using Access = AdsMasterTestAccess;
using namespace std::chrono_literals;

// Builds a configuration that differs from the local one in known places: the version decides
// whether it is accepted, and the interstitial id shows which document is in force. The settings
// must hold at least one interstitial, because entry 0 is overwritten.
std::string document(int version, const std::string& interstitialId) {
  AdConfig c = makeSettings()->localConfig;
  c.Version = version;
  c.admobInterstitials[0].androidAdId = interstitialId;
  c.BetweenInterstitialLimited = 42;
  return WriteAdConfigJson(c);
}

using Server = ::test::LocalHttpServer;

// Runs frames (20 ms of game time each) until `done` or five seconds of wall time.
bool pumpUntil(AdsRun& run, const std::function<bool()>& done) {
  // The limit is in wall time because the loopback server answers in real time, while frames
  // advance game time. The condition is tested after a frame, so at least one frame runs even if
  // it already holds.
  auto end = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < end) {
    run.frames(1);
    if (done()) return true;
    // A short real pause lets the download proceed; without it the loop would spin through game
    // time far faster than the server can answer.
    std::this_thread::sleep_for(1ms);
  }
  // Callers wrap the result in an assertion, so a timeout shows up as a failure and not as a hang.
  return false;
}

// The count is also zero before a request has started, so callers that wait for a download combine
// this with the server's hit count.
bool downloadsIdle(AdsRun&) {
  return engine::net::downloads().pendingCount() == 0;
}

// With `on` false the address is still filled in, so a test can show that the switch, and not a
// missing address, stops the download.
std::shared_ptr<AdsMasterSetting> remoteSettings(const std::string& url, bool on = true) {
  auto s = makeSettings();
  s->ActiveRemoteConfig = on;
  s->RemoteConfigUrl = url;
  return s;
}

// Each AdsRun opened on dir_ stands for one start of the game: preferences saved by one run are
// found by the next, while server_ and its hit counts last for the whole test.
class AdsRemote : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::tempDir("remote"); }
  // Locals of the test body are destroyed before this runs, so no AdsRun is still using the
  // directory when it is removed.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
  Server server_;
};

TEST_F(AdsRemote, OffDeletesTheCacheAndDownloadsNothing) {
  server_.set("/config.json", document(7, "remote"));
  {
    // The seeding run sits in its own scope so that it is gone before the real run opens the same
    // directory.
    AdsRun run(dir_);
    run.prefs().setString(AdsMaster::KeyRemoteConfigAd, document(7, "cached"));
    run.prefs().save();
  }
  AdsRun run(dir_);
  AdsMaster::Initialize(remoteSettings(server_.url("/config.json"), false));
  // No frame has run yet, so the key must have been removed by Initialize itself.
  EXPECT_FALSE(run.prefs().hasKey(AdsMaster::KeyRemoteConfigAd));
  // Twenty frames are 0.4 s of game time, room for an unwanted request to show up in the checks
  // below.
  run.frames(20);
  EXPECT_EQ(engine::net::downloads().pendingCount(), 0u);
  EXPECT_EQ(server_.hits("/config.json"), 0);
  EXPECT_FALSE(Access::remoteConfig());
}

// Three starts show the one-start lag once a cache exists: the first switches from local to
// remote-1 on arrival, the second runs on remote-1 while storing remote-2, and the third begins
// with remote-2.
TEST_F(AdsRemote, FirstStartSwitchesToTheDownloadSecondStartUsesTheCache) {
  std::string v1 = document(7, "remote-1");
  server_.set("/config.json", v1);
  {
    AdsRun run(dir_);
    AdsMaster::Initialize(remoteSettings(server_.url("/config.json")));
    // The local configuration until the download arrives.
    EXPECT_EQ(AdsMaster::config().admobInterstitials[0].androidAdId, test::kInterstitialId);
    ASSERT_TRUE(pumpUntil(run, [] { return Access::remoteConfig() != nullptr; }));
    EXPECT_EQ(AdsMaster::config().admobInterstitials[0].androidAdId, "remote-1");
    EXPECT_FLOAT_EQ(AdsMaster::config().BetweenInterstitialLimited, 42);
    // The stored text equals the served body exactly, which is what the next start reads back.
    EXPECT_EQ(run.prefs().getString(AdsMaster::KeyRemoteConfigAd), v1);
    // Loaders set up before the switch keep the local units.
    run.frames(1);
    for (const auto& r : run.net().requests())
      if (r.kind == platform::admob::AdKind::Interstitial) {
        EXPECT_EQ(r.adUnitId, test::kInterstitialId);
      }
  }
  std::string v2 = document(7, "remote-2");
  server_.set("/config.json", v2);
  {
    AdsRun run(dir_);
    AdsMaster::Initialize(remoteSettings(server_.url("/config.json")));
    // Checked before any frame: the cached copy is in force as soon as Initialize returns, so the
    // loaders that follow are set up with its ids.
    ASSERT_TRUE(Access::remoteConfig());
    EXPECT_EQ(AdsMaster::config().admobInterstitials[0].androidAdId, "remote-1");
    run.frames(1);
    for (const auto& r : run.net().requests())
      if (r.kind == platform::admob::AdKind::Interstitial) {
        EXPECT_EQ(r.adUnitId, "remote-1");
      }
    // Waits on the stored text, because remoteConfig() is already set from the cache and would not
    // reveal the arrival of the new document.
    ASSERT_TRUE(
        pumpUntil(run, [&] { return run.prefs().getString(AdsMaster::KeyRemoteConfigAd) == v2; }));
    // The new document is stored but not applied: a run that began with a cached configuration
    // keeps it to the end.
    EXPECT_EQ(AdsMaster::config().admobInterstitials[0].androidAdId, "remote-1");
  }
  {
    AdsRun run(dir_);
    AdsMaster::Initialize(remoteSettings(server_.url("/config.json")));
    EXPECT_EQ(AdsMaster::config().admobInterstitials[0].androidAdId, "remote-2");
    // One request per start makes three hits, counted across all runs. Waiting for idle as well
    // keeps this download from still being in flight when the run ends.
    EXPECT_TRUE(
        pumpUntil(run, [&] { return server_.hits("/config.json") == 3 && downloadsIdle(run); }));
  }
}

TEST_F(AdsRemote, CachedVersionSixIsDeletedAndTheDownloadAppliedAtOnce) {
  server_.set("/config.json", document(7, "fresh"));
  {
    AdsRun run(dir_);
    run.prefs().setString(AdsMaster::KeyRemoteConfigAd, document(6, "old"));
    run.prefs().save();
  }
  AdsRun run(dir_);
  AdsMaster::Initialize(remoteSettings(server_.url("/config.json")));
  // The version 6 text gives no configuration, so this run stands where a first start does, and
  // the download is applied when it arrives instead of waiting for the next start.
  EXPECT_FALSE(Access::remoteConfig());
  EXPECT_FALSE(run.prefs().hasKey(AdsMaster::KeyRemoteConfigAd));
  ASSERT_TRUE(pumpUntil(run, [] { return Access::remoteConfig() != nullptr; }));
  EXPECT_EQ(AdsMaster::config().admobInterstitials[0].androidAdId, "fresh");
}

TEST_F(AdsRemote, FailedOrWrongDownloadsChangeNothing) {
  const std::string cached = document(7, "cached");
  struct Case {
    const char* name;
    std::string body;  // empty: the server fails
  };
  // Versions 6 and 8 lie on either side of the accepted 7, so neither an older nor a newer
  // document passes. The last case is valid JSON with the right version but a string where a bool
  // belongs.
  for (const Case& c : {Case{"error", ""}, Case{"version 6", document(6, "six")},
                        Case{"version 8", document(8, "x")}, Case{"not json", "{ nope"},
                        Case{"wrong types", R"({"Version": 7, "IsTimeLimited": "yes"})"}}) {
    for (bool withCache : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withCache ? " with cache" : " without cache"));
      // All ten passes share dir_, so it is emptied each time; otherwise the cache seeded by a
      // "with cache" pass would still be there for the "without cache" pass after it.
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
      // An empty body selects a server that fails its first 1000 requests, far more than this test
      // sends.
      if (c.body.empty())
        server_.set("/c.json", "unused", 1000);
      else
        server_.set("/c.json", c.body);
      if (withCache) {
        AdsRun seed(dir_);
        seed.prefs().setString(AdsMaster::KeyRemoteConfigAd, cached);
        seed.prefs().save();
      }
      // The path is reused by every pass and its hits add up, so the checks compare against the
      // count at this point.
      int hitsBefore = server_.hits("/c.json");
      AdsRun run(dir_);
      AdsMaster::Initialize(remoteSettings(server_.url("/c.json")));
      // Both conditions are needed: the hit count rises while the answer may still be on its way,
      // and idle alone would hold before the request begins.
      ASSERT_TRUE(pumpUntil(
          run, [&] { return server_.hits("/c.json") > hitsBefore && downloadsIdle(run); }));
      run.frames(2);
      // With a cache the configuration in force is the cached one; without a cache there must be
      // none, since the download was rejected.
      EXPECT_EQ(Access::remoteConfig() != nullptr, withCache);
      EXPECT_EQ(run.prefs().hasKey(AdsMaster::KeyRemoteConfigAd), withCache);
      if (withCache) {
        EXPECT_EQ(run.prefs().getString(AdsMaster::KeyRemoteConfigAd), cached);
      }
      // No retry in the same run.
      run.frames(50);
      EXPECT_EQ(server_.hits("/c.json"), hitsBefore + 1);
    }
  }
}

// Of the six lines two survive. "a=1" has two pieces, and "b==2" has two once the empty one is
// dropped. "c=3=4" has three, "=5" and "d=" have one each, and the blank line has none.
TEST(AdsKeyValue, GetDataOnTheSixLineExample) {
  AdsRun run;
  run.prefs().setString(RemoteFileSync::GetKey<RemoteTuning>(), "a=1\nb==2\nc=3=4\n=5\nd=\n\n");
  auto pairs = ParseKeyValueText("a=1\nb==2\nc=3=4\n=5\nd=\n\n");
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "2"}}));
  std::optional<RemoteTuning> t = RemoteFileSync::GetData<RemoteTuning>();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->a, "1");
  EXPECT_EQ(t->b, "2");
  EXPECT_EQ(t->lives, 3);
}

// The rule behind the rows: split each line at "=", drop empty pieces, and keep the line if
// exactly two are left. So "x=1\ry=2" yields x, "1\ry" and 2 and is dropped, while "k=v=" yields k
// and v and is kept.
TEST(AdsKeyValue, LineSplittingTable) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  for (const Case& c : std::vector<Case>{
           {"", {}},
           {"x=1\r\ny=2\r\n", {{"x", "1"}, {"y", "2"}}},
           {"x = 1", {{"x ", " 1"}}},  // nothing is trimmed
           {"x=1\ry=2", {}},           // a lone CR does not end a line; three pieces
           {"x=1\rz\ny=2", {{"x", "1\rz"}, {"y", "2"}}},
           {"novalue\n==\n=\n", {}},
           {"=k=v", {{"k", "v"}}},      // empty pieces go first, then the count
           {"k=v\nk=w", {{"k", "v"}}},  // a repeated name: the first line wins
           {"k=v=", {{"k", "v"}}},
       }) {
    EXPECT_EQ(ParseKeyValueText(c.text), c.expected) << c.text;
  }
}

TEST(AdsKeyValue, FieldsByTypeAndParseErrorsLogged) {
  AdsRun run;
  // The logger is silent on a device by default, and this test reads the parse errors it writes.
  CLog::SetEnabledDeviceLog(true);
  engine::Log::Capture capture;
  run.prefs().setString(
      RemoteFileSync::GetKey<RemoteTuning>(),
      "lives=7\nspeed=fast\nnight=TRUE\nbonus=-4\nfactor=2.5e1\nmusic=False\nwhere=1,2,3\nextra=1");
  std::optional<RemoteTuning> t = RemoteFileSync::GetData<RemoteTuning>();
  // The switches are shared by all tests, so they are reset before the first assertion that could
  // leave the function early.
  CLog::ResetSwitches();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->lives, 7);
  EXPECT_FLOAT_EQ(t->speed, 1.5f);  // kept: letters are not a number
  EXPECT_TRUE(t->night);
  EXPECT_EQ(t->bonus, -4);
  EXPECT_EQ(t->factor, 25.0f);
  EXPECT_EQ(t->music, false);
  EXPECT_TRUE(
      capture.contains("ZOR>RemoteFileSync>speed: \"fast\" is not a valid floating-point number"));
  // The text does contain a "where" line, but a Vec3 field cannot be filled from it, so it is
  // reported as having no data. The "extra" line matches no field and does not stop the others
  // from being read.
  EXPECT_TRUE(capture.contains("Has not data for where"));
  EXPECT_EQ(RemoteFileSync::GetKey<RemoteTuning>(), "RemoteFileSync_zor.ad.RemoteTuning");
}

// Each parser returns an empty optional on failure and puts the reason in `error`. 2147483647 is
// the largest int32_t, so one more must fail with a message about the range.
TEST(AdsKeyValue, ValueParsers) {
  std::string error;
  EXPECT_EQ(ParseIntValue("2147483647", error), 2147483647);
  EXPECT_EQ(ParseIntValue("+5", error), 5);
  EXPECT_FALSE(ParseIntValue("2147483648", error));
  EXPECT_NE(error.find("range"), std::string::npos);
  // The whole text must be a decimal integer: a leading space, a fraction, an exponent or a hex
  // prefix is refused rather than read up to the first odd character.
  for (const char* bad : {"", "1.5", " 1", "0x10", "1e3", "--1"})
    EXPECT_FALSE(ParseIntValue(bad, error)) << bad;
  EXPECT_EQ(ParseFloatValue("-0.25", error), -0.25f);
  EXPECT_EQ(ParseFloatValue("3", error), 3.0f);
  // The decimal mark is a point whatever the locale, nan and inf are refused although they are
  // spellings C parsers know, and 1e99 is beyond the range of float.
  for (const char* bad : {"", "1,5", "nan", "inf", "1e99", "1.5f", "."})
    EXPECT_FALSE(ParseFloatValue(bad, error)) << bad;
  EXPECT_EQ(ParseBoolValue("tRuE", error), true);
  EXPECT_FALSE(ParseBoolValue("1", error));
}

// A missing text gives an empty result, not a record of default values, so callers can tell the
// two apart.
TEST(AdsKeyValue, NothingStoredGivesNone) {
  AdsRun run;
  EXPECT_FALSE(RemoteFileSync::GetData<RemoteTuning>());
}

TEST_F(AdsRemote, FetchDataStoresTheTextAndRetriesFailures) {
  server_.set("/tuning.txt", "lives=9\nspeed=2.5", /*failFirst=*/2);
  AdsRun run(dir_);
  CLog::SetEnabledDeviceLog(true);
  engine::Log::Capture capture;
  std::vector<std::optional<RemoteTuning>> got;
  RemoteFileSync* sync = RemoteFileSync::Instance();
  ASSERT_NE(sync, nullptr);
  EXPECT_EQ(RemoteFileSync::Instance(), sync);
  // The callback writes to `got` by reference, so `got` has to stay alive until the fetch has
  // finished. The last argument is the delay in seconds before a retry.
  sync->FetchData<RemoteTuning>(
      server_.url("/tuning.txt"), [&](std::optional<RemoteTuning> t) { got.push_back(t); }, 1.0f);
  // Two failures, each retried after a second of game time.
  ASSERT_TRUE(pumpUntil(run, [&] { return !got.empty(); }));
  CLog::ResetSwitches();
  EXPECT_EQ(server_.hits("/tuning.txt"), 3);
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0]->lives, 9);
  EXPECT_FLOAT_EQ(got[0]->speed, 2.5f);
  // The raw text is stored, not the parsed record, so GetData can parse it again later.
  EXPECT_EQ(run.prefs().getString("RemoteFileSync_zor.ad.RemoteTuning"), "lives=9\nspeed=2.5");
  // Each attempt logs its own line: two failures and one success make three.
  EXPECT_EQ(capture.count("ZOR>RemoteFileSync>Loading " + server_.url("/tuning.txt")), 3);
  // Survives scene changes; a second one destroys itself on its first frame.
  run.frames(1);
  EXPECT_TRUE(sync->object().survivesSceneChange());
  auto& other = run.rt().scene().createObject("other").addComponent<RemoteFileSync>();
  // The Ref reads as empty once its object is destroyed, so it can be tested after the frames
  // below, when the plain reference `other` must no longer be used.
  engine::Ref<engine::SceneObject> otherObject = &other.object();
  run.frames(2);
  EXPECT_FALSE(otherObject);
  EXPECT_EQ(RemoteFileSync::Instance(), sync);
}

TEST_F(AdsRemote, FetchWithoutRetryGivesUpAfterOneFailure) {
  server_.set("/t.txt", "lives=1", /*failFirst=*/5);
  AdsRun run(dir_);
  bool called = false;
  // A delay of zero turns retrying off. The server would fail five times, so the single hit comes
  // from the caller giving up and not from an early success.
  RemoteFileSync::Instance()->FetchData<RemoteTuning>(
      server_.url("/t.txt"), [&](std::optional<RemoteTuning>) { called = true; }, 0.0f);
  ASSERT_TRUE(pumpUntil(run, [&] { return server_.hits("/t.txt") == 1 && downloadsIdle(run); }));
  // Five seconds of game time leave room for a late retry, and the callback must stay uncalled: a
  // failure is not reported as an empty result.
  run.runFor(5);
  EXPECT_EQ(server_.hits("/t.txt"), 1);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace zor::ad
