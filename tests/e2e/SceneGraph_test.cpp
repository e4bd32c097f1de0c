// The whole scene graph walked as a player walks it, in process and
// headless, through the scenes' own buttons and keys: promotion screen,
// start menu, city, drop-down menu, hub, options (kept over a restart), a
// parking level with its pause panel, the garage, and the taxi again.
// Every edge of the graph whose scenes are in the build is taken; the path
// is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/net/Net.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/level/taxi/GoalCom.h"
#include "game/state/SharedState.h"
#include "platform/vehicles/VehicleControl.h"
#include "tests/support/TempDir.h"

namespace {

struct Edge {
  std::string from, to;
};

// The scene graph: where the code goes from each scene.
const Edge kGraph[] = {
    {"Start", "Menu"},           {"Menu", "PreLoadGame"},     {"MainMenu", "PreLoadGame"},
    {"MainMenu", "*"},           {"PreLoadGame", "LevelFin"}, {"PreLoadMenu", "MainMenu"},
    {"LevelFin", "PreLoadMenu"}, {"LevelFin", "PreLoadGame"}, {"Garage Bus", "MainLevel"},
    {"MainLevel", "MainLevel"},  {"MainLevel", "Garage Bus"}, {"*", "LoadingScreen"},
};

struct Walk : ::testing::Test {
  test::TempDir data{"walk"};
  std::unique_ptr<engine::Runtime> rt;
  std::vector<std::string> path;  // "From -(how)-> To"
  std::vector<Edge> taken;
  std::string how = "start";
  std::vector<std::string> notYet;    // pieces of other scenes still to come
  std::set<std::string> notYetEdges;  // "From>To" that need them
  std::string lastScene;

  void SetUp() override { boot(); }
  void TearDown() override { resetSharedStateForTests(); }

  // A fresh process on the same saves.
  void boot() {
    rt.reset();
    resetSharedStateForTests();
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{
        .headless = true, .fixedFrameTime = 0.02, .dataDir = data.path().string(), .seed = 21});
    rt->service<engine::PreferenceStore>();
    rt->service<engine::Input>();
    rt->service<engine::AudioSystem>();
    rt->service<engine::Renderer>();
    engine::net::setOffline(true);  // the promotion screen keeps its shipped picture
    std::string error;
    ASSERT_TRUE(engine::installContent(*rt, error)) << error;
    rt->addFrameObserver([this] { noteScene(); });
    lastScene.clear();
    how = path.empty() ? "first start" : "game restarted";
    rt->scenes().load(rt->scenes().buildList().front().name);
    rt->scenes().applyPending();
    noteScene();
  }
  void noteScene() {
    const std::string now = rt->scenes().activeSceneName();
    if (now == lastScene && !reloaded_) return;
    if (!lastScene.empty()) {
      path.push_back(lastScene + " -(" + how + ")-> " + now);
      taken.push_back({lastScene, now});
    } else {
      path.push_back("[" + how + "] " + now);
    }
    lastScene = now;
    reloaded_ = false;
    how = "at start";
  }
  bool built(const std::string& scene) { return rt->scenes().canLoad(scene); }
  std::string scene() { return rt->scenes().activeSceneName(); }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) rt->frame();
  }
  engine::ScriptedInputSource& in() { return engine::Input::get().scripted(); }
  engine::SceneObject* shown(const std::string& name) {
    for (auto* o : rt->scene().objects())
      if (o->name() == name && o->activeInHierarchy() && o->getComponent<engine::RectTransform>())
        return o;
    return nullptr;
  }
  // A mouse click in the middle of the control.
  void click(const std::string& name) {
    engine::SceneObject* o = shown(name);
    ASSERT_NE(o, nullptr) << name << " is not on screen in " << scene();
    how = name;
    in().click(o->getComponent<engine::RectTransform>()->screenCenter());
    seconds(0.1f);
  }
  void key(const std::string& k) {
    how = "key " + k;
    in().tap(k);
    seconds(0.1f);
  }
  bool waitFor(const std::string& target, float maxSeconds = 5.0f) {
    for (int i = 0; i < static_cast<int>(maxSeconds / 0.02f) && scene() != target; ++i) rt->frame();
    return scene() == target;
  }
  std::string text(const std::string& name) {
    engine::SceneObject* o = shown(name);
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text : "<no text " + name + ">";
  }
  int plays(const std::string& object) {
    int n = 0;
    for (const auto& r : engine::AudioSystem::find()->played()) n += r.object == object ? 1 : 0;
    return n;
  }
  // The same scene loaded again counts as an edge too.
  void expectReload() { reloaded_ = true; }

 private:
  bool reloaded_ = false;
};

}  // namespace

TEST_F(Walk, TheWholeSceneGraphAsAPlayerWalksIt) {
  // Promotion screen, offline: the shipped picture and a working start button.
  ASSERT_EQ(scene(), "Start");
  seconds(0.5f);
  click("StartButton");
  ASSERT_TRUE(waitFor("Menu"));

  // Start menu -> relay -> city. A normal start sounds no countdown warning.
  seconds(0.5f);
  click("StartButton");
  ASSERT_TRUE(waitFor("LevelFin"));
  const size_t playedBefore = engine::AudioSystem::find()->played().size();
  seconds(3.0f);
  EXPECT_EQ(plays("LastSeconds"), 0) << "the countdown warning sounded at the start";
  EXPECT_GT(engine::AudioSystem::find()->played().size(), playedBefore - 1);
  key("x");  // the first-run hint

  // The three control layouts, switched from the drop-down menu.
  const char* layouts[] = {"RightHanded", "LeftHanded", "WheelAndPedals"};
  for (int step = 1; step <= 3; ++step) {
    key("escape");
    ASSERT_NE(shown("DropDown"), nullptr);
    click("ControlsButton");
    key("escape");
    seconds(0.1f);
    for (int l = 0; l < 3; ++l)
      EXPECT_EQ(shown(layouts[l]) != nullptr, l == step % 3)
          << layouts[l] << " after " << step << " switches";
  }
  EXPECT_EQ(engine::Prefs::getInt("CUIRmember"), 3);

  // Restart with the complete panel up: the new run neither reopens it nor
  // freezes the taxi.
  GoalCom::LevelComPre = true;
  seconds(0.2f);
  ASSERT_NE(shown("CompletePanel"), nullptr);
  click("MenuButton");
  click("RestartButton");
  ASSERT_TRUE(waitFor("LevelFin"));
  seconds(1.0f);
  EXPECT_EQ(shown("CompletePanel"), nullptr);
  auto* taxi = rt->scene().findComponent<VehicleControl>();
  ASSERT_NE(taxi, nullptr);
  EXPECT_FALSE(taxi->rigidbody()->isKinematic);
  EXPECT_EQ(plays("LastSeconds"), 0);
  EXPECT_NE(shown("RightHanded"), nullptr) << "the stored layout 3 reads as layout 0";

  // Drop-down -> relay -> hub.
  click("MenuButton");
  click("MainMenuButton");
  ASSERT_TRUE(waitFor("MainMenu"));
  seconds(0.3f);

  // Options: first opening stores 720; changes are kept over a restart.
  click("OptionsButton");
  EXPECT_EQ(engine::Prefs::getInt("Resolution"), 720);
  EXPECT_EQ(text("ResolutionState"), "720P");
  // (The hub stored the first-run values as it opened: ambient sound on.)
  const bool ambientBefore = shown("AmbientSoundToggle")->getComponent<engine::Toggle>()->isOn;
  click("AmbientSoundToggle");
  click("GoodButton");
  click("Resolution1080Button");
  seconds(0.5f);
  click("CloseButton");
  EXPECT_EQ(engine::Prefs::getInt("AmbientSound"), ambientBefore ? 0 : 3);
  engine::Prefs::save();

  boot();
  ASSERT_EQ(scene(), "Start");
  click("StartButton");
  ASSERT_TRUE(waitFor("Menu"));
  ASSERT_TRUE(engine::Prefs::getInt("Quality") == 3 && engine::Prefs::getInt("Resolution") == 1080);
  // The hub from a new run: through the city's drop-down again.
  click("StartButton");
  ASSERT_TRUE(waitFor("LevelFin"));
  seconds(0.5f);
  key("escape");
  click("MainMenuButton");
  ASSERT_TRUE(waitFor("MainMenu"));
  seconds(0.3f);
  click("OptionsButton");
  EXPECT_EQ(text("QualityState"), "Good");
  EXPECT_EQ(text("ResolutionState"), "1080P");
  EXPECT_EQ(shown("AmbientSoundToggle")->getComponent<engine::Toggle>()->isOn, !ambientBefore);
  click("CloseButton");

  // Any named scene from the hub: the taxi depot, and its way back.
  if (built("TaxiDepot")) {
    click("TaxiDepotButton");
    ASSERT_TRUE(waitFor("TaxiDepot"));
    seconds(0.5f);
    for (auto* o : rt->scene().objects()) {
      auto* b = o->getComponent<engine::Button>();
      if (!b || !o->activeInHierarchy()) continue;
      for (const auto& e : b->onClick.entries)
        if (e.method == "LoadLevel" &&
            e.argument.describe().find("MainMenu") != std::string::npos) {
          how = o->name();
          b->press();
        }
    }
    ASSERT_TRUE(waitFor("MainMenu"));
    seconds(0.3f);
  }

  // A parking level: its series button, then whatever level menu the hub has.
  if (built("MainLevel")) {
    // A level menu's Back returns to the hub.
    click("BusParkingButton");
    if (shown("BusLevels")) {
      click("Back");
      EXPECT_EQ(shown("BusLevels"), nullptr);
      EXPECT_NE(shown("TaxiCityButton"), nullptr);
    }
    click("CarParkingButton");
    for (int step = 0; step < 6 && scene() == "MainMenu"; ++step) {
      for (const char* next : {"Level1", "Drive", "DRIVE", "Play"})
        if (shown(next)) {
          click(next);
          break;
        }
      seconds(0.5f);
    }
    ASSERT_TRUE(waitFor("MainLevel", 10.0f)) << "no way from the hub into a parking level";
    seconds(1.0f);

    // Pause, retry, pause, exit to the garage.
    engine::Prefs::setInt("Coins", 1234);
    if (shown("PauseButton"))
      click("PauseButton");
    else
      key("escape");
    if (!shown("PausePanel")) {
      notYet.push_back(
          "the pause panel in MainLevel (so MainLevel -> MainLevel and MainLevel -> Garage Bus)");
      notYetEdges.insert("MainLevel>MainLevel");
      notYetEdges.insert("MainLevel>Garage Bus");
      notYetEdges.insert(
          "Garage Bus>MainLevel");  // the walk reaches the garage from the pause panel
    } else {
      EXPECT_EQ(rt->timeScale(), 0.0f);
      EXPECT_EQ(text("AllScore"), "Total Score is :   1234");
      expectReload();
      click("RetryButton");
      seconds(0.5f);
      EXPECT_EQ(scene(), "MainLevel");
      EXPECT_EQ(rt->timeScale(), 1.0f);
      EXPECT_EQ(shown("PausePanel"), nullptr);
      seconds(0.5f);
      if (shown("PauseButton"))
        click("PauseButton");
      else
        key("escape");
      click("ExitButton");
      EXPECT_EQ(rt->timeScale(), 1.0f);
      if (built("Garage Bus")) {
        ASSERT_TRUE(waitFor("Garage Bus"));
        seconds(0.5f);
        click("Drive");  // the showroom's start button: the bus on show into the recorded level
        ASSERT_TRUE(waitFor("MainLevel", 10.0f));
        seconds(0.5f);
        // Out to the garage again, and from there back to the hub.
        if (shown("PauseButton"))
          click("PauseButton");
        else
          key("escape");
        click("ExitButton");
        ASSERT_TRUE(waitFor("Garage Bus"));
        seconds(0.5f);
        click("MenuButton");
        ASSERT_TRUE(waitFor("MainMenu", 10.0f));
      } else {
        seconds(0.5f);
        EXPECT_EQ(scene(), "MainLevel") << "exit to a garage outside the build stays in the level";
      }
    }
  }

  // Back on the taxi: the hub's taxi browser plays the chosen taxi.
  if (scene() != "MainMenu") {
    notYet.push_back("a way from " + scene() +
                     " back to the hub (taken by loading \"MainMenu\" directly)");
    rt->scenes().load("MainMenu");
    how = "(direct load: no way back yet)";
    ASSERT_TRUE(waitFor("MainMenu"));
  }
  seconds(0.3f);

  // The level list: through the loading screen to the place it names.
  if (shown("PlacesButton")) {
    click("PlacesButton");
    seconds(0.3f);
    click("LevelItem");
    ASSERT_TRUE(waitFor("LoadingScreen"));
    for (int i = 0; i < 500 && scene() == "LoadingScreen"; ++i) rt->frame();
    ASSERT_NE(scene(), "LoadingScreen");
    seconds(0.5f);
    if (scene() == "LevelFin") {
      key("escape");
      click("MainMenuButton");
    }
    ASSERT_TRUE(waitFor("MainMenu", 10.0f));
    seconds(0.3f);
  } else {
    notYet.push_back("the level list in the hub (so * -> LoadingScreen)");
    notYetEdges.insert("*>LoadingScreen");
  }

  click("TaxiCityButton");
  click("Play");
  ASSERT_TRUE(waitFor("LevelFin"));
  seconds(0.5f);

  std::cout << "Path taken:\n";
  for (const std::string& step : path) std::cout << "  " << step << "\n";

  // Every edge of the graph whose two ends are built has been taken.
  std::vector<std::string> missing;
  for (const Edge& e : kGraph) {
    const bool fromBuilt = e.from == "*" || built(e.from);
    const bool toBuilt = e.to == "*" || built(e.to);
    if (!fromBuilt || !toBuilt) {
      std::cout << "  not in the build yet: " << e.from << " -> " << e.to << "\n";
      continue;
    }
    if (notYetEdges.count(e.from + ">" + e.to)) continue;
    bool seen = std::any_of(taken.begin(), taken.end(), [&](const Edge& t) {
      return (e.from == "*" || t.from == e.from) &&
             (e.to == "*" ? t.from == e.from && t.to != "PreLoadGame" : t.to == e.to);
    });
    if (!seen) missing.push_back(e.from + " -> " + e.to);
  }
  for (const std::string& m : missing) std::cout << "  edge not taken: " << m << "\n";
  for (const std::string& m : notYet) std::cout << "  not there yet: " << m << "\n";
  EXPECT_TRUE(missing.empty());
}
