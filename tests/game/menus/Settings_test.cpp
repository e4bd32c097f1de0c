/*
 * Checks both ends of the stored options: SettingsLoader applies them to a level, and the Settings
 * panel shows and changes them. The two meet only in Prefs, where 3 means on for the sound, sea
 * and grading options. A toggle is stored after a delay in game time, while quality and resolution
 * are stored at once. Stored values have to be set before the scene starts, because they are read
 * as it opens.
 */
#include "game/menus/Settings.h"

#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "tests/game/menus/MenuTestSupport.h"

namespace {

using menutest::MenuWorld;

// The clip is set to play on awake, so the silent cases pass only if the loader stops it or keeps
// it from starting.
constexpr const char* kLevel = R"(
  {"id": "loader", "name": "Loader", "components": [
    {"type": "SettingsLoader", "AmbiantSound": "@ambient", "Sea": "@sea"}]},
  {"id": "ambient", "name": "Ambient", "components": [
    {"type": "AudioSource", "clip": "audio/ambience.sfx.json", "loop": true, "playOnAwake": true}]},
  {"id": "sea", "name": "Sea", "components": [
    {"type": "MeshRenderer", "mesh": "builtin/quad", "material": "materials/ground.json"}]})";

// Each toggle reports to the panel through a method named in the JSON, so setIsOn in a test runs
// the whole path down to the store. The texts start as "-", which makes a label that was never
// filled in easy to spot.
constexpr const char* kPanel = R"(
  {"id": "panel", "name": "Panel", "components": [
    {"type": "Settings", "AmbientSound": "@t1", "Sea": "@t2", "amplifyColor": "@t3",
     "resolutionState": "@res", "qualityState": "@quality"}]},
  {"id": "t1", "name": "AmbientToggle", "components": [{"type": "Toggle", "isOn": false,
    "onValueChanged": [{"target": "@panel", "component": "Settings", "method": "Set_AmbientSound"}]}]},
  {"id": "t2", "name": "SeaToggle", "components": [{"type": "Toggle", "isOn": false,
    "onValueChanged": [{"target": "@panel", "component": "Settings", "method": "Set_Sea"}]}]},
  {"id": "t3", "name": "GradingToggle", "components": [{"type": "Toggle", "isOn": false,
    "onValueChanged": [{"target": "@panel", "component": "Settings", "method": "amplifyColor_Sea"}]}]},
  {"id": "res", "name": "Resolution", "components": [{"type": "Text", "text": "-"}]},
  {"id": "quality", "name": "Quality", "components": [{"type": "Text", "text": "-"}]})";

// A missing key reads as 0, the same as an option stored as off. Tests that need to tell the two
// apart ask hasKey.
int pref(const char* key) {
  return engine::Prefs::getInt(key, 0);
}

}  // namespace

TEST(SettingsLoader, AppliesSoundAndSeaBeforeAndAfterTheFirstRun) {
  struct Case {
    const char* when;
    int ambient, sea;  // stored values; -1 absent
    bool playing;
    const char* shader;
  };
  const Case cases[] = {
      {"no saves yet", -1, -1, false, "Mobile/Diffuse"},
      {"after the first run", 3, 3, true, "Standard"},
      {"sound off, sea on", 0, 3, false, "Standard"},
      {"any value but 3 is off", 1, 1, false, "Mobile/Diffuse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    MenuWorld w;
    // -1 skips the call and leaves the key absent, which is not the same case as a stored 0.
    if (c.ambient >= 0) engine::Prefs::setInt("AmbientSound", c.ambient);
    if (c.sea >= 0) engine::Prefs::setInt("Sea", c.sea);
    w.addScene("Level", MenuWorld::scene("Level", kLevel));
    w.start("Level");
    w.frames(2);
    EXPECT_EQ(w.comp<engine::AudioSource>("Ambient").isPlaying(), c.playing);
    EXPECT_EQ(w.comp<engine::MeshRenderer>("Sea").material().shader, c.shader);
  }
}

// Opening is a separate step and not part of the constructor, so a test can fill the store first.
struct OptionsPanel : MenuWorld {
  void open() {
    addScene("MainMenu", scene("MainMenu", kPanel));
    start("MainMenu");
    frames(1);
  }
  Settings& settings() { return comp<Settings>("Panel"); }
  engine::Toggle& toggle(const std::string& name) { return comp<engine::Toggle>(name); }
  std::string text(const std::string& name) { return comp<engine::Text>(name).text; }
};

TEST(Settings, FirstOpeningStores720AndShowsTheOptionsOff) {
  OptionsPanel w;
  w.open();
  EXPECT_EQ(pref("Resolution"), 720);
  EXPECT_EQ(w.text("Resolution"), "720P");
  EXPECT_EQ(w.text("Quality"), "Fastest");  // "Quality" absent reads as 0
  for (const char* t : {"AmbientToggle", "SeaToggle", "GradingToggle"})
    EXPECT_FALSE(w.toggle(t).isOn) << t;
  // Opening stores nothing else.
  EXPECT_FALSE(engine::Prefs::hasKey("AmbientSound"));
}

TEST(Settings, OpeningShowsTheStoredChoices) {
  OptionsPanel w;
  engine::Prefs::setInt("AmbientSound", 3);
  engine::Prefs::setInt("Sea", 0);
  engine::Prefs::setInt("amplifyColor", 3);
  engine::Prefs::setInt("Quality", 5);
  engine::Prefs::setInt("Resolution", 1080);
  w.open();
  EXPECT_TRUE(w.toggle("AmbientToggle").isOn);
  EXPECT_FALSE(w.toggle("SeaToggle").isOn);
  EXPECT_TRUE(w.toggle("GradingToggle").isOn);
  EXPECT_EQ(w.text("Quality"), "Fantastic");
  EXPECT_EQ(w.text("Resolution"), "1080P");
  // The 720 of a first opening must not replace a height that is already stored.
  EXPECT_EQ(pref("Resolution"), 1080);
}

TEST(Settings, AToggleChangeIsStoredThreeTenthsOfASecondLater) {
  OptionsPanel w;
  w.open();
  w.toggle("AmbientToggle").setIsOn(true);
  w.toggle("SeaToggle").setIsOn(true);
  w.seconds(0.2f);
  EXPECT_FALSE(engine::Prefs::hasKey("AmbientSound"));
  // Together 0.34 seconds, or 17 frames of 0.02, just past the 15 frames that 0.3 seconds take.
  // The check before it comes after 10 frames.
  w.seconds(0.14f);
  EXPECT_EQ(pref("AmbientSound"), 3);
  EXPECT_EQ(pref("Sea"), 3);
  w.toggle("SeaToggle").setIsOn(false);
  w.seconds(0.34f);
  EXPECT_EQ(pref("Sea"), 0);
  // This toggle was never changed, so storing the others must not write its key.
  EXPECT_FALSE(engine::Prefs::hasKey("amplifyColor"));
  // Scaled time: paused, nothing is stored.
  w.toggle("GradingToggle").setIsOn(true);
  w.rt.setTimeScale(0.0f);
  w.seconds(1.0f);
  EXPECT_FALSE(engine::Prefs::hasKey("amplifyColor"));
  w.rt.setTimeScale(1.0f);
  // The pending change survives the pause and is stored once game time has moved on.
  w.seconds(0.34f);
  EXPECT_EQ(pref("amplifyColor"), 3);
}

TEST(Settings, QualityAndResolutionButtonsStoreAndLabelOnlyListedValues) {
  OptionsPanel w;
  w.open();
  struct Step {
    int quality;
    const char* label;  // after the step; unlisted values keep the previous one
    int engineLevel;
  };
  // The stored value, the label and the engine level can part ways. 2 is stored and reaches the
  // engine while the label stays "Fantastic". 9 is stored too, but the engine stays at 0 and the
  // label at "Fastest".
  const Step quality[] = {{3, "Good", 3},
                          {5, "Fantastic", 5},
                          {2, "Fantastic", 2},
                          {0, "Fastest", 0},
                          {9, "Fastest", 0}};
  for (const Step& s : quality) {
    SCOPED_TRACE(s.quality);
    w.settings().SetQualityLevel(s.quality);
    EXPECT_EQ(pref("Quality"), s.quality);
    EXPECT_EQ(w.text("Quality"), s.label);
    EXPECT_EQ(engine::Window::get().qualityLevel(), s.engineLevel);
  }
  struct Height {
    int height;
    const char* label;
  };
  // Each height is stored as given, but 600 and 0 have no label of their own, so the text keeps
  // "1080P" and "720P" from the step before.
  const Height heights[] = {
      {506, "506"}, {1080, "1080P"}, {600, "1080P"}, {720, "720P"}, {0, "720P"}};
  for (const Height& h : heights) {
    SCOPED_TRACE(h.height);
    w.settings().SetResolution(h.height);
    EXPECT_EQ(pref("Resolution"), h.height);
    EXPECT_EQ(w.text("Resolution"), h.label);
  }
}
