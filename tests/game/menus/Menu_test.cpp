/*
 * Drives the main menu, its keyboard focus, and the Menu screen with its ads, links and
 * leaderboard in headless scenes built from JSON. The focus tests act on the shared EventSystem,
 * run a frame so that the controller can respond, and then read the selection back. The Menu tests
 * look for effects outside the scene, such as the list of opened addresses, the leaderboard's
 * state and the ad events. Scene changes are requested by a call and show up after the next frame,
 * so the order of calls, frames and checks matters.
 */
#include "game/menus/Menu.h"

#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/state/Links.h"
#include "platform/leaderboard/Leaderboard.h"
#include "tests/game/menus/MenuTestSupport.h"

namespace {

using menutest::MenuWorld;

// The id doubles as the name, so "@first" in the scene and comp("first") in a test reach the same
// button. The x offset counts from the centre of the canvas: at -300, 0 and 300 the 200 wide
// buttons leave gaps of 100 between them.
std::string uiButton(const std::string& id, float x) {
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "layer": 5, "components": [
    {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [)" +
         std::to_string(x) + R"(, 0], "sizeDelta": [200, 80]},
    {"type": "Image"}, {"type": "Button"}]})";
}

// Stops inside the canvas's list of children. Whoever uses it must append the buttons and then the
// closing "]}", as HubWorld does.
constexpr const char* kHub = R"(
  {"id": "hub", "name": "Hub", "components": [
    {"type": "MainMenu", "Loading": "@loading"},
    {"type": "MainMenu_KeyboardController", "eventSystem": "@events", "currentSelectedGameobject": "@first"}]},
  {"id": "events", "name": "EventSystem"},
  {"id": "loading", "name": "Loading", "active": false},
  {"id": "canvas", "name": "Canvas", "layer": 5, "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Canvas"}], "children": [)";

// Starts the scene and runs one frame, so the controller has already made its first selection when
// a test body begins. MainLevel exists as a scene that LoadLevel can reach.
struct HubWorld : MenuWorld {
  HubWorld() {
    addScene("MainMenu",
             scene("MainMenu", std::string(kHub) + uiButton("first", -300) + "," +
                                   uiButton("second", 0) + "," + uiButton("third", 300) + "]}"));
    addScene("MainLevel", scene("MainLevel", R"({"id": "l", "name": "Level"})"));
    start("MainMenu");
    frames(1);
  }
  engine::Selectable* selected() { return engine::EventSystem::get().selected(); }
  // Returned as the base type so that it compares directly with the event system's selection.
  engine::Selectable* control(const std::string& name) { return &comp<engine::Button>(name); }
  engine::Vec2 centre(const std::string& name) {
    return comp<engine::RectTransform>(name).screenCenter();
  }
};

}  // namespace

TEST(MainMenuKeyboard, TheSceneChoiceIsSelectedAndAClickOnEmptySpaceKeepsTheSelection) {
  HubWorld w;
  EXPECT_EQ(w.selected(), w.control("first"));
  auto& events = engine::EventSystem::get();
  events.navigate(engine::MoveDirection::Right);
  w.frames(1);
  EXPECT_EQ(w.selected(), w.control("second"));
  // A click on nothing clears the selection for this frame only.
  events.click({20, 20});
  // Read before the next frame: the click itself empties the selection, and the controller puts
  // the remembered control back during the frame that follows.
  EXPECT_EQ(w.selected(), nullptr);
  w.frames(1);
  EXPECT_EQ(w.selected(), w.control("second"));
  // A click on a control selects it, and that is remembered.
  events.click(w.centre("third"));
  w.frames(1);
  events.click({20, 700});
  w.frames(1);
  EXPECT_EQ(w.selected(), w.control("third"));
}

TEST(MainMenuKeyboard, SetNextSelectedIgnoresNothingAndObjectsWithoutAControl) {
  HubWorld w;
  auto& kb = w.comp<MainMenu_KeyboardController>("Hub");
  kb.SetNextSelectedGameobject(&w.obj("third"));
  EXPECT_EQ(w.selected(), w.control("third"));
  kb.SetNextSelectedGameobject(nullptr);
  // "Loading" exists but carries no control. Neither this call nor the null one may change the
  // selection or the remembered control.
  kb.SetNextSelectedGameobject(&w.obj("Loading"));
  w.frames(1);
  EXPECT_EQ(w.selected(), w.control("third"));
  EXPECT_EQ(kb.currentSelectedGameobject.get(), w.control("third"));
}

TEST(MainMenuKeyboard, AHiddenPanelLeavesNothingForTheArrowsToPick) {
  HubWorld w;
  auto& events = engine::EventSystem::get();
  events.navigate(engine::MoveDirection::Right);
  w.frames(1);
  // Without a selection to begin with, the null checks below would prove nothing.
  ASSERT_EQ(w.selected(), w.control("second"));
  // The controller's panel closes while its buttons stay on screen: the
  // arrows that steer a car must not walk the focus over them.
  w.obj("Hub").setActive(false);
  w.frames(1);
  EXPECT_EQ(w.selected(), nullptr);
  for (auto dir : {engine::MoveDirection::Left, engine::MoveDirection::Right}) {
    events.navigate(dir);
    w.frames(1);
    EXPECT_EQ(w.selected(), nullptr);
  }
}

TEST(MainMenu, LoadLevelShowsTheNoticeAndLoadsOnlyBuiltScenes) {
  HubWorld w;
  auto& hub = w.comp<MainMenu>("Hub");
  // A name outside the build list must change nothing: showing the notice here would leave it on
  // screen with no scene load to take it away.
  hub.LoadLevel("FreeRoam");  // not in this build
  w.frames(1);
  EXPECT_EQ(w.sceneName(), "MainMenu");
  EXPECT_FALSE(w.active("Loading"));
  hub.LoadLevel("MainLevel");
  // Checked before the frame, because the notice appears within the call while the scene changes
  // only on the next frame.
  EXPECT_TRUE(w.active("Loading"));
  w.frames(1);
  EXPECT_EQ(w.sceneName(), "MainLevel");
}

TEST(MainMenu, ExitQuits) {
  HubWorld w;
  w.comp<MainMenu>("Hub").Exit();
  w.frames(1);
  EXPECT_TRUE(w.rt.quitRequested());
}

TEST(Menu, OpensWithAnInterstitialAndTheBannerAndStartsTheCity) {
  MenuWorld w;
  int requests = 0;
  auto settings = std::make_shared<zor::ad::AdsMasterSetting>();
  // Switched off so that the connection, time limit and skip settings do not decide whether the
  // opening request is made.
  settings->localConfig.RequiredInternetConnection = false;
  settings->localConfig.IsTimeLimited = false;
  settings->localConfig.IsSkipInterstitial = false;
  zor::ad::AdsMaster::Initialize(settings);
  zor::ad::AdsMaster::allInterstitialsEvent.subscribe([&](zor::ad::ShowAdResult) { ++requests; });
  w.addScene(
      "Menu",
      MenuWorld::scene("Menu", R"({"id": "m", "name": "Menu", "components": [{"type": "Menu"}]})"));
  w.addScene("PreLoadGame", MenuWorld::scene("PreLoadGame", R"({"id": "r", "name": "Relay"})"));
  w.start("Menu");
  w.frames(1);
  EXPECT_EQ(requests, 1);
  w.comp<Menu>("Menu").StartGame();
  w.frames(1);
  EXPECT_EQ(w.sceneName(), "PreLoadGame");
}

TEST(Menu, LinksComeFromTheSettingsAndTheLeaderboardOpens) {
  MenuWorld w;
  Links links;
  links.menuFB = "https://social.example/maker";
  links.menuMore = "market://search?q=pub:Maker";
  links.menuRate = "market://details?id=maker.game";
  links.menuAD = "";  // unset: opens nothing
  Links::use(links);
  w.addScene(
      "Menu",
      MenuWorld::scene("Menu", R"({"id": "m", "name": "Menu", "components": [{"type": "Menu"}]})"));
  w.start("Menu");
  w.frames(1);
  auto& menu = w.comp<Menu>("Menu");
  menu.FB();
  menu.More();
  menu.rate();
  menu.AD();
  // Four calls but three addresses, in the order of the calls: the empty one leaves no entry.
  EXPECT_EQ(engine::Application::openedUrls(),
            (std::vector<std::string>{links.menuFB, links.menuMore, links.menuRate}));
  menu.Leader();
  EXPECT_TRUE(platform::Leaderboard::isShowing());
}

// The city's LEADERBOARD button lies where the board's Close button is
// drawn: the click that opens the board must not close it in the same frame,
// and the next click there closes it. While open, the board covers the
// buttons below it.
TEST(Menu, TheLeaderboardOpensFromAButtonUnderItsCloseButtonAndCoversTheButtonsBelow) {
  MenuWorld w;
  w.addScene("PreLoadGame", MenuWorld::scene("PreLoadGame", R"({"id": "r", "name": "Relay"})"));
  // Leader is centred at -114 and Start at 40, each 60 high. They cover -144 to -84 and 10 to 70,
  // so they do not overlap and each click has one possible button.
  w.addScene("Menu", MenuWorld::scene("Menu", R"(
    {"id": "m", "name": "Menu", "components": [{"type": "Menu"}]},
    {"id": "canvas", "name": "Canvas", "layer": 5, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Canvas"}], "children": [
      {"id": "lb", "name": "Leader", "layer": 5, "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
         "anchoredPosition": [0, -114], "sizeDelta": [300, 60]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "@m", "component": "Menu", "method": "Leader"}]}]},
      {"id": "start", "name": "Start", "layer": 5, "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
         "anchoredPosition": [0, 40], "sizeDelta": [300, 60]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "@m", "component": "Menu", "method": "StartGame"}]}]}]})"));
  w.start("Menu");
  w.frames(1);
  // Clicks go in as scripted input and not through EventSystem::click, so they take the
  // frame-by-frame route of a player's click. The rule about opening and closing in the same frame
  // depends on that route.
  auto& in = engine::Input::get().scripted();
  const engine::Vec2 underClose = w.comp<engine::RectTransform>("Leader").screenCenter();
  in.click(underClose);
  w.frames(3);
  EXPECT_TRUE(platform::Leaderboard::isShowing());
  in.click(w.comp<engine::RectTransform>("Start").screenCenter());
  w.frames(3);
  // Had Start received the click, StartGame would have loaded PreLoadGame. That scene is in the
  // build list so that such a click would be noticed.
  EXPECT_EQ(w.sceneName(), "Menu") << "a click on the board went through to a button below";
  // The same point that opened the board now closes it.
  in.click(underClose);
  w.frames(3);
  EXPECT_FALSE(platform::Leaderboard::isShowing());
}

TEST(Links, TheShippedSettingsNameEveryAddress) {
  MenuWorld w;
  const Links& l = Links::current();
  for (const std::string* url :
       {&l.promotionBase, &l.promotionRate, &l.noticeGame, &l.buttonGame, &l.menuFB, &l.menuMore,
        &l.menuRate, &l.menuAD, &l.cityRate, &l.cityMoreGames}) {
    EXPECT_TRUE(engine::Application::isAllowedUrl(*url)) << "'" << *url << "'";
  }
  // File names are appended directly to the base: "/promo/" and "003.jpg" give "/promo/003.jpg",
  // while a base without the slash would give "/promo003.jpg".
  EXPECT_TRUE(l.promotionBase.ends_with("/"));
}
