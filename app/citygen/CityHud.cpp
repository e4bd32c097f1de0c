/*
 * Builds the whole HUD as one JSON tree: each block makes an object with an id, adds its
 * components and children, and is then attached to the root, which goes back to build() in
 * Emit.cpp. Objects point at each other by "@id" strings, and the level manager, the taxis and the
 * missions reach into this tree the same way, so renaming an id here means changing those strings
 * too. Buttons and countdowns carry no code, only lists of component calls made with action().
 */
#include "app/citygen/CityMenus.h"
#include "app/citygen/EmitParts.h"
#include "app/citygen/HudExtras.h"

namespace citygen {

using engine::Color;

// ---- HUD: canvas, labels, driving controls and the two panels ----

J SceneWriter::hud() {
  const Color panel{0.05f, 0.07f, 0.10f, 0.72f};
  const Color gold{1.0f, 0.84f, 0.2f, 1};
  J o = uiObject("hud", "HUD", fill());
  J canvas = comp("Canvas");
  // Offsets and sizes below are in units of a 1280 x 720 screen; a match of 0.5 weighs width and
  // height equally when the real screen has another shape.
  canvas["referenceResolution"] = {1280, 720};
  canvas["matchWidthOrHeight"] = 0.5;
  add(o, canvas);

  // Money, top left.
  J money = uiObject("moneyPanel", "Money", at({0, 1}, {16, -16}, {230, 56}));
  add(money, image(panel));
  J coin = uiObject("coinIcon", "Coin", at({0, 0.5f}, {12, 0}, {34, 34}));
  add(coin, image(gold, "builtin/circle"));
  child(money, coin);
  J mt = uiObject("moneyText", "MoneyText", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {24, 0}, {-60, 0}));
  add(mt, text("0", 32, gold, "MiddleLeft", true));
  child(money, mt);
  // Held by two components: the manager gets it as CoinAn, the complete panel's FareReport as
  // coinText.
  J coinAn = uiObject("coinAn", "CoinAnimation", at({1, 0.5f}, {70, 0}, {120, 40}), true);
  add(coinAn, text("+ $", 30, gold, "MiddleLeft", true));
  add(coinAn, comp("UIHide"));
  child(money, coinAn);
  child(o, money);

  // Mission counter under the money.
  J mission = uiObject("missionPanel", "MissionCounter", at({0, 1}, {16, -80}, {230, 44}));
  add(mission, image(panel));
  J pc = uiObject("missionText", "MissionText", fill());
  add(pc, text("Mission: 0", 24, Color::white(), "MiddleCenter"));
  J pasCom = comp("PasCom");
  pasCom["PassText"] = "@missionText";
  add(pc, pasCom);
  child(mission, pc);
  child(o, mission);

  // Elapsed time, top right.
  J clock = uiObject("clockPanel", "ElapsedTime", at({1, 1}, {-16, -16}, {200, 44}));
  add(clock, image(panel));
  J ct = uiObject("clockText", "ClockText", fill());
  add(ct, text("00 : 00 : 00", 24, Color::white()));
  J et = comp("Timer");
  et["timerLabel"] = "@clockText";
  add(ct, et);
  child(clock, ct);
  child(o, clock);

  // Countdown, top centre: the container shows while a passenger is aboard;
  // each mission's display inside it counts that mission's time down.
  J cd = uiObject("countdown", "Countdown", at({0.5f, 1}, {0, -14}, {260, 70}), false);
  add(cd, comp("CountdownWarning"));
  // Ids come from the mission's number, so numbers must be unique: mission 7 gets m7cd and
  // m7cdText, and its GoalCom in Emit.cpp points at @m7cd. No start time is set here; the seconds
  // go to the manager as Level7Time.
  for (const Mission& m : city_.missions) {
    std::string n = std::to_string(m.number);
    J d = uiObject("m" + n + "cd", "Mission" + n + "Countdown", fill(), false);
    add(d, image(panel));
    J dt = uiObject("m" + n + "cdText", "Time", fill());
    add(dt, text("0:00", 40, Color::white(), "MiddleCenter", true));
    child(d, dt);
    J kt = comp("Kestrel.Timer.Timer");
    kt["timerType"] = "CountDown";
    // Minutes and seconds only, with the leading zero kept for seconds alone, so 65 seconds is
    // meant to read 1:05, in the style of the 0:00 placeholder.
    kt["timerFormat"] = {{"milliseconds", false}, {"seconds", true}, {"minutes", true}, {"hours", false}};
    kt["leadingZero"] = {{"seconds", true}, {"minutes", false}, {"hours", false}};
    kt["timerText"] = "@m" + n + "cdText";
    kt["timerSpeed"] = 1.0;
    kt["loadSceneOn"] = "Disabled";
    // The failure label starts out with the crash wording, so running out of time also calls
    // FailReason on the panel, listed ahead of the manager's own TimeLose.
    kt["timesUpEvent"] = J::array({action("failPanel", "FailReason", "TimeUp"), action("mgr", "LevelMananger", "TimeLose")});
    add(d, kt);
    child(cd, d);
  }
  child(o, cd);

  // Crash notice (the crash ad object).
  // Below the route arrow and its distance, which stay readable.
  J crashAd = uiObject("crashAd", "CrashNotice", at({0.5f, 0.5f}, {0, 80}, {420, 80}), false);
  // Starts hidden; vehicles() hands this one object to each taxi's VehicleControl as adOB.
  add(crashAd, image({0.6f, 0.08f, 0.05f, 0.85f}));
  child(crashAd, label("crashAdText", "CRASH! Drive carefully", 34, Color::white(), "MiddleCenter", true));
  child(o, crashAd);

  child(o, drivingControls());

  // Closes the click lists of OK, CONTINUE and GIVE UP alike, so whichever way a panel is left,
  // the driving controls are asked to show again.
  auto showControls = action("driverGui", "TouchControlGroup", "Show");
  // Complete panel.
  J com = uiObject("completePanel", "CompletePanel", at({0.5f, 0.5f}, {0, 0}, {520, 300}), false);
  add(com, image({0.06f, 0.2f, 0.1f, 0.9f}));
  J fare = comp("FareReport");
  fare["manager"] = "@mgr";
  fare["fareText"] = "@comFare";
  fare["coinText"] = "@coinAn";
  add(com, fare);
  J comTitle = uiObject("comTitle", "Title", at({0.5f, 1}, {0, -30}, {480, 60}));
  add(comTitle, text("PASSENGER DELIVERED", 38, gold, "MiddleCenter", true));
  child(com, comTitle);
  J comText = uiObject("comText", "Message", at({0.5f, 0.5f}, {0, 35}, {480, 60}));
  add(comText, text("Thanks! Your fare has been paid.", 26, Color::white()));
  child(com, comText);
  J comFare = uiObject("comFare", "FareText", at({0.5f, 0.5f}, {0, -10}, {480, 44}));
  add(comFare, text("Fare paid: $0", 32, gold, "MiddleCenter", true));
  child(com, comFare);
  child(com, button("comOk", "OkButton", at({0.5f, 0}, {0, 40}, {200, 70}), "OK", {0.15f, 0.6f, 0.25f, 1},
                    J::array({action("mgr", "LevelMananger", "ButtonS"), action("mgr", "LevelMananger", "LevelComOk"),
                              showControls})));
  child(o, com);

  // Fail panel.
  J fail = uiObject("failPanel", "FailPanel", at({0.5f, 0.5f}, {0, 0}, {560, 300}), false);
  add(fail, image({0.25f, 0.05f, 0.05f, 0.9f}));
  // Sits on the panel itself because the countdowns address it there, by the id failPanel.
  J reason = comp("FailReason");
  reason["reasonText"] = "@failReason";
  add(fail, reason);
  J failTitle = uiObject("failTitle", "Title", at({0.5f, 1}, {0, -30}, {520, 60}));
  add(failTitle, text("MISSION FAILED", 40, {1, 0.4f, 0.35f, 1}, "MiddleCenter", true));
  child(fail, failTitle);
  J failReason = uiObject("failReason", "FailReasonText", at({0.5f, 0.5f}, {0, 38}, {520, 44}));
  add(failReason, text("You crashed with a passenger aboard!", 28, {1, 0.85f, 0.3f, 1}, "MiddleCenter", true));
  child(fail, failReason);
  J failText = uiObject("failText", "Message", at({0.5f, 0.5f}, {0, -8}, {520, 60}));
  add(failText, text("Keep going with 20 more seconds, or give up the fare?", 24, Color::white()));
  child(fail, failText);
  // Both buttons are 220 wide and centred 125 either side of the middle, so each spans 15 to 235
  // on its side: a gap of 30 between them and 45 to the panel's edge.
  child(fail, button("failContinue", "ContinueButton", at({0.5f, 0}, {-125, 40}, {220, 70}), "CONTINUE",
                     {0.15f, 0.5f, 0.8f, 1},
                     J::array({action("mgr", "LevelMananger", "ButtonS"), action("mgr", "LevelMananger", "LoseCTime"),
                               showControls})));
  child(fail, button("failGiveUp", "GiveUpButton", at({0.5f, 0}, {125, 40}, {220, 70}), "GIVE UP",
                     {0.6f, 0.15f, 0.1f, 1},
                     J::array({action("mgr", "LevelMananger", "ButtonS"), action("mgr", "LevelMananger", "LoseTrue"),
                               showControls})));
  child(o, fail);
  child(o, guidance(city_.roads));
  child(o, harbourNotice());
  child(o, firstRunHint());
  child(o, topMenu());
  return o;
}

}  // namespace citygen
