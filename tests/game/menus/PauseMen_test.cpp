/*
 * Checks pausing, the ways out of a paused level, and the texts shown when an entry is hovered.
 * Pausing works through the runtime's time scale: Pause sets it to 0, and Resume, Retry and Exit
 * set it back to 1 within the call. A scene change follows a frame later, so the tests check texts
 * and time scale first and the scene name afterwards. The hover texts are tested by calling
 * PauseMenuOptions directly, without a pointer.
 */
#include "game/menus/PauseMen.h"

#include "engine/ui/Text.h"
#include "tests/game/menus/MenuTestSupport.h"

namespace {

using menutest::MenuWorld;

// The panel starts inactive, as in a running level. Tests can still reach its component, because
// obj() searches the scene's objects without regard to their active state.
constexpr const char* kLevel = R"(
  {"id": "pause", "name": "Pause", "components": [
    {"type": "PauseMen", "PauseMenu": "@panel", "LoadingText": "@loading", "AllScore": "@score"}]},
  {"id": "panel", "name": "Panel", "active": false, "components": [
    {"type": "PauseMenuOptions", "SelectedItemText": "@item", "SelectedItemInfoText": "@info", "OptionsContainer": "@options"}]},
  {"id": "score", "name": "Score", "components": [{"type": "Text"}]},
  {"id": "loading", "name": "Loading", "components": [{"type": "Text"}]},
  {"id": "item", "name": "Item", "components": [{"type": "Text"}]},
  {"id": "info", "name": "Info", "components": [{"type": "Text"}]},
  {"id": "options", "name": "Options", "components": []},
  {"id": "car", "name": "Car", "components": []})";

struct PauseWorld : MenuWorld {
  PauseWorld() {
    addScene("MainLevel", scene("MainLevel", kLevel));
    addScene("Garage Bus", scene("Garage Bus", R"({"id": "g", "name": "Showroom"})"));
    start("MainLevel");
    frames(1);
  }
  PauseMen& pause() { return comp<PauseMen>("Pause"); }
  std::string text(const std::string& name) { return comp<engine::Text>(name).text; }
};

}  // namespace

TEST(PauseMen, PauseShowsTheCoinsAndStopsTimeUntilResumed) {
  PauseWorld w;
  engine::Prefs::setInt("Coins", 1234);
  w.pause().Pause();
  EXPECT_TRUE(w.active("Panel"));
  EXPECT_EQ(w.text("Score"), "Total Score is :   1234");
  EXPECT_EQ(w.rt.timeScale(), 0.0f);
  // Frames keep running at time scale 0, and they must not close the panel.
  w.frames(3);
  EXPECT_TRUE(w.active("Panel"));
  w.pause().Resume();
  EXPECT_FALSE(w.active("Panel"));
  EXPECT_EQ(w.rt.timeScale(), 1.0f);
}

TEST(PauseMen, RetryRestartsTheLevelAtNormalSpeed) {
  PauseWorld w;
  w.obj("Car").setName("Moved");  // a mark the reload must wipe
  w.pause().Pause();
  w.pause().Retry();
  // Read before the frame, while the old scene and its loading text still exist.
  EXPECT_EQ(w.text("Loading"), "Please Wait...");
  EXPECT_EQ(w.rt.timeScale(), 1.0f);
  w.frames(1);
  EXPECT_EQ(w.sceneName(), "MainLevel");
  // obj() throws for an unknown name, so finding "Car" shows that the level was built afresh and
  // the renamed object is gone.
  EXPECT_NO_THROW(w.obj("Car"));
  EXPECT_FALSE(w.active("Panel"));
  // Game time runs again in the new scene.
  const double before = w.rt.time();
  // Five frames are 0.1 seconds at normal speed. With the time scale still at 0 the clock would
  // not have moved.
  w.frames(5);
  EXPECT_GT(w.rt.time(), before);
}

TEST(PauseMen, ExitGoesToTheGarageAtNormalSpeed) {
  PauseWorld w;
  w.pause().Pause();
  w.pause().Exit();
  EXPECT_EQ(w.text("Loading"), "Please Wait...");
  EXPECT_EQ(w.rt.timeScale(), 1.0f);
  w.frames(1);
  EXPECT_EQ(w.sceneName(), "Garage Bus");
}

TEST(PauseMen, ExitToAGarageOutsideTheBuildStaysInTheLevel) {
  PauseWorld w;
  // Not in the build list, so Exit has no scene to go to. Time must run again all the same, or the
  // player would be left in a frozen level.
  w.pause().garageName = "Nowhere";
  w.pause().Pause();
  w.pause().Exit();
  w.frames(2);
  EXPECT_EQ(w.sceneName(), "MainLevel");
  EXPECT_EQ(w.rt.timeScale(), 1.0f);
}

TEST(PauseMenuOptions, HoverNamesTheEntryAndExplainsOnlyKnownOnes) {
  PauseWorld w;
  auto& hover = w.comp<PauseMenuOptions>("Panel");
  // Called by hand, since this test never opens the panel.
  hover.Init();
  EXPECT_EQ(w.text("Item"), "Resume");
  EXPECT_EQ(w.text("Info"), "Resumes the Game.");
  EXPECT_FALSE(w.obj("Options").activeSelf());
  // The steps form a chain. "Retry" follows "Options" so that there is a text and a visible
  // container to keep, and the second "Options" shows the container again so that "Load Game" has
  // something to hide.
  struct Step {
    const char* name;
    const char* item;  // shown after the hover
    const char* info;
    bool options;
  };
  // Each step starts where the previous one left the texts.
  const Step steps[] = {
      {"Options", "Options", "Change graphics Options.", true},
      {"Retry", "Retry", "Change graphics Options.", true},  // unknown: info and container kept
      {"Main Menu", "Main Menu", "Go back to Main Menu.", false},
      {"", "", "Go back to Main Menu.", false},  // empty: only the name changes
      {"Options", "Options", "Change graphics Options.", true},
      {"Load Game", "Load Game", "Load previously Saved Game.", false},
      {"resume", "resume", "Load previously Saved Game.", false},  // names are exact
      {"Resume", "Resume", "Resumes the Game.", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    hover.OnHoverTextChange(s.name);
    EXPECT_EQ(w.text("Item"), s.item);
    EXPECT_EQ(w.text("Info"), s.info);
    EXPECT_EQ(w.obj("Options").activeSelf(), s.options);
  }
}
