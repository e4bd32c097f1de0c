/*
 * Pauses a level by setting the runtime's time scale to 0, leaves the pause by resuming,
 * restarting or going to the garage, and fills the captions of the pause entries. The time scale
 * belongs to the runtime and not to the panel, so each way out sets it back to 1 itself. The hover
 * captions come from a fixed table matched by exact name.
 */
#include "game/menus/PauseMen.h"

#include <string_view>

#include "engine/core/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "game/state/PrefKeys.h"

namespace {

void setText(const engine::Ref<engine::Text>& t, std::string value) {
  if (t) t->setText(std::move(value));
}
void setActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (o) o->setActive(active);
}
void setTimeScale(float scale) {
  engine::Runtime::current().setTimeScale(scale);
}
// If the scene is not in the build nothing is loaded, and the caller's other changes, such as the
// wait text, stay in place.
void loadIfBuilt(const std::string& scene) {
  auto& scenes = engine::Runtime::current().scenes();
  if (scenes.canLoad(scene)) scenes.load(scene);
}

constexpr const char* kPleaseWait = "Please Wait...";

}  // namespace

// ---- PauseMen ----

void PauseMen::Pause() {
  setActive(PauseMenu, true);
  // The total is read from the preferences at each pause, so it shows the coins stored at that
  // moment.
  setText(AllScore,
          "Total Score is :   " + std::to_string(engine::Prefs::getInt(kCoins.name, kCoins.def)));
  setTimeScale(0.0f);
}

void PauseMen::Resume() {
  setActive(PauseMenu, false);
  setTimeScale(1.0f);
}

void PauseMen::Retry() {
  setText(LoadingText, kPleaseWait);
  setActive(PauseMenu, false);
  // Restored before the load, because the new scene would otherwise begin with scaled time
  // standing still.
  setTimeScale(1.0f);
  // Loading the active scene by its own name starts the level afresh.
  loadIfBuilt(engine::Runtime::current().scenes().activeSceneName());
}

void PauseMen::Exit() {
  setTimeScale(1.0f);
  setText(LoadingText, kPleaseWait);
  loadIfBuilt(garageName);
}

ENGINE_REGISTER_TYPE(PauseMen, "PauseMen") {
  type.field("PauseMenu", &PauseMen::PauseMenu)
      .field("LoadingText", &PauseMen::LoadingText)
      .field("AllScore", &PauseMen::AllScore)
      .field("garageName", &PauseMen::garageName)
      .method("Pause", &PauseMen::Pause)
      .method("Resume", &PauseMen::Resume)
      .method("Retry", &PauseMen::Retry)
      .method("Exit", &PauseMen::Exit);
}

// ---- PauseMenuOptions ----

namespace {
// One row per known entry. The name must match the hover text exactly, including case and spaces;
// optionsShown tells whether the graphics options stay open while that entry is under the pointer.
struct HoverEntry {
  std::string_view name;
  std::string_view info;
  bool optionsShown;
};
constexpr HoverEntry kHoverTable[] = {
    {"Resume", "Resumes the Game.", false},
    {"Options", "Change graphics Options.", true},
    {"Main Menu", "Go back to Main Menu.", false},
    {"Load Game", "Load previously Saved Game.", false},
};
}  // namespace

// Repeats the table's Resume row, so the panel opens as if that entry were under the pointer. A
// change to that row has to be made here too.
void PauseMenuOptions::Init() {
  setText(SelectedItemText, "Resume");
  setText(SelectedItemInfoText, "Resumes the Game.");
  setActive(OptionsContainer, false);
}

void PauseMenuOptions::OnHoverTextChange(std::string name) {
  // The title changes for any name, even an unknown one. For "RETRY", which has no row, the info
  // text and the options container keep their last state; an empty name clears the title alone.
  setText(SelectedItemText, name);
  if (name.empty()) return;
  for (const HoverEntry& e : kHoverTable) {
    if (e.name != name) continue;
    setText(SelectedItemInfoText, std::string(e.info));
    setActive(OptionsContainer, e.optionsShown);
    return;
  }
}

ENGINE_REGISTER_TYPE(PauseMenuOptions, "PauseMenuOptions") {
  type.field("SelectedItemText", &PauseMenuOptions::SelectedItemText)
      .field("SelectedItemInfoText", &PauseMenuOptions::SelectedItemInfoText)
      .field("OptionsContainer", &PauseMenuOptions::OptionsContainer)
      .method("Init", &PauseMenuOptions::Init)
      .method("OnHoverTextChange", &PauseMenuOptions::OnHoverTextChange);
}
