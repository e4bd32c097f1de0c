/*
 * Builds the level's on-screen display as one JSON tree. hud makes the canvas and adds the
 * read-outs, the driving controls, a reference to the pause template and, for each series, a
 * finish and a fail panel. seriesUi is the one source of the result panels' ids: the panels here
 * are built from it, and the level's manager can be pointed at the same names. Parts refer to each
 * other by "@id", so an id changed in one place must be changed where it is pointed at as well.
 */
#include "app/parkgen/ParkingHud.h"

#include "app/citygen/CityMenus.h"
#include "app/parkgen/Palette.h"
#include "app/parkgen/Pictures.h"
#include "app/parkgen/Showrooms.h"

namespace parkgen {

using namespace citygen;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

// The values are filled in by position, so they must follow the order of the fields in SeriesUi:
// score, best, current, loading at the end. With the prefix "car" the ids are carFinish, carFail,
// carStar1 and so on.
SeriesUi seriesUi(Series s) {
  const std::string n = lowerSeriesName(s);
  return {n + "Finish", n + "Fail", {n + "Star1", n + "Star2", n + "Star3"},
          n + "Score",  n + "Best", n + "Current",
          n + "Loading"};
}

namespace {

// See-through, so the road still shows behind the read-outs; the menus have an opaque kPanel of
// their own.
const Color kPanel{0.05f, 0.07f, 0.10f, 0.78f};

// Sits at the panel's bottom edge, with pos.x counted from its centre. At 180 wide, the finish
// panel's buttons at -200, 0 and 200 stand 20 units apart. The caption is also the object's name.
J panelButton(const std::string& id, const std::string& caption, Vec2 pos, Color c, J clicks) {
  return button(id, caption, at({0.5f, 0}, pos, {180, 62}), caption, c, std::move(clicks), 26);
}

// The Success component sits on the panel itself, which is why the three buttons aim their actions
// at ui.finish. It carries the series' showroom and vehicle type, so each series needs a panel of
// its own.
J finishPanel(Series s) {
  const SeriesUi ui = seriesUi(s);
  const std::string succ = "Success";
  J o = uiObject(ui.finish, "FinishPanel", at({0.5f, 0.5f}, {0, 0}, {620, 400}), false);
  add(o, image({0.05f, 0.16f, 0.09f, 0.92f}, "builtin/rounded"));
  J sc = comp("Success");
  sc["LoadingTXT"] = "@" + ui.loading;
  sc["garageName"] = showroomScene(static_cast<int>(s));
  sc["vehicleType"] = seriesName(s);
  add(o, sc);
  J title = uiObject(ui.finish + "Title", "Title", at({0.5f, 1}, {0, -34}, {580, 60}));
  add(title, text("PARKED!", 44, kGold, "MiddleCenter", true));
  child(o, title);
  const char* rows[3] = {"★", "★ ★", "★ ★ ★"};
  // The three star rows share one position and start hidden; two shown at once would be drawn over
  // each other.
  for (int i = 0; i < 3; ++i) {
    J st = uiObject(ui.stars[i], "Stars" + std::to_string(i + 1),
                    at({0.5f, 1}, {0, -100}, {400, 70}), false);
    add(st, text(rows[i], 58, kGold, "MiddleCenter", true));
    child(o, st);
  }
  const struct {
    std::string id;
    float y;
    int size;
    Color c;
  } lines[] = {{ui.score, -165, 30, kGold},
               {ui.current, -210, 26, Color::white()},
               {ui.best, -248, 26, Color::white()},
               {ui.loading, -286, 22, {0.8f, 0.9f, 0.8f, 1}}};
  // The lines start empty and are filled by id during play; ui.loading is the one Success holds as
  // LoadingTXT.
  for (const auto& l : lines) {
    J t = uiObject(l.id, "Line", at({0.5f, 1}, {0, l.y}, {560, 40}));
    add(t, text("", l.size, l.c));
    child(o, t);
  }
  child(o, panelButton(ui.finish + "Garage", "GARAGE", {-200, 28}, kBlue,
                       J::array({action(ui.finish, succ, "Exit")})));
  child(o, panelButton(ui.finish + "Retry", "RETRY", {0, 28}, {0.45f, 0.45f, 0.5f, 1},
                       J::array({action(ui.finish, succ, "Retry")})));
  child(o, panelButton(ui.finish + "Continue", "NEXT", {200, 28}, kGreen,
                       J::array({action(ui.finish, succ, "Continue")})));
  return o;
}

J failPanel(Series s) {
  const SeriesUi ui = seriesUi(s);
  J o = uiObject(ui.fail, "FailPanel", at({0.5f, 0.5f}, {0, 0}, {560, 300}), false);
  add(o, image({0.25f, 0.05f, 0.05f, 0.92f}, "builtin/rounded"));
  // The same component as on the finish panel, since Exit and Retry are its methods. A failed
  // level offers no Continue.
  J sc = comp("Success");
  // The fail panel needs a loading line of its own: ui.loading already names the one inside the
  // finish panel.
  sc["LoadingTXT"] = "@" + ui.fail + "Loading";
  sc["garageName"] = showroomScene(static_cast<int>(s));
  sc["vehicleType"] = seriesName(s);
  add(o, sc);
  J reason = comp("ParkingFailReason");
  reason["reasonText"] = "@" + ui.fail + "Message";
  add(o, reason);
  J title = uiObject(ui.fail + "Title", "Title", at({0.5f, 1}, {0, -40}, {520, 60}));
  add(title, text("LEVEL FAILED", 42, {1, 0.45f, 0.4f, 1}, "MiddleCenter", true));
  child(o, title);
  J msg = uiObject(ui.fail + "Message", "Message", at({0.5f, 1}, {0, -105}, {520, 50}));
  // The general wording, there until a more exact reason replaces it through the reasonText
  // reference above.
  add(msg, text("Too many hits, or the time ran out.", 24, Color::white()));
  child(o, msg);
  J loading = uiObject(ui.fail + "Loading", "Loading", at({0.5f, 1}, {0, -150}, {520, 40}));
  add(loading, text("", 22, {0.9f, 0.8f, 0.8f, 1}));
  child(o, loading);
  child(o, panelButton(ui.fail + "Garage", "GARAGE", {-110, 30}, kBlue,
                       J::array({action(ui.fail, "Success", "Exit")})));
  child(o, panelButton(ui.fail + "Retry", "RETRY", {110, 30}, kGreen,
                       J::array({action(ui.fail, "Success", "Retry")})));
  return o;
}

// PlayerVehicleLink sits on the container and reaches the parts below by id, so wheelControl,
// gearImage, arrows and wheelSet must keep these names.
J controls() {
  J o = uiObject("controls", "Controls", aboveBanner());
  J link = comp("PlayerVehicleLink");
  link["SW"] = "@wheelControl";
  link["ReverseSprite_D"] = kGearDrive;
  link["ReverseSprite_R"] = kGearReverse;
  link["ReverseTarget"] = "@gearImage";
  link["arrowControlls"] = "@arrows";
  link["steeringWheelControll"] = "@wheelSet";
  add(o, link);
  // Steering: arrow buttons or the wheel, as chosen in the control menu.
  J arrows = uiObject("arrows", "ArrowControls", fill());
  child(arrows, holdControl("steerLeft", "SteerLeft", at({0, 0}, {40, 40}, {130, 130}), "←",
                            {0.2f, 0.22f, 0.28f, 0.75f}, axisControl("Horizontal", -1)));
  child(arrows, holdControl("steerRight", "SteerRight", at({0, 0}, {190, 40}, {130, 130}), "→",
                            {0.2f, 0.22f, 0.28f, 0.75f}, axisControl("Horizontal", 1)));
  child(o, arrows);
  // Starts hidden because it shares the arrows' corner: the wheel spans 40 to 270 across, the
  // arrows 40 to 320, so one set has to be off while the other is on.
  J wheelSet = uiObject("wheelSet", "SteeringWheelControls", fill(), false);
  // Pivot at the centre: the wheel turns about its hub, not its corner.
  J wheel = uiObject("wheelImage", "Wheel", rect({0, 0}, {0, 0}, {0.5f, 0.5f}, {155, 145}, {230, 230}));
  add(wheel, image({0.85f, 0.87f, 0.9f, 0.8f}, "builtin/ring"));
  add(wheel, comp("EventTrigger"));
  child(wheel, label("wheelMark", "↑", 40, {0.95f, 0.4f, 0.1f, 1}, "UpperCenter", true));
  child(wheelSet, wheel);
  J wc = comp("SteeringWheel");
  wc["UI_Element"] = "@wheelImage";
  // SteeringWheel lives on this object and turns another, wheelImage, through UI_Element; both are
  // in wheelSet and so appear and vanish together.
  J wheelControl = uiObject("wheelControl", "WheelControl", fill());
  add(wheelControl, wc);
  child(wheelSet, wheelControl);
  child(o, wheelSet);
  // Pedals right; the gear toggle above them shows D or R.
  child(o, holdControl("pedalGas", "Accelerator", at({1, 0}, {-40, 40}, {140, 140}), "GAS",
                       {0.1f, 0.6f, 0.2f, 0.78f}, keyControl("w")));
  child(o, holdControl("pedalBrake", "Brake", at({1, 0}, {-200, 30}, {120, 120}), "BRAKE",
                       {0.7f, 0.1f, 0.1f, 0.78f}, keyControl("s")));
  // Stands 25 units clear of the gas pedal, whose top is at 40 + 140 = 180.
  J gear = uiObject("gearButton", "GearToggle", at({1, 0}, {-65, 205}, {96, 96}));
  add(gear, image({1, 1, 1, 1}, kGearDrive));
  J gb = comp("Button");
  gb["onClick"] = J::array({action("controls", "PlayerVehicleLink", "ToggleReverse")});
  add(gear, gb);
  // ReverseTarget is this child and not the button. Both begin with the D picture, so the car must
  // start in forward gear for the sign to be true.
  J gearImage = uiObject("gearImage", "GearIndicator", fill());
  add(gearImage, image({1, 1, 1, 1}, kGearDrive));
  child(gear, gearImage);
  child(o, gear);
  // View and way-finding arrow, top right beside the pause button.
  child(o, holdControl("camKey", "CameraButton", at({1, 1}, {-108, -18}, {76, 76}), "CAM",
                       {0.2f, 0.3f, 0.5f, 0.78f}, keyControl("c")));
  child(o, holdControl("helpKey", "HelperButton", at({1, 1}, {-196, -18}, {76, 76}), "↑",
                       {0.2f, 0.5f, 0.3f, 0.78f}, keyControl("h")));
  return o;
}

}  // namespace

J hud() {
  // The read-outs have plain ids such as hitsText, as there is one of each in a level; the result
  // panels carry a series prefix.
  J o = canvasRoot("hud", "HUD");
  // Hits, top left.
  J hits = uiObject("hitsPanel", "Hits", at({0, 1}, {16, -16}, {200, 56}));
  add(hits, image(kPanel, "builtin/rounded"));
  // Label and count split the panel at 0.6 of its width: 120 units for the word, 80 for the
  // number.
  J hl = uiObject("hitsLabel", "Label", rect({0, 0}, {0.6f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}));
  add(hl, text("HITS", 24, Color::white(), "MiddleCenter", true));
  child(hits, hl);
  J ht = uiObject("hitsText", "Count", rect({0.6f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}));
  add(ht, text("0", 32, kGold, "MiddleCenter", true));
  child(hits, ht);
  child(o, hits);
  // Time limit, top centre.
  J time = uiObject("timePanel", "TimeLimit", at({0.5f, 1}, {0, -14}, {220, 64}), false);
  add(time, image(kPanel, "builtin/rounded"));
  J tt = uiObject("timeText", "Time", fill());
  add(tt, text("00:59", 40, Color::white(), "MiddleCenter", true));
  child(time, tt);
  child(o, time);
  // Hold countdown, centre.
  J hold = uiObject("holdPanel", "HoldCountdown", at({0.5f, 0.5f}, {0, 150}, {150, 150}), false);
  add(hold, image({0.1f, 0.45f, 0.2f, 0.8f}, "builtin/circle"));
  J hd = uiObject("holdDigit", "Digit", fill());
  add(hd, text("3", 84, Color::white(), "MiddleCenter", true));
  child(hold, hd);
  child(o, hold);
  child(o, controls());
  // The pause button and panel (Escape reaches it through the vehicle).
  J pause;
  pause["template"] = "templates/menus/pause_panel.json";
  pause["id"] = "pause";
  child(o, pause);
  // hud is not told which series is being played, so it makes the panels of all three, hidden, and
  // the manager picks by id. They come last and so lie over the controls.
  for (Series s : {Series::Car, Series::Bus, Series::Truck}) {
    child(o, finishPanel(s));
    child(o, failPanel(s));
  }
  return o;
}

}  // namespace parkgen
