/*
 * Builds the driving controls, the drop-down menus and the options loader as JSON subtrees for a
 * scene. The controls are three alternative layouts, each with its own hand brake, all under one
 * object whose ChangeUi component knows them by id. Both menus come from the same dropDown() shell
 * and differ only in their entries and in the calls put before each click. Ids such as
 * "driverGui", "topMenu" and "mgr" are fixed strings inside the click actions, so they must match
 * the objects in the scene.
 */
#include "app/citygen/CityMenus.h"

#include <string>
#include <vector>

namespace citygen {

using engine::Color;
using engine::Vec2;

namespace {

// The layouts' hand brakes share one virtual button, "Jump", and differ only in id and place, so
// switching layout doesn't change what the car listens to.
J handBrake(const std::string& id, J rt) {
  J hb = comp("TouchVirtualButton");
  hb["button"] = "Jump";
  return holdControl(id, "HandBrake", std::move(rt), "HB", {0.4f, 0.4f, 0.45f, 0.7f}, hb);
}

const Color kGas{0.1f, 0.6f, 0.2f, 0.75f};
const Color kBrake{0.7f, 0.1f, 0.1f, 0.75f};
const Color kSteer{0.2f, 0.2f, 0.25f, 0.7f};

// Pedals on one side (x sign: +1 right, -1 left), arrows on the other.
J padLayout(const std::string& prefix, const std::string& name, float side) {
  const Vec2 pedalCorner{side > 0 ? 1.0f : 0.0f, 0};
  const Vec2 steerCorner{side > 0 ? 0.0f : 1.0f, 0};
  J o = uiObject(prefix, name, fill());
  // Multiplying by side mirrors the offset with the corner. For side 1 the accelerator covers 40
  // to 170 in from the right edge and the brake 190 to 300; the hand brake, placed in
  // drivingControls(), starts at 320. For side -1 the same distances count from the left.
  child(o, holdControl(prefix + "Gas", "Accelerator", at(pedalCorner, {-40 * side, 40}, {130, 130}),
                       "GAS", kGas, axisControl("Vertical", 1)));
  child(o, holdControl(prefix + "Brake", "Brake", at(pedalCorner, {-190 * side, 30}, {110, 110}),
                       "BRAKE", kBrake, axisControl("Vertical", -1)));
  // The arrows can't be mirrored by sign, since left must stay left of right. In the left corner
  // they cover 40 to 160 and 180 to 300; in the right corner the left arrow takes the far place,
  // at -180, and the right arrow the near one, at -40.
  child(o, holdControl(prefix + "Left", "SteerLeft",
                       at(steerCorner, {side > 0 ? 40.0f : -180.0f, 40}, {120, 120}), "<", kSteer,
                       axisControl("Horizontal", -1)));
  child(o, holdControl(prefix + "Right", "SteerRight",
                       at(steerCorner, {side > 0 ? 180.0f : -40.0f, 40}, {120, 120}), ">", kSteer,
                       axisControl("Horizontal", 1)));
  return o;
}

// A steering wheel at the left whose halves steer, and two foot pedals at
// the right: a tall accelerator and a wide brake.
J wheelLayout() {
  J o = uiObject("uiWheel", "WheelAndPedals", fill());
  J wheel = uiObject("wheel", "SteeringWheel", at({0, 0}, {40, 30}, {250, 250}));
  add(wheel, image({0.15f, 0.15f, 0.18f, 0.8f}, "builtin/ring"));
  J hub = uiObject("wheelHub", "Hub", at({0.5f, 0.5f}, {0, 0}, {70, 70}));
  add(hub, image({0.25f, 0.25f, 0.3f, 0.9f}, "builtin/circle"));
  child(wheel, hub);
  // Each half fills its side of the wheel through its anchors and has zero alpha, so the ring
  // stays visible under the touch area.
  child(wheel,
        holdControl("wheelLeft", "SteerLeft", rect({0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                    "<", {1, 1, 1, 0}, axisControl("Horizontal", -1), "builtin/white", 40));
  child(wheel, holdControl("wheelRight", "SteerRight",
                           rect({0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), ">", {1, 1, 1, 0},
                           axisControl("Horizontal", 1), "builtin/white", 40));
  child(o, wheel);
  child(o, holdControl("pedalGas", "Accelerator", at({1, 0}, {-40, 30}, {90, 150}), "GAS", kGas,
                       axisControl("Vertical", 1), "builtin/rounded"));
  child(o, holdControl("pedalBrake", "Brake", at({1, 0}, {-150, 30}, {120, 120}), "BRAKE", kBrake,
                       axisControl("Vertical", -1), "builtin/rounded"));
  return o;
}

// Rounded sprites keep their corners on long shapes.
J& sliced(J& o) {
  // Changes only Image components already on the object itself, not on its children, so call it
  // after the image is added. Returning the same object lets the call be nested in child().
  for (J& c : o["components"])
    if (c["type"] == "Image") c["imageType"] = "Sliced";
  return o;
}

J menuButton(const std::string& id, const std::string& name, float y, const std::string& caption,
             Color c, J clicks) {
  J b = button(id, name, at({0.5f, 1}, {0, y}, {300, 58}), caption, c, std::move(clicks));
  return sliced(b);
}

}  // namespace

J drivingControls() {
  J drive = uiObject("driverGui", "DrivingControls", aboveBanner());
  add(drive, comp("TouchControlGroup"));
  // The three layouts and their hand brakes are siblings, not nested, because ChangeUi takes each
  // of the six by its own id.
  J layouts = comp("ChangeUi");
  layouts["UIR"] = "@uiRight";
  layouts["UIL"] = "@uiLeft";
  layouts["AUI"] = "@uiWheel";
  layouts["MUIR"] = "@hbRight";
  layouts["MUIL"] = "@hbLeft";
  layouts["MAUI"] = "@hbWheel";
  add(drive, layouts);
  child(drive, padLayout("uiRight", "RightHanded", 1));
  child(drive, handBrake("hbRight", at({1, 0}, {-320, 30}, {90, 90})));
  child(drive, padLayout("uiLeft", "LeftHanded", -1));
  child(drive, handBrake("hbLeft", at({0, 0}, {320, 30}, {90, 90})));
  child(drive, wheelLayout());
  child(drive, handBrake("hbWheel", at({1, 0}, {-280, 30}, {90, 90})));

  J view = comp("TouchKeyButton");
  view["key"] = "c";
  child(drive, holdControl("viewKey", "ViewKey", at({1, 1}, {-16, -76}, {70, 70}), "CAM",
                           {0.2f, 0.3f, 0.5f, 0.7f}, view));
  // At a height of 190 the gear clears whatever shares the right corner: the tops there are 170
  // for right-handed pedals, 160 for the mirrored arrows and 180 for the foot pedal.
  child(drive, gearToggle(at({1, 0}, {-60, 190}, {90, 90}), J::array({action("mgr", "LevelMananger", "ButtonS")})));
  return drive;
}

namespace {

struct MenuEntry {
  std::string id, name, caption;
  Color color;
  J action;
};

// The drop-down shell: a MENU button and Escape open it; its entries stand
// top to bottom in a box. `click` goes before every entry's own action.
J dropDown(const J& click, const std::vector<MenuEntry>& entries) {
  // Copies the click list for each entry, so entries don't pile up in it; an empty list leaves
  // just the entry's own action.
  auto withClick = [&click](J a) {
    J list = click;
    list.push_back(std::move(a));
    return list;
  };
  J o = uiObject("topMenu", "TopMenu", fill());
  // The opener and the key toggle sit on this object, not on the panel they control, because the
  // panel starts inactive.
  J top = comp("TOPMENU");
  top["topmenub"] = "@topMenuPanel";
  add(o, top);
  J key = comp("KeyToggle");
  key["key"] = "escape";
  key["target"] = "@topMenuPanel";
  add(o, key);
  J open = button("topMenuOpen", "MenuButton", at({0, 1}, {16, -136}, {120, 48}), "MENU",
                  {0.05f, 0.07f, 0.1f, 0.8f}, withClick(action("topMenu", "TOPMENU", "TopMenuuOPen")));
  child(o, sliced(open));

  J panel = uiObject("topMenuPanel", "DropDown", fill(), false);
  add(panel, image({0.02f, 0.03f, 0.05f, 0.55f}));
  J keys = comp("MainMenu_KeyboardController");
  // Keyboard selection begins on the first entry, so the list must not be empty: front() on an
  // empty vector is undefined.
  keys["currentSelectedGameobject"] = "@" + entries.front().id;
  add(panel, keys);
  // The 100 covers the title and the margins, and each entry takes a 58 high button plus a gap of
  // 10. Five entries give 440: the last button starts 356 down and ends at 414, which leaves 26
  // below it, as with any other count.
  const float height = 100.0f + 68.0f * static_cast<float>(entries.size());
  J box = uiObject("topMenuBox", "Menu", at({0.5f, 0.5f}, {0, 0}, {380, height}));
  add(box, image({0.08f, 0.1f, 0.15f, 0.95f}, "builtin/rounded"));
  sliced(box);
  J title = uiObject("topMenuTitle", "Title", at({0.5f, 1}, {0, -18}, {340, 50}));
  add(title, text("MENU", 36, {1.0f, 0.84f, 0.2f, 1}, "MiddleCenter", true));
  child(box, title);
  float y = -84.0f;
  for (const MenuEntry& e : entries) {
    child(box, menuButton(e.id, e.name, y, e.caption, e.color, withClick(e.action)));
    y -= 68.0f;
  }
  child(panel, box);
  child(o, panel);
  return o;
}

MenuEntry resumeEntry() {
  return {"topMenuResume", "ResumeButton", "RESUME", {0.15f, 0.6f, 0.25f, 1},
          action("topMenu", "TOPMENU", "TopMenuuClose")};
}
MenuEntry hubEntry() {
  return {"topMenuHub", "MainMenuButton", "MAIN MENU", {0.3f, 0.35f, 0.48f, 1},
          action("topMenu", "TOPMENU", "BackMENU")};
}

}  // namespace

J topMenu() {
  return dropDown(J::array({action("mgr", "LevelMananger", "ButtonS")}),
                  {resumeEntry(),
                   {"topMenuRestart", "RestartButton", "RESTART", {0.16f, 0.42f, 0.85f, 1},
                    action("topMenu", "TOPMENU", "BackGame")},
                   hubEntry(),
                   {"topMenuLeader", "LeaderboardButton", "LEADERBOARD", {0.55f, 0.4f, 0.1f, 1},
                    action("topMenu", "TOPMENU", "Leader")},
                   {"topMenuLayout", "ControlsButton", "SWITCH CONTROLS", {0.35f, 0.25f, 0.55f, 1},
                    action("driverGui", "ChangeUi", "UIClick")}});
}

// The empty click list and these two entries call nothing on "mgr" or "driverGui", so this menu
// also fits a scene without them.
J districtMenu() {
  return dropDown(J::array(), {resumeEntry(), hubEntry()});
}

J settingsLoader(const std::string& ambientId, const std::string& seaId) {
  J o = object("settingsLoader", "SettingsLoader");
  place(o, {});
  J s = comp("SettingsLoader");
  s["AmbiantSound"] = ref(ambientId);
  // Leaves the field out altogether for an empty id, so no reference to a nameless object is
  // written.
  if (!seaId.empty()) s["Sea"] = ref(seaId);
  add(o, s);
  return o;
}

}  // namespace citygen
