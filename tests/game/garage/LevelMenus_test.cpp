// Level selection and loading: first run, the level menu's locks, best
// times and night switch, the level loader, the level list entries, the
// fader and the loading screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GarageTestSupport.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/garage/LevelSelect.h"
#include "game/garage/LevelSelectItem.h"
#include "game/garage/MainUtility.h"
#include "game/garage/StartLevelButton.h"
#include "platform/loading_screen/LoadingScreen.h"

namespace {

// Runs on the shipped content folder instead of the test fixtures, so that installContent can
// supply the real scenes and templates. Every test gets a new fixture with its own runtime and
// in-memory store.
struct Menus : ::testing::Test {
  engine::Runtime rt{garagetest::options("content")};
  void load(const std::string& json) {
    std::string err;
    // A failed ASSERT only returns from this helper, and the test body goes on. That is also why
    // the helper must return void.
    ASSERT_TRUE(engine::loadSceneFromString(rt.scene(), json, "menus_test.json", err)) << err;
  }
  // Finds inactive objects too, which the lock and menu checks rely on. An unknown name throws,
  // and that fails the test.
  engine::SceneObject& obj(const std::string& name) {
    for (auto* o : rt.scene().objects())
      if (o->name() == name) return *o;
    throw std::runtime_error(name);
  }
  std::string text(const std::string& name) { return obj(name).getComponent<engine::Text>()->text; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame();
  }
};

TEST_F(Menus, FirstRunStoresTheStartingValuesOnceAndAfterAWipeAgain) {
  load(
      R"({"objects": [{"id": "u", "name": "u", "components": [{"type": "MainUtility", "startingScore": 900}]}]})");
  // No frame has run yet: loading the component is enough to store the values.
  for (const char* key : {"CarLevelNum", "BusLevelNum", "TruckLevelNum"})
    EXPECT_EQ(engine::Prefs::getInt(key), 1);
  // 3 is the stored form of "yes"; the tests below use the same value for an owned vehicle and for
  // night mode switched on.
  for (const char* key : {"FirstRun", "AmbientSound", "Sea", "Car0", "Bus0", "Truck0"})
    EXPECT_EQ(engine::Prefs::getInt(key), 3);
  EXPECT_EQ(engine::Prefs::getInt("Coins"), 900);
  // Stands for coins spent since the first run. It differs from the starting 900, so a second
  // write would show.
  engine::Prefs::setInt("Coins", 50);
  MainUtility::storeFirstRunValues(900);
  EXPECT_EQ(engine::Prefs::getInt("Coins"), 50) << "only on the first run";
  // The wipe removes the FirstRun mark as well, so the next call counts as a first run. The new
  // amount of 1400 proves that the values were written afresh.
  engine::Prefs::deleteAll();
  MainUtility::storeFirstRunValues(1400);
  EXPECT_EQ(engine::Prefs::getInt("Coins"), 1400);
}

// Builds a scene with one bus LevelSelect and, for each level, a lock and a best-time text under
// matching numbers. The night toggle calls SetNightMode back on the menu. Names with "@" refer to
// object ids, and those objects may come later in the list.
std::string levelMenu(int levels) {
  std::string s =
      R"({"objects": [{"id": "sel", "name": "sel", "components": [{"type": "LevelSelect", "vehicleType": "Bus",
      "LevelSelectMenu": "@levels", "CarSelectMenu": "@vehicles", "nightMode": "@night", "Locks": [)";
  for (int i = 0; i < levels; ++i)
    s += std::string(i ? "," : "") + "\"@lock" + std::to_string(i) + "\"";
  s += R"(], "bestTime": [)";
  for (int i = 0; i < levels; ++i)
    s += std::string(i ? "," : "") + "\"@best" + std::to_string(i) + "\"";
  s +=
      R"(]}]}, {"id": "levels", "name": "levels"}, {"id": "vehicles", "name": "vehicles", "active": false},
      {"id": "night", "name": "night", "components": [{"type": "Toggle", "isOn": false,
        "onValueChanged": [{"target": "@sel", "component": "LevelSelect", "method": "SetNightMode"}]}]})";
  for (int i = 0; i < levels; ++i) {
    s += R"(, {"id": "lock)" + std::to_string(i) + R"(", "name": "lock)" + std::to_string(i) +
         R"("})";
    // The texts are created without content, so whatever they show later was put there by the
    // menu.
    s += R"(, {"id": "best)" + std::to_string(i) + R"(", "name": "best)" + std::to_string(i) +
         R"(", "components": [{"type": "Text"}]})";
  }
  return s + "]}";
}

TEST_F(Menus, LevelMenuUnlocksShowsBestTimesAndRecordsTheChosenLevel) {
  // The number is a count and the levels are numbered from 0: 2 opens levels 0 and 1 and leaves 2
  // and 3 locked.
  engine::Prefs::setInt("BusLevelNum", 2);
  // Seconds are cut, not rounded, and both parts are padded to two digits: 7.8 shows as 07 and 9.5
  // as 09.
  const struct {
    int level;
    float m, s;
    const char* shown;
  } times[] = {{0, 4, 7.8f, "04:07"}, {1, 12, 30, "12:30"}, {2, 0, 9.5f, "00:09"}};
  for (const auto& t : times) {
    engine::Prefs::setFloat("BusMinutes" + std::to_string(t.level), t.m);
    engine::Prefs::setFloat("BusSeconds" + std::to_string(t.level), t.s);
  }
  load(levelMenu(4));
  frames(1);
  for (const auto& t : times) EXPECT_EQ(text("best" + std::to_string(t.level)), t.shown);
  // Level 3 has no stored time, so both parts fall back to zero.
  EXPECT_EQ(text("best3"), "00:00");
  EXPECT_FALSE(obj("lock0").activeSelf());
  EXPECT_FALSE(obj("lock1").activeSelf());
  EXPECT_TRUE(obj("lock2").activeSelf());
  auto& sel = *rt.scene().findComponent<LevelSelect>();
  sel.LoadLevel(2);  // locked: ignored
  EXPECT_FALSE(engine::Prefs::hasKey("BusLevelID"));
  EXPECT_TRUE(obj("levels").activeSelf());
  // An open level records its index and the series, then swaps the level menu for the vehicle
  // menu.
  sel.LoadLevel(1);
  EXPECT_EQ(engine::Prefs::getInt("BusLevelID"), 1);
  EXPECT_EQ(engine::Prefs::getInt("ParkingSeries"), 1) << "the level scene plays this series";
  EXPECT_TRUE(obj("vehicles").activeSelf());
  EXPECT_FALSE(obj("levels").activeSelf());
}

TEST_F(Menus, MoreUnlockedLevelsThanLocksClearsThemAll) {
  // Nine open levels against three locks: the unlocking has to stop at the end of the lock list.
  engine::Prefs::setInt("BusLevelNum", 9);
  load(levelMenu(3));
  frames(1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(obj("lock" + std::to_string(i)).activeSelf());
}

TEST_F(Menus, NightSwitchIsSavedAFifthOfAMomentLater) {
  // The toggle is off in the scene text, so finding it on below proves that the stored value was
  // applied.
  engine::Prefs::setInt("NightMode", 3);
  load(levelMenu(1));
  frames(1);
  auto& toggle = *obj("night").getComponent<engine::Toggle>();
  EXPECT_TRUE(toggle.isOn) << "shown as stored";
  toggle.setIsOn(false);
  frames(10);  // 0.2 s
  EXPECT_EQ(engine::Prefs::getInt("NightMode"), 3);
  // The two checks bracket the delay: the old value is still stored 0.2 s after the change, and
  // the new one is there by 0.5 s.
  frames(15);  // 0.5 s after the change
  EXPECT_EQ(engine::Prefs::getInt("NightMode"), 0);
}

// All three levels start inactive, so an active one can only come from the loader. 3 is one past
// the end and -1 lies before the start; both leave every level off.
TEST_F(Menus, LevelLoaderActivatesTheRecordedLevelOnly) {
  const struct {
    int stored;
    int active;  // -1: none
  } cases[] = {{0, 0}, {2, 2}, {3, -1}, {-1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    rt.scene().destroyAll();
    // Must be stored before the scene loads, since the loader reads it then: the checks below run
    // without a single frame.
    engine::Prefs::setInt("TruckLevelID", c.stored);
    load(R"({"objects": [{"id": "loader", "name": "loader", "components": [{"type": "LevelLoader",
        "vehicleType": "Truck", "Levels": ["@l0", "@l1", "@l2"]}]},
        {"id": "l0", "name": "l0", "active": false}, {"id": "l1", "name": "l1", "active": false},
        {"id": "l2", "name": "l2", "active": false}]})");
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(obj("l" + std::to_string(i)).activeSelf(), i == c.active) << i;
  }
}

// A complete list entry for the two tests that follow. The Fader is there for loadThisLevel, which
// fades before the scene changes.
const char* kItem =
    R"({"objects": [{"id": "item", "name": "item", "components": [{"type": "LevelSelectItem",
    "LevelImage": "@img", "levelCount": "@count", "levelName": "@name", "levelSubName": "@sub", "lockIcon": "@lock"}]},
    {"id": "img", "name": "img", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"id": "count", "name": "count", "components": [{"type": "Text"}]},
    {"id": "name", "name": "name", "components": [{"type": "Text"}]},
    {"id": "sub", "name": "sub", "components": [{"type": "Text"}]},
    {"id": "lock", "name": "lock"},
    {"id": "fader", "name": "fader", "components": [{"type": "Fader"}]}]})";

TEST_F(Menus, LevelItemShowsItsRecordAndHidesAnAbsentSubName) {
  const struct {
    bool hasSub;
    bool locked;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    rt.scene().destroyAll();
    load(kItem);
    auto& item = *rt.scene().findComponent<LevelSelectItem>();
    // The null picture is accepted, so the texts and flags can be tested without loading an image.
    item.setLevelItem(nullptr, 3, "Harbour", c.hasSub, "At dawn", "MainMenu", c.locked);
    EXPECT_EQ(text("count"), "3");
    EXPECT_EQ(text("name"), "Harbour");
    EXPECT_EQ(obj("sub").activeSelf(), c.hasSub);
    // The sub-name's text is compared only when it is shown; in the other case only its hiding
    // matters.
    if (c.hasSub) {
      EXPECT_EQ(text("sub"), "At dawn");
    }
    EXPECT_EQ(obj("lock").activeSelf(), c.locked);
    EXPECT_EQ(item.isLocked, c.locked);
    EXPECT_EQ(item.levelToLoad, "MainMenu");
  }
}

TEST_F(Menus, AnEntryFadesIntoTheLoadingScreenWhichLoadsItsSceneWithAMovingBar) {
  std::string err;
  ASSERT_TRUE(engine::installContent(rt, err)) << err;
  load(kItem);
  auto& item = *rt.scene().findComponent<LevelSelectItem>();
  // The locked entry is tried first, while the store has no key yet, so that hasKey can show that
  // nothing was written.
  item.setLevelItem(nullptr, 1, "Locked", false, "", "MainMenu", true);
  item.loadThisLevel();
  EXPECT_FALSE(engine::Prefs::hasKey("sceneToLoad")) << "a locked entry does nothing";
  item.setLevelItem(nullptr, 1, "Hub", false, "", "MainMenu", false);
  item.loadThisLevel();
  EXPECT_EQ(engine::Prefs::getString("sceneToLoad"), "MainMenu");
  // 45 frames are 0.9 s, just before the end of the fade; the 10 after them bring it to 1.1 s,
  // just past it.
  frames(45);
  EXPECT_EQ(rt.scenes().activeSceneName(), "") << "the fade takes a second";
  frames(10);
  ASSERT_EQ(rt.scenes().activeSceneName(), "LoadingScreen");
  std::vector<float> bar;
  // The limit of 200 frames, 4 s, makes a load that never ends fail the checks below instead of
  // hanging the test.
  for (int i = 0; i < 200 && rt.scenes().activeSceneName() == "LoadingScreen"; ++i) {
    if (auto* screen = rt.scene().findComponent<LoadingScreen>())
      bar.push_back(screen->shownProgress());
    rt.frame();
  }
  EXPECT_EQ(rt.scenes().activeSceneName(), "MainMenu");
  EXPECT_FALSE(engine::Prefs::hasKey("sceneToLoad")) << "the loading screen deletes the key";
  // Has to stop the test when it fails, because the checks below index bar[1] and call back().
  ASSERT_GT(bar.size(), 10u) << "the bar is on screen long enough to be seen";
  for (size_t i = 1; i < bar.size(); ++i) EXPECT_GE(bar[i], bar[i - 1]);
  EXPECT_LT(bar[1], 0.2f);
  EXPECT_GT(bar.back(), 0.9f);
}

// The shipped level list: every open entry leads to a scene of the build
// and shows a picture; a tap on one whose scene is missing would do nothing.
TEST_F(Menus, EveryOpenPlaceOfTheShippedListLeadsToABuiltSceneWithItsPicture) {
  std::string err;
  ASSERT_TRUE(engine::installContent(rt, err)) << err;
  load(R"({"objects": [{"template": "templates/menus/parking_levels.json", "id": "menus"}]})");
  auto* list = rt.scene().findComponent<LevelItemList>(true);
  ASSERT_NE(list, nullptr);
  int open = 0;
  for (const LevelItemsConfiguration& place : list->levels) {
    SCOPED_TRACE(place.levelName);
    // A locked entry does nothing when tapped, so its scene need not exist.
    if (place.isLocked) continue;
    ++open;
    EXPECT_TRUE(rt.scenes().canLoad(place.levelToLoad)) << place.levelToLoad;
    EXPECT_NE(place.levelImage, nullptr);
  }
  // Without a minimum, an empty or fully locked list would pass with nothing checked.
  EXPECT_GE(open, 3);
}

TEST_F(Menus, LoadingScreenFallsBackToTheMainMenuWithoutAKey) {
  std::string err;
  ASSERT_TRUE(engine::installContent(rt, err)) << err;
  rt.scenes().load("LoadingScreen");
  // Gives the requested scene time to load and its component time to choose the target.
  frames(2);
  auto* screen = rt.scene().findComponent<LoadingScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->target(), "MainMenu");
}

TEST_F(Menus, LoadingScreenShowsThePictureRecordedForItsScene) {
  std::string err;
  ASSERT_TRUE(engine::installContent(rt, err)) << err;
  // The key must be stored before the loading screen opens, since the screen takes its target from
  // it.
  engine::Prefs::setString("sceneToLoad", "MainLevelNight");
  rt.scenes().load("LoadingScreen");
  frames(2);
  auto* screen = rt.scene().findComponent<LoadingScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->target(), "MainLevelNight");
  auto* picture = screen->picture.get();
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->sprite, nullptr);
  EXPECT_EQ(picture->sprite->name, "textures/loading_parking_night.tga");
}

// The showroom stores the vehicle last browsed, owned or not; the vehicle
// menu's DRIVE must not start the level with a locked one.
TEST(VehicleMenu, NamesAndDrivesTheChosenVehicleOnlyWhenItIsOwned) {
  const struct {
    int stored;
    bool owned;
    const char* shown;
    int driven;
  } cases[] = {
      {2, true, "Coach", 2},
      {2, false, "City", 0},
      {0, true, "City", 0},
      {7, true, "City", 0},  // beyond the list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new World for each case brings an empty store and reset shared state, so no vehicle stays
    // owned from the case before.
    garagetest::World w;
    // The first bus is owned in every case, because it is what the menu falls back to.
    engine::Prefs::setInt("Bus0", 3);
    engine::Prefs::setInt("BusID", c.stored);
    // For a stored 7 this marks the bus as owned, so only the length of the three-name list can
    // turn it down.
    engine::Prefs::setInt("Bus" + std::to_string(c.stored), c.owned ? 3 : 0);
    engine::Prefs::setInt("BusLevelID", 1);
    w.load(R"({"objects": [
      {"id": "menu", "name": "menu", "active": false, "components": [{"type": "StartLevelButton",
        "vType": "Bus", "vehicleNames": ["City", "Double", "Coach"], "VehicleName": "@name",
        "levelTitles": ["LEVEL 1: Lot", "LEVEL 2: Lane"], "LevelTitle": "@level"}]},
      {"id": "name", "name": "name", "components": [{"type": "Text", "text": "City"}]},
      {"id": "level", "name": "level", "components": [{"type": "Text", "text": "LEVEL 1: Lot"}]}]})");
    // The menu is loaded inactive and switched on here, as when a player opens it; the names are
    // filled in at this point, with no frame run.
    w.obj("menu").setActive(true);
    EXPECT_EQ(w.text("name"), c.shown);
    // Level indices start at 0, so the stored 1 picks the second title.
    EXPECT_EQ(w.text("level"), "LEVEL 2: Lane");
    // Play must also write the vehicle that was shown back to the store: an unowned 2 becomes 0.
    w.the<StartLevelButton>("menu").Play();
    EXPECT_EQ(engine::Prefs::getInt("BusID"), c.driven) << "the level spawns this one";
  }
}

// A level reached without DRIVE (the places list, a retry after browsing
// the showroom) drives an owned vehicle, never the one browsed last.
TEST(ParkingLevel, SpawnsTheStoredVehicleOnlyWhenItIsOwned) {
  const struct {
    int stored;
    bool owned;
    int driven;
  } cases[] = {{0, true, 0}, {1, false, 0}, {1, true, 1}};
  // Holds the player's name from the first case, which stores 0. The later cases compare with it,
  // so that case has to stay first.
  std::string firstBus;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + (c.owned ? " owned" : " not owned"));
    garagetest::World w("content");
    std::string err;
    ASSERT_TRUE(engine::installContent(w.rt, err)) << err;
    // Series 1 is the one the bus menu records, so the level reads the Bus keys set below.
    engine::Prefs::setInt("ParkingSeries", 1);
    engine::Prefs::setInt("Bus0", 3);
    engine::Prefs::setInt("BusID", c.stored);
    if (c.stored > 0) engine::Prefs::setInt("Bus" + std::to_string(c.stored), c.owned ? 3 : 0);
    w.rt.scenes().load("MainLevel");
    // Makes the requested scene change happen now, so that the next frame already runs in the
    // level.
    w.rt.scenes().applyPending();
    w.rt.frame();
    EXPECT_EQ(engine::Prefs::getInt("BusID"), c.driven);
    engine::SceneObject* player = w.rt.scene().findWithTag("Player");
    ASSERT_NE(player, nullptr);
    if (c.stored == 0) firstBus = player->name();
    if (c.driven == 0) {
      EXPECT_EQ(player->name(), firstBus);
    } else {
      EXPECT_NE(player->name(), firstBus);
    }
  }
}

}  // namespace
