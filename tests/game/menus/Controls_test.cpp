/*
 * Tests the layout switch, the choice of control scheme with its marks, and the drop-down menu, in
 * small scenes registered by name with MenuWorld. The components' methods are called directly, and
 * a frame follows where the effect needs a tick or a scene change. The layout and the scheme are
 * kept in the preferences, which is how a choice reaches the next scene load.
 */
#include "game/menus/Controls.h"

#include "game/menus/TOPMENU.h"
#include "tests/game/menus/MenuTestSupport.h"

namespace {

using menutest::MenuWorld;

// All six layout objects start active, so a single pair shows only after ChangeUi has switched the
// others off.
constexpr const char* kCity = R"(
  {"id": "ui", "name": "ChangeUi", "components": [
    {"type": "ChangeUi", "UIR": "@uir", "UIL": "@uil", "AUI": "@aui", "MUIR": "@muir", "MUIL": "@muil", "MAUI": "@maui"}]},
  {"id": "uir", "name": "UIR"}, {"id": "uil", "name": "UIL"}, {"id": "aui", "name": "AUI"},
  {"id": "muir", "name": "MUIR"}, {"id": "muil", "name": "MUIL"}, {"id": "maui", "name": "MAUI"},
  {"id": "top", "name": "Top", "components": [{"type": "TOPMENU", "topmenub": "@drop"}]},
  {"id": "drop", "name": "DropDown", "active": false})";

struct CityWorld : MenuWorld {
  CityWorld() {
    addScene("LevelFin", scene("LevelFin", kCity));
    addScene("PreLoadGame", scene("PreLoadGame", R"({"id": "r", "name": "Relay"})"));
    addScene("PreLoadMenu", scene("PreLoadMenu", R"({"id": "r", "name": "Relay"})"));
  }
  // Which layout's pair is on: 0, 1, 2, or -1 for none or a mix.
  int shown() {
    const char* pairs[3][2] = {{"UIR", "MUIR"}, {"UIL", "MUIL"}, {"AUI", "MAUI"}};
    int on = -1;
    for (int l = 0; l < 3; ++l) {
      bool a = active(pairs[l][0]), b = active(pairs[l][1]);
      if (a != b) return -1;
      if (a) {
        // A second complete pair counts as a mix too, just like half a pair above.
        if (on >= 0) return -1;
        on = l;
      }
    }
    return on;
  }
};

}  // namespace

TEST(ChangeUi, ThreeClicksCycleTheLayoutsAndTheStoredThreeReadsAsZero) {
  CityWorld w;
  w.start("LevelFin");
  w.frames(1);
  EXPECT_EQ(w.shown(), 0);
  auto& ui = w.comp<ChangeUi>("ChangeUi");
  const int expected[] = {1, 2, 0};
  for (int layout : expected) {
    ui.UIClick();
    w.frames(1);
    EXPECT_EQ(w.shown(), layout);
  }
  // The third click saves 3 although layout 0 is on display, so whoever reads this key has to wrap
  // the value.
  EXPECT_EQ(engine::Prefs::getInt("CUIRmember"), 3);

  // Next start: 3 is outside 0..2, so the first frame shows nothing and the
  // first tick wraps it to layout 0.
  w.rt.scenes().load("LevelFin");
  w.frames(2);  // the load, then the new scene's first frame
  EXPECT_EQ(w.comp<ChangeUi>("ChangeUi").CUIR, 0);
  EXPECT_EQ(w.shown(), 0);
}

TEST(ChangeUi, TheStoredLayoutIsShownAtStart) {
  for (int stored : {1, 2}) {
    // A new world for each value keeps the rounds apart, and the value is stored before the start
    // so that the first frame already finds it.
    CityWorld w;
    engine::Prefs::setInt("CUIRmember", stored);
    w.start("LevelFin");
    w.frames(1);
    EXPECT_EQ(w.shown(), stored);
  }
}

TEST(ControllSelection, StoresTheSchemeAndClosesWhatItIsGiven) {
  CityWorld w;
  w.start("LevelFin");
  w.frames(1);
  ControllSelection pick;
  for (int n : {1, 2, 0}) {
    pick.SelectControl(n);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Prefs::getInt("Controll", -1), n);
  }
  pick.SetFalse(&w.obj("UIR"));
  EXPECT_FALSE(w.active("UIR"));
  pick.SetFalse(nullptr);
}

// The parking panel marks the scheme in use each time it opens: none when
// the stored value names no scheme.
TEST(ControlChoiceMark, ThePanelMarksTheStoredSchemeWhenItOpens) {
  MenuWorld w;
  std::string buttons;
  for (int n = 0; n < 3; ++n) {
    // For n = 0 this gives button b0 with choice 0, whose mark "@b0m" refers to its own inactive
    // child b0m.
    const std::string b = "b" + std::to_string(n);
    buttons += std::string(n ? ", " : "") + R"({"id": ")" + b + R"(", "name": ")" + b +
               R"(", "components": [{"type": "ControlChoiceMark", "choice": )" + std::to_string(n) +
               R"(, "mark": "@)" + b + R"(m"}], "children": [{"id": ")" + b + R"(m", "name": ")" +
               b + R"(m", "active": false}]})";
  }
  w.addScene("MainMenu", MenuWorld::scene("MainMenu", R"({"id": "panel", "name": "Panel", "active": false,
    "components": [{"type": "ControllSelection"}], "children": [)" +
                                                        buttons + "]}"));
  w.start("MainMenu");
  w.frames(1);
  // The value 5 comes last, right after b1 was marked, so it also proves that an old mark is taken
  // away.
  struct Case {
    int stored;
    const char* marked;  // the button whose mark shows, or "" for none
  } cases[] = {{0, "b0"}, {2, "b2"}, {1, "b1"}, {5, ""}};
  auto& pick = w.comp<ControllSelection>("Panel");
  for (const Case& c : cases) {
    pick.SelectControl(c.stored);
    // The scheme was stored while the panel was closed and no frame runs before the check, so
    // opening the panel must itself refresh the marks.
    w.obj("Panel").setActive(true);
    for (const char* b : {"b0", "b1", "b2"})
      EXPECT_EQ(w.active(std::string(b) + "m"), std::string(b) == c.marked)
          << "stored " << c.stored << ", button " << b;
    pick.SetFalse(&w.obj("Panel"));
  }
}

TEST(TOPMENU, DropDownOpensClosesAndLeadsBackToTheHubOrARestart) {
  CityWorld w;
  w.start("LevelFin");
  w.frames(1);
  auto& top = w.comp<TOPMENU>("Top");
  top.TopMenuuOPen();
  EXPECT_TRUE(w.active("DropDown"));
  top.TopMenuuClose();
  EXPECT_FALSE(w.active("DropDown"));
  top.BackGame();
  w.frames(1);
  EXPECT_EQ(w.sceneName(), "PreLoadGame");
  w.rt.scenes().load("LevelFin");
  w.frames(1);
  // The earlier reference `top` belongs to the scene that was left, so the component is looked up
  // again in the reloaded one.
  w.comp<TOPMENU>("Top").BackMENU();
  w.frames(1);
  EXPECT_EQ(w.sceneName(), "PreLoadMenu");
}
