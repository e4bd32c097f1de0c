/*
 * Builds the JSON for the route arrow and minimap, the first-run hint, and the notice and splash
 * of a taxi in the harbour. Each builder returns one tree for the caller to attach, and a
 * behaviour in it finds its parts by "@id" strings, some of which name objects made elsewhere,
 * such as the camera. Three of these trees keep the behaviour on an outer object and what it shows
 * on an inner one, so the inner one can be hidden while the behaviour stays active. The minimap's
 * roads are laid out here once, with the same margin that its behaviour receives.
 */
#include "app/citygen/HudExtras.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace citygen {

using engine::Color;
using engine::Vec3;

namespace {
const Color kPanel{0.05f, 0.07f, 0.10f, 0.72f};
const Color kGold{1.0f, 0.84f, 0.2f, 1};
constexpr float kMapSize = 210.0f;   // canvas units, square
// Used for the roads below and handed to CityMinimap as its margin; two different values would put
// the marks beside the roads.
constexpr float kMapMargin = 12.0f;  // metres beyond the outermost roads
constexpr int kRouteDots = 60;

// The map's roads, laid out as CityMinimap places its marks.
J mapRoads(const platform::RoadGraph& g) {
  // Starts inside out so that the first node sets both corners. The graph must have at least one
  // node.
  Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
  for (Vec3 n : g.nodes()) {
    lo = {std::min(lo.x, n.x), 0, std::min(lo.z, n.z)};
    hi = {std::max(hi.x, n.x), 0, std::max(hi.z, n.z)};
  }
  lo -= Vec3{kMapMargin, 0, kMapMargin};
  hi += Vec3{kMapMargin, 0, kMapMargin};
  // The smaller scale serves both axes, so the map keeps its proportions: an area of 400 by 200
  // gives min(0.525, 1.05) = 0.525. The margin keeps both divisors at 24 or more, even when all
  // the nodes lie on one line.
  float scale = std::min(kMapSize / (hi.x - lo.x), kMapSize / (hi.z - lo.z));
  Vec3 c = (lo + hi) * 0.5f;
  // The centre of the roads lands at (105, 105). At a scale of 0.525, a point 100 m further along
  // x lands at 157.5.
  auto map = [&](Vec3 w) { return engine::Vec2{kMapSize / 2 + (w.x - c.x) * scale, kMapSize / 2 + (w.z - c.z) * scale}; };
  J roads = uiObject("mapRoads", "Roads", fill());
  const float width = 6.0f;
  int i = 0;
  for (const platform::RoadLink& l : g.links()) {
    engine::Vec2 a = map(g.node(l.a)), b = map(g.node(l.b));
    engine::Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // Each road is an upright rectangle, so links must run along x or z; a slanting one would fill
    // its whole bounding box. A level road 100 units long becomes 106 by 6, and the extra 3 at
    // each end fills the corner where roads meet.
    engine::Vec2 size{std::fabs(b.x - a.x) + width, std::fabs(b.y - a.y) + width};
    J r = uiObject("mapRoad" + std::to_string(i++), "Road", rect({0, 0}, {0, 0}, {0.5f, 0.5f}, mid, size));
    add(r, image({0.82f, 0.84f, 0.88f, 0.95f}));
    child(roads, r);
  }
  return roads;
}

// Anchored at the map's lower left corner with the pivot in the middle, just like the roads, so a
// mark's position uses the same coordinates as the road layout.
J mapMark(const std::string& id, const std::string& name, engine::Vec2 size, Color c, const std::string& sprite,
          bool active = true) {
  J m = uiObject(id, name, rect({0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, size), active);
  add(m, image(c, sprite));
  return m;
}

}  // namespace

J guidance(const platform::RoadGraph& roads) {
  J o = uiObject("guide", "Guidance", fill());
  J rg = comp("RouteGuide");
  rg["arrow"] = "@guideArrow";
  rg["distanceText"] = "@guideDistance";
  rg["viewCamera"] = "@camera";
  // Both the arrow and the distance hang under this object, so one switch hides them together
  // while RouteGuide, on the parent, keeps running.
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
  J map = uiObject("minimap", "Minimap", at({1, 1}, {-16, -162}, {kMapSize, kMapSize}));
  add(map, image({0.08f, 0.12f, 0.10f, 0.8f}));
  J mm = comp("CityMinimap");
  mm["guide"] = "@guide";
  mm["taxiMark"] = "@mapTaxi";
  mm["targetMark"] = "@mapTarget";
  mm["routeDots"] = "@mapRoute";
  mm["margin"] = r3(kMapMargin);
  add(map, mm);
  // Later siblings draw over earlier ones: roads, then route dots, then the target, with the taxi
  // on top.
  child(map, mapRoads(roads));
  J route = uiObject("mapRoute", "Route", fill());
  // The dots are made up front and inactive, so kRouteDots is the size of the whole supply.
  for (int i = 0; i < kRouteDots; ++i)
    child(route, mapMark("mapDot" + std::to_string(i), "RouteDot", {5, 5}, {0.15f, 0.55f, 1.0f, 1}, "builtin/circle",
                         false));
  child(map, route);
  child(map, mapMark("mapTarget", "TargetMark", {16, 16}, {0.2f, 1.0f, 0.35f, 1}, "builtin/circle", false));
  child(map, mapMark("mapTaxi", "TaxiMark", {18, 18}, {1.0f, 0.82f, 0.1f, 1}, "builtin/arrow"));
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
  // Starts inactive; HarbourSplash refers to it by this id, so it must be in the scene along with
  // harbourSplash().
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
  // Only the splash is hidden. Were the handler itself inactive, its behaviour would not run to
  // show anything.
  fx["active"] = false;
  place(fx, {});
  std::string foam = mats.add("splash_foam", {0.92f, 0.96f, 1.0f, 0.75f}, "Transparent/Diffuse", {}, 0,
                              {0.3f, 0.35f, 0.4f, 1});
  std::string spray = mats.add("splash_spray", {0.6f, 0.8f, 0.95f, 0.5f}, "Transparent/Diffuse");
  struct Drop {
    Vec3 at, size;
    bool foam;
  };
  // Centre, size, and whether it is foam. A flat disc 5 wide lies at the water, a column rises
  // from it to 3.2, and smaller blobs stand around and above them.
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
