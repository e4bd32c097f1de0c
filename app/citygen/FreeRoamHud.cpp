#include <string>

#include "app/citygen/CityMenus.h"
#include "app/citygen/FreeRoamParts.h"

namespace citygen::freeroam {

using engine::Color;
using engine::Vec3;

namespace {

const Color kPanel{0.05f, 0.07f, 0.10f, 0.72f};

J fControl(const std::string& id, const std::string& name, J rt, const std::string& caption,
           Color c, const std::string& managerMethod) {
  J key = comp("TouchKeyButton");
  key["key"] = "f";
  J o = holdControl(id, name, std::move(rt), caption, c, key, "builtin/pill");
  for (J& comp : o["components"]) {
    if (comp["type"] == "EventTrigger")
      comp["PointerDown"].push_back(action("managers", "ControlManager", managerMethod));
  }
  return o;
}

// The keys of the way the player moves now, over the lower half of the title
// panel: each set lives in its controls' group, which getting in and out of
// a car switches (a bike keeps the walking controls, so theirs name F for
// getting off too).
J keysHint(const std::string& id, const std::string& caption) {
  J hint = uiObject(id, "Hint", at({0, 1}, {26, -50}, {360, 36}));
  add(hint, text(caption, 16, Color::white()));
  return hint;
}

// The district's name, top left; the keys are drawn over its lower half.
J titlePanel() {
  J title = uiObject("titlePanel", "Title", at({0, 1}, {16, -16}, {380, 72}));
  add(title, image(kPanel));
  J tt =
      uiObject("titleText", "TitleText", rect({0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, 0}));
  add(tt, text("HARBOUR DISTRICT", 28, {1.0f, 0.84f, 0.2f, 1}, "MiddleCenter", true));
  child(title, tt);
  return title;
}

// A hint in the middle of the screen while the player stands at the kiosk door.
J doorPrompt(const std::string& id, const std::string& name, const std::string& textId,
             const std::string& caption) {
  J p = uiObject(id, name, at({0.5f, 0.5f}, {0, -120}, {360, 54}), false);
  add(p, image(kPanel, "builtin/pill"));
  child(p, label(textId, caption, 24, Color::white()));
  return p;
}

// Walking controls: a stick on the left, run on the right.
J onFootControls() {
  J walk = uiObject("walkUi", "WalkingControls", aboveBanner());
  child(walk, keysHint("hintText", "WASD walk, Shift run, F get in/out, right-drag look"));
  J stick = comp("TouchStick");
  stick["knob"] = "@walkKnob";
  J pad = holdControl("walkStick", "WalkStick", at({0, 0}, {40, 40}, {220, 220}), "",
                      {0.2f, 0.2f, 0.25f, 0.45f}, stick);
  J knob = uiObject("walkKnob", "Knob", at({0.5f, 0.5f}, {0, 0}, {96, 96}));
  add(knob, image({0.85f, 0.87f, 0.9f, 0.8f}, "builtin/circle"));
  child(pad, knob);
  child(walk, pad);
  J run = comp("TouchVirtualButton");
  run["button"] = "Run";
  child(walk, holdControl("runButton", "Run", at({1, 0}, {-40, 40}, {120, 120}), "RUN",
                          {0.15f, 0.45f, 0.8f, 0.75f}, run));
  return walk;
}

// Driving controls, as in the taxi, with the get-out button.
J inVehicleControls() {
  J drive = uiObject("driveUi", "DrivingControls", aboveBanner(), false);
  child(drive, keysHint("driveHintText", "WASD drive, Space hand brake, C view, F get out"));
  child(drive, holdControl("gas", "Accelerator", at({1, 0}, {-40, 40}, {130, 130}), "GAS",
                           {0.1f, 0.6f, 0.2f, 0.75f}, axisControl("Vertical", 1)));
  child(drive, holdControl("brake", "Brake", at({1, 0}, {-190, 30}, {110, 110}), "BRAKE",
                           {0.7f, 0.1f, 0.1f, 0.75f}, axisControl("Vertical", -1)));
  const Color steer{0.2f, 0.2f, 0.25f, 0.7f};
  child(drive, holdControl("left", "SteerLeft", at({0, 0}, {40, 40}, {120, 120}), "<", steer,
                           axisControl("Horizontal", -1)));
  child(drive, holdControl("right", "SteerRight", at({0, 0}, {180, 40}, {120, 120}), ">", steer,
                           axisControl("Horizontal", 1)));
  J hb = comp("TouchVirtualButton");
  hb["button"] = "Jump";
  child(drive, holdControl("handbrake", "HandBrake", at({1, 0}, {-320, 30}, {90, 90}), "HB",
                           {0.4f, 0.4f, 0.45f, 0.7f}, hb));
  J viewKey = comp("TouchKeyButton");
  viewKey["key"] = "c";
  // Beside the gear toggle: the top right corner holds the lighthouse inset.
  child(drive, holdControl("viewKey", "ViewKey", at({1, 0}, {-170, 200}, {70, 70}), "CAM",
                           {0.2f, 0.3f, 0.5f, 0.7f}, viewKey));
  child(drive, gearToggle(at({1, 0}, {-60, 190}, {90, 90})));
  child(drive, fControl("getOut", "GetOutButton", at({0.5f, 0}, {0, 30}, {240, 64}), "GET OUT  (F)",
                        {0.6f, 0.2f, 0.1f, 0.85f}, "GetOut"));
  return drive;
}

}  // namespace

J hud() {
  J o = canvasRoot("hud", "HUD");
  child(o, titlePanel());
  J scenic = uiObject("scenicFrame", "LighthouseViewLabel", at({1, 1}, {-28, -278}, {270, 30}));
  add(scenic, text("Lighthouse camera", 18, Color::white(), "MiddleRight"));
  child(o, scenic);

  // Get-in prompt and get-out button: each holds F (the keyboard request)
  // and raises or lowers the driving flag (the touch request), so either
  // control mode answers them.
  J prompt = fControl("getInPrompt", "GetInPrompt", at({0.5f, 0}, {0, 170}, {360, 64}),
                      "GET IN  (F)", {0.1f, 0.45f, 0.2f, 0.85f}, "GetIn");
  prompt["active"] = false;
  child(o, prompt);
  child(o,
        doorPrompt("doorOpenPrompt", "DoorOpenPrompt", "doorOpenText", "Press E to open the door"));
  child(o, doorPrompt("doorClosePrompt", "DoorClosePrompt", "doorCloseText",
                      "Press F to close the door"));
  child(o, onFootControls());
  child(o, inVehicleControls());
  child(o, districtMenu());
  return o;
}

}  // namespace citygen::freeroam
