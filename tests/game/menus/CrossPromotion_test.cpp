// The promotion screen, the promotion notice cycle and the store buttons,
// against a web server on the loopback interface.
#include "game/menus/CrossPromotion.h"

#include <stb/stb_image_write.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "engine/net/Net.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/state/Links.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using menutest::MenuWorld;

// A list of objects, not a whole scene: PromoWorld wraps it with scene(). The Image starts with
// alpha 0 and no sprite, so a test can tell a picture that was put on screen from one that was
// never touched.
constexpr const char* kScreen = R"(
  {"id": "promo", "name": "Promotion", "components": [{"type": "img", "img1": "@picture"}]},
  {"id": "picture", "name": "Picture", "components": [{"type": "Image", "color": [1, 1, 1, 0]}]})";

// A small PNG of the given size.
std::string picture(int w, int h) {
  // Four bytes per pixel, to match the four channels and the row stride of w * 4 given to the
  // writer. A picture of 8 by 6 takes 192 bytes.
  std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4), 200);
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// The MenuWorld base is constructed first, so its reset of the shared state is over before
// Links::use installs these addresses. The constructor only registers the scene. Each test calls
// start() itself, after it has given the server whatever the first opening should find.
struct PromoWorld : MenuWorld {
  test::LocalHttpServer server;
  PromoWorld() {
    Links links;
    links.promotionBase = server.url("/promo/");
    links.promotionRate = "market://details?id=curbside.rate";
    links.noticeGame = "https://store.example/notice-game";
    links.buttonGame = "https://store.example/button-game";
    Links::use(links);
    addScene("Start", scene("Start", kScreen));
  }
  img& screen() { return comp<img>("Promotion"); }
  // Frames until `done`, for at most five seconds of wall time.
  bool pumpUntil(const std::function<bool()>& done) {
    // Real time, because the answers come over a real socket while each frame advances the game by
    // a fixed 0.02 seconds. A frame runs before `done` is first asked, so work queued by the
    // caller gets at least one tick.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      frames(1);
      if (done()) return true;
      // Without the pause the loop would race through game time while it waits. With it, five
      // seconds allow at most about 5000 frames, which is 100 game seconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // True once no download is pending, whether the downloads succeeded or failed. Callers run
  // another frame where they need the result to have reached the scene.
  bool idle() {
    return pumpUntil([] { return engine::net::downloads().pendingCount() == 0; });
  }
};

}  // namespace

TEST(PromotionScreen, EveryOpeningPicksOneOfTheFivePicturesAndShowsItWhole) {
  PromoWorld w;
  // The width tells the pictures apart: number 3 is 24 pixels wide and number 5 is 40, all of them
  // 6 high. They are served before start(), since opening the screen already downloads one.
  for (int n = 1; n <= 5; ++n)
    w.server.set("/promo/00" + std::to_string(n) + ".jpg", picture(8 * n, 6));
  w.start("Start");
  std::set<int> seen;
  // Forty even picks would miss one given picture with a chance of 0.8 to the 40th power, about 1
  // in 7500, so a missing number points to the choice and not to luck.
  for (int opening = 0; opening < 40; ++opening) {
    if (opening > 0) w.rt.scenes().load("Start");
    w.frames(2);
    ASSERT_TRUE(w.idle());
    w.frames(1);
    // Looked up again for each opening, because loading the scene replaces its objects and a
    // reference from the previous round would no longer be valid.
    img& s = w.screen();
    ASSERT_GE(s.i, 1);
    ASSERT_LE(s.i, 5);
    seen.insert(s.i);
    EXPECT_EQ(s.url, w.server.url("/promo/00" + std::to_string(s.i) + ".jpg"));
    auto& shown = w.comp<engine::Image>("Picture");
    ASSERT_TRUE(shown.sprite) << "opening " << opening;
    // The sprite must cover the full download: for picture 3 the rectangle is {0, 0, 24, 6}.
    EXPECT_EQ(shown.sprite->rect, (engine::Vec4{0, 0, float(8 * s.i), 6}));
    EXPECT_EQ(shown.sprite->pivot, (engine::Vec2{0, 0}));
    EXPECT_EQ(shown.color.a, 1.0f);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
  int hits = 0;
  // Forty openings give forty requests in total, so a picture seen before is downloaded again and
  // no opening asks twice.
  for (int n = 1; n <= 5; ++n) hits += w.server.hits("/promo/00" + std::to_string(n) + ".jpg");
  EXPECT_EQ(hits, 40);
}

TEST(PromotionScreen, AFailedOrBrokenPictureKeepsTheShippedOne) {
  PromoWorld w;  // no picture is served: every download fails with HTTP 500
  w.start("Start");
  w.frames(2);
  ASSERT_TRUE(w.idle());
  EXPECT_FALSE(w.comp<engine::Image>("Picture").sprite);
  EXPECT_EQ(w.comp<engine::Image>("Picture").color.a, 0.0f);
  // From here the request succeeds but the bytes cannot be decoded, which is a different failure
  // from the HTTP error above. The scene is loaded again so that a new download starts.
  for (int n = 1; n <= 5; ++n)
    w.server.set("/promo/00" + std::to_string(n) + ".jpg", "not an image");
  w.rt.scenes().load("Start");
  w.frames(2);
  ASSERT_TRUE(w.idle());
  EXPECT_FALSE(w.comp<engine::Image>("Picture").sprite);
}

TEST(PromotionScreen, ATapOpensThePicturesLinkAsDownloadedOrLogsWhyNot) {
  struct Case {
    const char* what;
    std::string body;  // served as 00<i>j.txt; empty: the download fails
    bool opened;
    // Text that must occur somewhere in the log. The market row gives just the beginning of its
    // line.
    const char* logged;
  };
  const Case cases[] = {
      {"a store page", "https://store.example/game", true,
       "Found ... ==>https://store.example/game<=="},
      {"a trailing line break is kept", "https://store.example/game\n", true,
       "Found ... ==>https://store.example/game\n<=="},
      {"a market link", "market://details?id=other.game", true, "Found ... ==>market://"},
      {"a failed download", "", false, "Error .. HTTP 500"},
      {"a file link", "file:///etc/passwd", false,
       "promotion link not opened: only http, https and market"},
      {"a script link", "javascript:alert(1)", false,
       "promotion link not opened: only http, https and market"},
      {"a shell command", "https://store.example/$(rm -rf ~)", false,
       "promotion link not opened: it holds the shell"},
      {"a second line", "https://store.example/a\nhttps://evil.example/b", false,
       "promotion link not opened: it holds spaces"},
  };
  // A new world for each case empties the list of opened addresses and starts the server's hit
  // counts at zero.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromoWorld w;
    w.start("Start");
    w.frames(2);
    ASSERT_TRUE(w.idle());
    // The link file goes with the picture that was chosen: picture 2 asks for /promo/002j.txt. The
    // number is known only after the opening, so the body is served here and not before start().
    const int i = w.screen().i;
    if (!c.body.empty()) w.server.set("/promo/00" + std::to_string(i) + "j.txt", c.body);
    w.screen().AD();
    w.frames(1);
    ASSERT_TRUE(w.idle());
    w.frames(1);
    if (c.opened) {
      // Compared with the whole body, so the line break in the second case has to arrive
      // unchanged.
      EXPECT_EQ(engine::Application::openedUrls(), std::vector<std::string>{c.body});
    } else {
      EXPECT_TRUE(engine::Application::openedUrls().empty());
    }
    EXPECT_TRUE(w.log.contains(c.logged)) << "missing log line: " << c.logged;
    // Every tap downloads again.
    w.screen().AD();
    w.frames(1);
    ASSERT_TRUE(w.idle());
    EXPECT_EQ(w.server.hits("/promo/00" + std::to_string(i) + "j.txt"), 2);
  }
}

TEST(PromotionScreen, RateAndTheStoreButtonsOpenTheirSettings) {
  PromoWorld w;
  w.addScene(
      "Menu",
      MenuWorld::scene(
          "Menu",
          R"({"id": "ads", "name": "Ads", "components": [{"type": "ADS"}, {"type": "ADDD"}]})"));
  w.start("Start");
  w.frames(1);
  w.screen().RA();
  w.screen().StartGame();
  w.frames(2);
  ASSERT_EQ(w.sceneName(), "Menu");
  w.comp<ADS>("Ads").APPAD();
  w.comp<ADDD>("Ads").adDDDd();
  // One exact list for all the calls: it fixes the order and also shows that StartGame, called
  // between them, opens no address.
  EXPECT_EQ(engine::Application::openedUrls(),
            (std::vector<std::string>{"market://details?id=curbside.rate",
                                      "https://store.example/notice-game",
                                      "https://store.example/button-game"}));
}

// Uses the game's installed content in place of the small test scene, and has no server at all.
// The downloaded picture's Image stays transparent while the shipped picture stays active.
TEST(PromotionScreen, OfflineTheShippedScreenStillStartsTheGame) {
  MenuWorld w;
  engine::net::setOffline(true);
  std::string err;
  ASSERT_TRUE(engine::installContent(w.rt, err)) << err;
  w.rt.scenes().load(w.rt.scenes().buildList().front().name);
  w.frames(3);
  ASSERT_NE(w.rt.scene().findComponent<img>(), nullptr)
      << "the first scene is the promotion screen";
  EXPECT_EQ(w.comp<engine::Image>("Picture").color.a, 0.0f);
  EXPECT_TRUE(w.active("ShippedPicture"));
  // The click goes to a screen position and not straight to StartGame, so it also proves that the
  // button is wired up and that nothing lies over it.
  const engine::Vec2 start = w.comp<engine::RectTransform>("StartButton").screenCenter();
  engine::EventSystem::get().click(start);
  w.frames(2);
  EXPECT_EQ(w.sceneName(), "Menu");
  engine::net::setOffline(false);
}

TEST(PromotionNotice, ShowsAfterSeventySecondsAndAsksForAnInterstitialThreeSecondsLater) {
  MenuWorld w;
  int requests = 0;
  auto settings = std::make_shared<zor::ad::AdsMasterSetting>();
  // With these three off, neither a missing connection, a time limit nor the skip setting should
  // hold back a request, and the count depends on the cycle alone.
  settings->localConfig.RequiredInternetConnection = false;
  settings->localConfig.IsTimeLimited = false;
  settings->localConfig.IsSkipInterstitial = false;
  zor::ad::AdsMaster::Initialize(settings);
  zor::ad::AdsMaster::allInterstitialsEvent.subscribe([&](zor::ad::ShowAdResult) { ++requests; });
  w.addScene("Menu", MenuWorld::scene("Menu", R"(
    {"id": "cycle", "name": "Cycle", "components": [{"type": "ADS", "adOB": "@notice"}]},
    {"id": "notice", "name": "Notice"})"));
  w.start("Menu");
  struct Mark {
    float at;  // seconds since the cycle started
    bool notice;
    int requests;
  };
  // The marks lie 0.1 seconds, or five frames, on either side of each change. The notice appears
  // at 70 and goes at 73 together with the request. The next wait starts there, so the second
  // notice comes at 143 and the second request at 146.
  const Mark marks[] = {{1, false, 0},     {69.9f, false, 0}, {70.1f, true, 0},
                        {72.9f, true, 0},  {73.1f, false, 1}, {142.9f, false, 1},
                        {143.1f, true, 1}, {146.1f, false, 2}};
  w.frames(1);  // the cycle starts on the first frame tick
  float now = 0;
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.at);
    w.seconds(m.at - now);
    now = m.at;
    EXPECT_EQ(w.active("Notice"), m.notice);
    EXPECT_EQ(requests, m.requests);
  }
  // Paused, the cycle stands still.
  w.rt.setTimeScale(0.0f);
  // Longer than a full cycle of 73 seconds, so a cycle that ignored the time scale would have made
  // a third request.
  w.seconds(100.0f);
  EXPECT_EQ(requests, 2);
  w.rt.setTimeScale(1.0f);
}
