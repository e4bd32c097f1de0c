#include "app/citygen/HudExtras.h"

namespace citygen {

using engine::Color;
using engine::Vec3;

namespace {
const Color kPanel{0.05f, 0.07f, 0.10f, 0.72f};
const Color kGold{1.0f, 0.84f, 0.2f, 1};
}  // namespace

J guidance() {
  J o = uiObject("guide", "Guidance", fill());
  J rg = comp("RouteGuide");
  rg["arrow"] = "@guideArrow";
  rg["distanceText"] = "@guideDistance";
  rg["viewCamera"] = "@camera";
  rg["shownWithTarget"] = "@guideShown";
  add(o, rg);
  // Under the countdown: the arrow and the metres to go.
  J shown = uiObject("guideShown", "RouteArrow", at({0.5f, 1}, {0, -92}, {170, 120}));
  // Pivot in its middle: it turns in place.
  J arrow = uiObject("guideArrow", "Arrow", rect({0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -36}, {72, 72}));
  add(arrow, image({0.25f, 0.9f, 0.45f, 0.95f}, "builtin/arrow"));
  child(shown, arrow);
  J dist = uiObject("guideDistanceBox", "Distance", at({0.5f, 0}, {0, 0}, {130, 38}));
  add(dist, image(kPanel, "builtin/pill"));
  J dt = uiObject("guideDistance", "DistanceText", fill());
  add(dt, text("0 m", 24, Color::white(), "MiddleCenter", true));
  child(dist, dt);
  child(shown, dist);
  child(o, shown);
  // The map, right side under the view button.
  J map = uiObject("minimap", "Minimap", at({1, 1}, {-16, -162}, {210, 210}));
  add(map, image({0.08f, 0.12f, 0.10f, 0.8f}));
  J mm = comp("CityMinimap");
  mm["guide"] = "@guide";
  add(map, mm);
  child(o, map);
  return o;
}

J firstRunHint() {
  J o = uiObject("hint", "FirstRunHint", fill());
  J h = comp("FirstRunHint");
  h["panel"] = "@hintPanel";
  add(o, h);
  J panel = uiObject("hintPanel", "HintPanel", at({0.5f, 0.5f}, {0, -40}, {760, 320}));
  add(panel, image({0.05f, 0.07f, 0.10f, 0.88f}));
  J title = uiObject("hintTitle", "Title", at({0.5f, 1}, {0, -22}, {660, 50}));
  add(title, text("YOUR FIRST FARE", 36, kGold, "MiddleCenter", true));
  child(panel, title);
  J body = uiObject("hintBody", "Message", at({0.5f, 0.5f}, {0, 5}, {720, 190}));
  add(body, text("Follow the green arrow and the blue route on the map to the yellow beam.\n"
                 "Stop on the pad: the passenger gets in and the countdown starts.\n"
                 "Drive to the green beam and park on it before the time runs out.\n\n"
                 "Up/W: drive   Down/S: brake, reverse   Left/Right, A/D: steer\n"
                 "Space: hand brake   C: camera view   Esc: menu",
                 21, Color::white()));
  child(panel, body);
  J foot = uiObject("hintFoot", "Footer", at({0.5f, 0}, {0, 18}, {640, 34}));
  add(foot, text("Press any key to start", 22, {0.7f, 0.85f, 1.0f, 1}, "MiddleCenter", true));
  child(panel, foot);
  child(o, panel);
  return o;
}

J harbourNotice() {
  J o = uiObject("splashNotice", "HarbourNotice", at({0.5f, 0.5f}, {0, 30}, {560, 100}), false);
  add(o, image({0.05f, 0.25f, 0.45f, 0.9f}));
  child(o, label("splashNoticeText", "SPLASH! The taxi went into the harbour.\nBack to the taxi stand...", 28,
                 Color::white(), "MiddleCenter", true));
  return o;
}

J harbourSplash(Materials& mats) {
  J o = object("splashHandler", "HarbourSplash");
  place(o, {});
  J hs = comp("HarbourSplash");
  hs["splash"] = "@splash";
  hs["message"] = "@splashNotice";
  hs["restartAfter"] = 1.6;
  add(o, hs);
  J fx = object("splash", "Splash");
  fx["active"] = false;
  place(fx, {});
  std::string foam = mats.add("splash_foam", {0.92f, 0.96f, 1.0f, 0.75f}, "Transparent/Diffuse", {}, 0,
                              {0.3f, 0.35f, 0.4f, 1});
  std::string spray = mats.add("splash_spray", {0.6f, 0.8f, 0.95f, 0.5f}, "Transparent/Diffuse");
  struct Drop {
    Vec3 at, size;
    bool foam;
  };
  const Drop drops[] = {{{0, 0.2f, 0}, {5.0f, 0.6f, 5.0f}, true},   {{0, 1.6f, 0}, {2.2f, 3.2f, 2.2f}, false},
                        {{1.4f, 1.0f, 0.6f}, {1.2f, 2.0f, 1.2f}, true}, {{-1.3f, 1.2f, -0.4f}, {1.0f, 2.4f, 1.0f}, true},
                        {{0.4f, 2.8f, -1.0f}, {0.8f, 0.8f, 0.8f}, false}, {{-0.6f, 3.2f, 0.9f}, {0.6f, 0.6f, 0.6f}, true}};
  int i = 0;
  for (const Drop& d : drops) {
    child(fx, visualBox("splash" + std::to_string(i), "Spray", d.at, d.size, d.foam ? foam : spray, {},
                        "builtin/sphere", false));
    ++i;
  }
  child(o, fx);
  return o;
}

}  // namespace citygen
