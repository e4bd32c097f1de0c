/*
 * Builds the parking menus as JSON and stores them as text in the caller's file map. emitMenus is
 * the way in: menuTemplate makes one root object, parkingLevels, and hangs the screens under it,
 * while levelItem and faderAnimator make the row template and the animation that two of those
 * screens name by path. Objects point at each other through "@id" strings, and many ids are put
 * together from a series' lower-case name, so an id has to be spelt alike where it is made and
 * where it is used. Moving between screens is a click list that shows one id and hides another
 * through the root's MainUtility.
 */
#include "app/parkgen/Menus.h"

#include <string>

#include "app/parkgen/Palette.h"
#include "app/parkgen/Pictures.h"
#include "app/parkgen/Showrooms.h"
#include "app/parkgen/Vehicles.h"

namespace parkgen {

using namespace citygen;
using engine::Color;
using engine::Vec2;

namespace {

// Alpha 1: a screen painted with it covers what was drawn behind it.
const Color kPanel{0.06f, 0.08f, 0.12f, 1.0f};
const Color kTile{0.16f, 0.2f, 0.28f, 1};
const Color kGrey{0.35f, 0.37f, 0.42f, 1};

// Gives the data for one click action; nothing is shown while the menus are being built. The
// target is the root's id, so renaming the root in menuTemplate breaks each button that uses show
// or hide.
J show(const std::string& id) {
  return action("parkingLevels", "MainUtility", "SetTrue", "@" + id);
}
J hide(const std::string& id) {
  return action("parkingLevels", "MainUtility", "SetFalse", "@" + id);
}

// Hung from the top centre, 28 units below the edge; `id` names the new object and must be unique
// in the template.
J title(const std::string& id, const std::string& caption) {
  J t = uiObject(id, "Title", at({0.5f, 1}, {0, -28}, {900, 60}));
  add(t, text(caption, 42, kGold, "MiddleCenter", true));
  return t;
}

// "LEVEL 3: Tight Corner", and the time limit where there is one: the
// level's clock counts its minutes down from 59 seconds each, then one more
// run of 59 seconds.
std::string levelTitle(const Level& level, int index) {
  // `index` counts from 0, the title from 1.
  std::string t = "LEVEL " + std::to_string(index + 1) + ": " + level.title;
  if (level.timeLimit) {
    // With minutes = 2 this is 3 * 59 = 177 seconds, shown as 2:57; with minutes = 0 it is 0:59.
    const int seconds = (level.minutes + 1) * 59;
    // The seconds need a leading zero once they drop below ten: minutes = 50 gives 3009 seconds,
    // shown as 50:09.
    const std::string ss = std::to_string(seconds % 60);
    t += "  (TIME LIMIT " + std::to_string(seconds / 60) + ":" + (ss.size() < 2 ? "0" : "") + ss +
         ")";
  }
  return t;
}

// The start of the menu: MainUtility's MainMenuOBJ points here, and BACK on the level menus and on
// the places list shows it again.
J seriesMenu() {
  J o = uiObject("pkSeriesMenu", "SeriesMenu", fill());
  add(o, image(kPanel));
  child(o, title("pkSeriesTitle", "PARKING"));
  const char* names[] = {"CAR", "BUS", "TRUCK"};
  const char* blurbs[] = {"Tight bays, parallel parking", "Long body, wide turns",
                          "A trailer that follows you"};
  // The cast turns i into a Series, so names, blurbs and the colours below have to stand in the
  // order of the enum's values.
  for (int i = 0; i < 3; ++i) {
    const std::string n = lowerSeriesName(static_cast<Series>(i));
    // The x offsets come out as -330, 0 and 330, which leaves 30 units between tiles 300 wide.
    J b = button("pkSeries" + std::to_string(i), names[i],
                 at({0.5f, 0.5f}, {static_cast<float>(i - 1) * 330.0f, 20}, {300, 260}), names[i],
                 i == 0   ? kBlue
                 : i == 1 ? Color{0.85f, 0.55f, 0.1f, 1}
                          : kGreen,
                 J::array({show("pkLevels_" + n), hide("pkSeriesMenu")}), 44);
    // Relies on button() putting the component that takes the sprite second in its list; another
    // order there would set this key on the wrong component.
    b["components"][1]["sprite"] = "builtin/rounded";
    J blurb =
        uiObject("pkSeriesBlurb" + std::to_string(i), "Blurb", at({0.5f, 0}, {0, 24}, {280, 40}));
    add(blurb, text(blurbs[i], 20, Color::white()));
    child(b, blurb);
    child(o, b);
  }
  J places = button("pkPlacesButton", "Places", at({0.5f, 0}, {0, 60}, {300, 64}), "MORE PLACES",
                    kGrey, J::array({show("pkPlaces"), hide("pkSeriesMenu")}), 26);
  child(o, places);
  // Hides the root and with it the whole menu, where the other BACK buttons swap one screen for
  // another.
  child(o, button("pkSeriesBack", "Back", at({0, 1}, {30, -30}, {160, 56}), "BACK", kGrey,
                  J::array({hide("parkingLevels")}), 24));
  return o;
}

// The switch and the level select know each other: a change here calls SetNightMode on the object
// `select`, and levelMenu puts this switch's id into that component's nightMode.
J nightToggle(const std::string& id, const std::string& select) {
  J o = uiObject(id, "NightSwitch", at({1, 1}, {-30, -30}, {220, 56}));
  add(o, image(kTile, "builtin/pill"));
  J t = comp("Toggle");
  t["isOn"] = false;
  // The tick made below under the same id; the toggle starts off, so the menu opens set to day.
  t["graphic"] = "@" + id + "Check";
  t["onValueChanged"] = J::array({action(select, "LevelSelect", "SetNightMode")});
  add(o, t);
  J box = uiObject(id + "Box", "Box", at({0, 0.5f}, {12, 0}, {40, 40}));
  add(box, image({0.9f, 0.9f, 0.95f, 1}, "builtin/rounded"));
  J check = uiObject(id + "Check", "Check", fill());
  add(check, image({0.15f, 0.2f, 0.45f, 1}, "builtin/check"));
  child(box, check);
  child(o, box);
  // Stretched over the switch but 60 narrower and moved 26 to the right: it runs from 56 to 216 of
  // the 220 units and so clears the box, which ends at 52.
  J l = uiObject(id + "Label", "Label", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {26, 0}, {-60, 0}));
  add(l, text("NIGHT", 24, Color::white(), "MiddleCenter", true));
  child(o, l);
  return o;
}

// One index ties a level together: tile i, the number handed to LoadLevel, and entry i of Locks
// and of bestTime mean the same level. Each tile's ids start with the menu's id, "L" and that
// index, which keeps them apart from the tiles of the other series.
J levelMenu(Series s, const std::vector<Level>& levels) {
  const std::string n = lowerSeriesName(s);
  const std::string id = "pkLevels_" + n;
  const std::string select = id + "Select";
  J o = uiObject(id, std::string(seriesName(s)) + "Levels", fill(), false);
  add(o, image(kPanel));
  child(o, title(id + "Title", std::string(seriesName(s)) == "Car" ? "CAR LEVELS"
                               : s == Series::Bus                  ? "BUS LEVELS"
                                                                   : "TRUCK LEVELS"));
  J sel = uiObject(select, "LevelSelect", fill());
  J ls = comp("LevelSelect");
  ls["LevelSelectMenu"] = "@" + id;
  // Must match the id vehicleMenu builds for this series. The key says Car for buses and trucks
  // too.
  ls["CarSelectMenu"] = "@pkVehicle_" + n;
  ls["nightMode"] = "@" + id + "Night";
  ls["vehicleType"] = seriesName(s);
  // Five tiles a row.
  J grid = uiObject(id + "Grid", "Grid", at({0.5f, 0.5f}, {0, -10}, {1100, 480}));
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string t = id + "L" + std::to_string(i);
    // Columns are centred on 0 and rows go down from 160: i = 7 is column 2, row 1, so x = 0 and y
    // = 0. Three rows of 145-high tiles reach from 232.5 to -232.5 and fit the grid's 480; a
    // sixteenth level would start a row below it.
    const float x = (static_cast<float>(i % 5) - 2.0f) * 215.0f,
                y = 160.0f - static_cast<float>(i / 5) * 160.0f;
    J tile = uiObject(t, "Level" + std::to_string(i + 1), at({0.5f, 0.5f}, {x, y}, {200, 145}));
    add(tile, image(levels[i].timeLimit ? Color{0.3f, 0.18f, 0.12f, 1} : kTile, "builtin/rounded"));
    J b = comp("Button");
    // Passes the index from 0, while the tile shows i + 1.
    b["onClick"] = J::array({action(select, "LevelSelect", "LoadLevel", static_cast<int>(i))});
    add(tile, b);
    J num = uiObject(t + "Number", "Number", at({0.5f, 1}, {0, -8}, {190, 50}));
    add(num, text(std::to_string(i + 1), 40, Color::white(), "MiddleCenter", true));
    child(tile, num);
    J name = uiObject(t + "Name", "Name", at({0.5f, 0.5f}, {0, -4}, {190, 30}));
    add(name, text(levels[i].title, 17, {0.85f, 0.88f, 0.95f, 1}));
    child(tile, name);
    if (levels[i].timeLimit) {
      // What the tile's darker red says.
      J timed = uiObject(t + "Timed", "TimeLimit", at({1, 1}, {-10, -10}, {90, 24}));
      add(timed, text("TIMED", 15, {1, 0.7f, 0.5f, 1}, "UpperRight", true));
      child(tile, timed);
    }
    // The time alone reads like a clock: say it is the best one.
    J bestLabel = uiObject(t + "BestLabel", "BestLabel", at({0.5f, 0}, {-44, 10}, {64, 32}));
    add(bestLabel, text("BEST", 15, {0.75f, 0.78f, 0.86f, 1}, "MiddleRight", true));
    child(tile, bestLabel);
    J best = uiObject(t + "Best", "BestTime", at({0.5f, 0}, {34, 10}, {80, 32}));
    add(best, text("00:00", 22, kGold, "MiddleLeft", true));
    child(tile, best);
    // Opaque: the tile's name and time must not show through around the label.
    J lock = uiObject(t + "Lock", "Lock", fill());
    add(lock, image({0.11f, 0.13f, 0.18f, 1}, "builtin/rounded"));
    // The cover hides the tile's own number, so a locked tile carries a dimmer copy in the same
    // place.
    J lockedNumber = uiObject(t + "LockNumber", "Number", at({0.5f, 1}, {0, -8}, {190, 50}));
    add(lockedNumber, text(std::to_string(i + 1), 40, {0.4f, 0.44f, 0.52f, 1}, "MiddleCenter", true));
    child(lock, lockedNumber);
    J lockedLabel = uiObject(t + "LockIcon", "Label", at({0.5f, 0.5f}, {0, -22}, {190, 40}));
    add(lockedLabel, text("LOCKED", 24, {0.8f, 0.8f, 0.85f, 1}, "MiddleCenter", true));
    child(lock, lockedLabel);
    // Goes in after the number, name and times so that it lies over them.
    child(tile, lock);
    child(grid, tile);
    // Pushed once per tile to keep both lists in level order. With no levels the two keys are not
    // written.
    ls["Locks"].push_back("@" + t + "Lock");
    ls["bestTime"].push_back("@" + t + "Best");
  }
  add(sel, ls);
  child(o, sel);
  child(o, grid);
  child(o, nightToggle(id + "Night", select));
  child(o, button(id + "Back", "Back", at({0, 1}, {30, -30}, {160, 56}), "BACK", kGrey,
                  J::array({show("pkSeriesMenu"), hide(id)}), 24));
  return o;
}

// The level about to be played and the vehicle DRIVE starts it with (the
// one chosen in the showroom, once owned), or the showroom first.
J vehicleMenu(Series s, const std::vector<Level>& levels) {
  // The id has to agree with the CarSelectMenu reference in levelMenu, and for cars with
  // CarSelectOBJ in menuTemplate.
  const std::string n = lowerSeriesName(s);
  const std::string id = "pkVehicle_" + n;
  J o = uiObject(id, std::string(seriesName(s)) + "VehicleMenu", fill(), false);
  add(o, image(kPanel));
  child(o, title(id + "Title", "YOUR " + std::string(s == Series::Car   ? "CAR"
                                                     : s == Series::Bus ? "BUS"
                                                                        : "TRUCK")));
  J card = uiObject(id + "Card", "Card", at({0.5f, 0.5f}, {0, 120}, {760, 210}));
  add(card, image(kTile, "builtin/rounded"));
  J level = uiObject(id + "Level", "LevelTitle", at({0.5f, 1}, {0, -22}, {680, 40}));
  // Starts with the first level's title, so `levels` must not be empty. StartLevelButton gets this
  // text object as LevelTitle, along with the titles of the other levels.
  add(level, text(levelTitle(levels.front(), 0), 26, kGold, "MiddleCenter", true));
  child(card, level);
  J name = uiObject(id + "Name", "VehicleName", at({0.5f, 0.5f}, {0, -4}, {680, 56}));
  // Needs at least one vehicle in the series; the first one's name stands here to begin with.
  add(name, text(vehicles(s).front().name, 40, Color::white(), "MiddleCenter", true));
  child(card, name);
  J rule = uiObject(id + "Rule", "Rule", at({0.5f, 0}, {0, 44}, {720, 28}));
  add(rule, text("Stop in the marked bay and hold still for 4 seconds. Four hits fail the level.",
                 18, {0.8f, 0.84f, 0.92f, 1}));
  child(card, rule);
  J keys = uiObject(id + "Keys", "Keys", at({0.5f, 0}, {0, 14}, {720, 28}));
  add(keys, text("Up/W: gas   Down/S: brake   Left/Right: steer   R or the D button: reverse gear",
                 17, {0.8f, 0.84f, 0.92f, 1}));
  child(card, keys);
  child(o, card);
  J start = comp("StartLevelButton");
  start["Loading"] = "@pkLoading";
  start["vType"] = seriesName(s);
  // Keeps the order of vehicles(s), as levelTitles below keeps the order of `levels`: a position
  // in either list is the index of the vehicle or level.
  for (const ParkingVehicle& v : vehicles(s)) start["vehicleNames"].push_back(v.name);
  start["VehicleName"] = "@" + id + "Name";
  for (size_t i = 0; i < levels.size(); ++i)
    start["levelTitles"].push_back(levelTitle(levels[i], static_cast<int>(i)));
  start["LevelTitle"] = "@" + id + "Level";
  add(o, start);
  // Play is called on the screen's own id because the StartLevelButton component was added to the
  // screen's root.
  child(o, button(id + "Drive", "Drive", at({0.5f, 0.5f}, {0, -60}, {280, 80}), "DRIVE", kGreen,
                  J::array({action(id, "StartLevelButton", "Play")}), 34));
  // The series' showroom: other vehicles, paints and rims, then into the level.
  child(o, button(id + "Showroom", "Showroom", at({0.5f, 0.5f}, {0, -160}, {280, 70}), "SHOWROOM",
                  kBlue,
                  J::array({action("parkingLevels", "MainUtility", "LoadLevel",
                                   showroomScene(static_cast<int>(s)))}),
                  30));
  // Goes back one step, to this series' level menu and not to the series menu.
  child(o, button(id + "Back", "Back", at({0, 1}, {30, -30}, {160, 56}), "BACK", kGrey,
                  J::array({show("pkLevels_" + n), hide(id)}), 24));
  return o;
}

// Places reached through the loading screen.
J places() {
  J o = uiObject("pkPlaces", "Places", fill(), false);
  add(o, image(kPanel));
  child(o, title("pkPlacesTitle", "MORE PLACES"));
  J content = uiObject("pkPlacesList", "List", at({0.5f, 1}, {0, -120}, {720, 500}));
  child(o, content);
  J list = comp("LevelItemList");
  // The same path emitMenus stores levelItem under; change both together.
  list["entryTemplate"] = "templates/menus/level_item.json";
  list["content"] = "@pkPlacesList";
  // Taken as the step from row to row, 150 leaves 14 units between rows 136 high, and three rows
  // need 2 * 150 + 136 = 436 of the list's 500.
  list["spacing"] = 150.0;
  list["levels"] = J::array({
      {{"levelName", "Taxi City"},
       {"hasSubLevel", true},
       {"subLevelName", "Fares across town"},
       {"isLocked", false},
       {"levelToLoad", "LevelFin"},
       {"levelImage", kLevelPicture}},
      // By day: a parking car lights up only when the night switch is on.
      {{"levelName", "Car Park"},
       {"hasSubLevel", true},
       {"subLevelName", "Your last series, where you left it"},
       {"isLocked", false},
       {"levelToLoad", kDayScene},
       {"levelImage", kLoadingPicture}},
      {{"levelName", "Harbour District"},
       {"hasSubLevel", true},
       {"subLevelName", "On foot: borrow any car or bike"},
       {"isLocked", false},
       {"levelToLoad", "FreeRoam"},
       {"levelImage", kHarbourPicture}},
  });
  add(o, list);
  child(o, button("pkPlacesBack", "Back", at({0, 1}, {30, -30}, {160, 56}), "BACK", kGrey,
                  J::array({show("pkSeriesMenu"), hide("pkPlaces")}), 24));
  return o;
}

// The fading switch: a dark curtain that swings over the screen.
J fader() {
  J o = uiObject("pkFader", "Fader", fill());
  add(o, comp("Fader"));
  J anim = comp("Animator");
  // The path emitMenus stores faderAnimator under.
  anim["controller"] = "animators/fader.json";
  add(o, anim);
  // Anchor and pivot are both the bottom-left corner, so the curtain turns about the corner of the
  // screen. At 90 degrees the square lies wholly to the left of the screen and leaves it clear; at
  // 0 it covers 4000 by 4000 units from that corner.
  J curtain = uiObject("pkCurtain", "Curtain", rect({0, 0}, {0, 0}, {0, 0}, {0, 0}, {4000, 4000}));
  curtain["rotation"] = v3({0, 0, 90});
  J img = image({0.02f, 0.02f, 0.03f, 1});
  // The fader is the last child of the root, above the menus, so the curtain must not catch the
  // clicks meant for them.
  img["raycastTarget"] = false;
  add(curtain, img);
  child(o, curtain);
  return o;
}

// A key is its time followed by the three angles. Open holds the curtain at 90 degrees, out of
// sight; Fader In brings it from 90 to 0 within a second and does not loop. There are no
// transitions, so Fader In has to be started from outside by its name.
J faderAnimator() {
  J a;
  a["parameters"] = J::array();
  a["entry"] = "Open";
  J open = {{"name", "Open"}, {"length", 1.0}, {"loop", true}};
  // The path is the object's name, Curtain, not its id pkCurtain; renaming the object would leave
  // the track without a target.
  open["tracks"] =
      J::array({{{"path", "Curtain"}, {"rotation", J::array({{0, 0, 0, 90}, {1, 0, 0, 90}})}}});
  J in = {{"name", "Fader In"}, {"length", 1.0}, {"loop", false}};
  in["tracks"] =
      J::array({{{"path", "Curtain"}, {"rotation", J::array({{0, 0, 0, 90}, {1, 0, 0, 0}})}}});
  a["states"] = J::array({open, in});
  a["transitions"] = J::array();
  return a;
}

// One row of the places list. Name and sub-name are blank here, and LevelSelectItem holds
// references to the parts that differ from place to place. The ids are fixed, and both the
// references and the click action use them.
J levelItem() {
  J o = uiObject("item", "LevelItem", at({0.5f, 1}, {0, 0}, {700, 136}));
  add(o, image({0.14f, 0.17f, 0.24f, 1}, "builtin/rounded"));
  J b = comp("Button");
  b["onClick"] = J::array({action("item", "LevelSelectItem", "loadThisLevel")});
  add(o, b);
  J pic = uiObject("itemImage", "Picture", at({0, 0.5f}, {10, 0}, {208, 117}));
  add(pic, image(Color::white()));
  child(o, pic);
  // The picture ends at 10 + 208 = 218, so the text beside it starts at 232.
  J count = uiObject("itemCount", "Number", at({0, 1}, {232, -10}, {60, 50}));
  add(count, text("1", 36, kGold, "MiddleLeft", true));
  child(o, count);
  J name = uiObject("itemName", "Name", at({0, 1}, {290, -12}, {400, 46}));
  add(name, text("", 30, Color::white(), "MiddleLeft", true));
  child(o, name);
  J sub = uiObject("itemSub", "SubName", at({0, 0}, {232, 18}, {460, 36}));
  add(sub, text("", 22, {0.8f, 0.85f, 0.9f, 1}, "MiddleLeft"));
  child(o, sub);
  J lock = uiObject("itemLock", "Lock", fill(), false);
  add(lock, image({0.02f, 0.03f, 0.05f, 0.8f}, "builtin/rounded"));
  child(lock,
        label("itemLockText", "COMING SOON", 28, {0.85f, 0.85f, 0.9f, 1}, "MiddleCenter", true));
  child(o, lock);
  J item = comp("LevelSelectItem");
  item["LevelImage"] = "@itemImage";
  item["levelCount"] = "@itemCount";
  item["levelName"] = "@itemName";
  item["levelSubName"] = "@itemSub";
  item["lockIcon"] = "@itemLock";
  add(o, item);
  return o;
}

// `all` should hold each series once: seriesMenu has a button for each of the three whatever is
// passed, and each button shows that series' level menu. A series given twice would repeat its
// ids.
J menuTemplate(const std::vector<SeriesLevels>& all) {
  J o = uiObject("parkingLevels", "ParkingLevels", fill());
  J mu = comp("MainUtility");
  mu["Loading"] = "@pkLoading";
  mu["MainMenuOBJ"] = "@pkSeriesMenu";
  mu["CarSelectOBJ"] = "@pkVehicle_car";
  add(o, mu);
  child(o, seriesMenu());
  for (const SeriesLevels& s : all) child(o, levelMenu(s.series, s.levels));
  for (const SeriesLevels& s : all) child(o, vehicleMenu(s.series, s.levels));
  child(o, places());
  // Loading cover and fader are added after the screens so that they lie on top; the cover is a
  // quarter see-through.
  J loading = uiObject("pkLoading", "Loading", fill(), false);
  add(loading, image({0, 0, 0, 0.75f}));
  child(loading, label("pkLoadingText", "Loading...", 40, Color::white(), "MiddleCenter", true));
  child(o, loading);
  child(o, fader());
  return o;
}

}  // namespace

// Replaces what the map already holds under these three paths. The paths of the row template and
// the animator are written out again in places() and fader().
void emitMenus(const std::vector<SeriesLevels>& all, Files& files) {
  files[kMenuTemplate] = menuTemplate(all).dump(1) + "\n";
  files["templates/menus/level_item.json"] = levelItem().dump(1) + "\n";
  files["animators/fader.json"] = faderAnimator().dump(1) + "\n";
}

}  // namespace parkgen
