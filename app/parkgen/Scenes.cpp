#include "app/parkgen/Scenes.h"

#include <cmath>
#include <string>

#include "app/citygen/CityMenus.h"
#include "app/parkgen/Palette.h"
#include "app/parkgen/Pictures.h"
#include "app/parkgen/Route.h"
#include "app/parkgen/Showrooms.h"
#include "app/parkgen/Vehicles.h"

namespace parkgen {

using namespace citygen;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

const Color kPanel{0.05f, 0.07f, 0.10f, 0.78f};

Vec3 ground(Vec2 p, float y = 0.0f) {
  return {p.x, y, p.y};
}
std::string prefix(Series s, size_t level) {
  static const char* kLetters[] = {"c", "b", "t"};
  return kLetters[static_cast<int>(s)] + std::to_string(level) + "_";
}

struct Look {
  bool night;
  std::string asphalt, line, grass, kerb, cone, coneStripe, barrier, planter, leaves, bark, facade,
      roof, pole, lamp, glass, bay, marking, tyre;
  std::string parkedPaint[6];
};

Look makeLook(bool night, Materials& mats) {
  Look l;
  l.night = night;
  l.asphalt =
      mats.add("parking_asphalt", {0.62f, 0.62f, 0.64f, 1}, "Standard", "builtin/asphalt", 0.12f);
  l.line = mats.add("parking_line", {0.95f, 0.95f, 0.92f, 1}, "Standard", {}, 0,
                    {0.15f, 0.15f, 0.14f, 1});
  l.grass = mats.add("parking_grass", {0.55f, 0.75f, 0.45f, 1}, "Standard", "builtin/grass", 0.2f);
  l.kerb = mats.add("parking_kerb", {0.72f, 0.72f, 0.70f, 1}, "Standard", "builtin/concrete", 0.5f);
  l.cone =
      mats.add("parking_cone", {1.0f, 0.42f, 0.05f, 1}, "Standard", {}, 0, {0.25f, 0.08f, 0.0f, 1});
  l.coneStripe = mats.add("parking_cone_stripe", {0.95f, 0.95f, 0.95f, 1}, "Standard", {}, 0,
                          {0.2f, 0.2f, 0.2f, 1});
  l.barrier = mats.add("parking_barrier", {0.92f, 0.15f, 0.12f, 1});
  l.planter =
      mats.add("parking_planter", {0.55f, 0.5f, 0.45f, 1}, "Standard", "builtin/concrete", 0.6f);
  l.leaves = mats.add("parking_leaves", {0.25f, 0.5f, 0.2f, 1});
  l.bark = mats.add("parking_bark", {0.35f, 0.25f, 0.18f, 1});
  l.facade =
      mats.add("parking_facade", {0.82f, 0.78f, 0.72f, 1}, "Standard", "builtin/facade", 0.08f);
  l.roof = mats.add("parking_roof", {0.3f, 0.3f, 0.33f, 1});
  l.pole =
      mats.add("parking_pole", {0.3f, 0.32f, 0.35f, 1}, "Standard", {}, 0, Color::black(), 0.6f);
  l.lamp = mats.add(night ? "parking_lamp_night" : "parking_lamp", {1, 0.95f, 0.8f, 1}, "Standard",
                    {}, 0, night ? Color{1, 0.9f, 0.6f, 1} : Color{0.3f, 0.3f, 0.25f, 1});
  l.glass =
      mats.add("parking_glass", {0.16f, 0.22f, 0.28f, 1}, "Standard", {}, 0, Color::black(), 0.92f);
  l.bay = mats.add("parking_bay", {1, 1, 1, 1}, "Transparent/Diffuse", kBayTexture);
  // The neighbours' markings are faded and yellowish, so the one bright white
  // bay (green once parked) is the target from the first view.
  l.marking = mats.add("parking_bay_neighbour", {0.75f, 0.68f, 0.35f, 0.45f}, "Transparent/Diffuse",
                       kBayTexture);
  l.tyre = mats.add("parking_dark", {0.07f, 0.07f, 0.08f, 1});
  const Color paints[6] = {{0.15f, 0.3f, 0.65f, 1}, {0.8f, 0.8f, 0.82f, 1},
                           {0.2f, 0.45f, 0.3f, 1},  {0.1f, 0.1f, 0.12f, 1},
                           {0.65f, 0.1f, 0.12f, 1}, {0.9f, 0.85f, 0.7f, 1}};
  for (int i = 0; i < 6; ++i)
    l.parkedPaint[i] = mats.add("parking_parked" + std::to_string(i), paints[i], "Standard", {}, 0,
                                Color::black(), 0.7f);
  return l;
}

J lightObject(const std::string& id, const std::string& name, Vec3 pos, Vec3 rot,
              const std::string& type, Color c, float intensity, float range,
              bool shadows = false) {
  J o = object(id, name);
  place(o, pos, rot);
  J l = comp("Light");
  l["lightType"] = type;
  l["color"] = rgba(c);
  l["intensity"] = r3(intensity);
  l["range"] = r3(range);
  if (shadows) l["shadows"] = "Soft";
  add(o, l);
  return o;
}

// ---- the lot around every level ----
J world(const Look& look) {
  J o = object("world", "World");
  place(o, {});
  J sun = lightObject("sun", look.night ? "Moon" : "Sun", {0, 80, 0}, {52, -35, 0}, "Directional",
                      look.night ? Color{0.55f, 0.62f, 0.85f, 1} : Color{1.0f, 0.96f, 0.88f, 1},
                      look.night ? 0.25f : 1.05f, 0, true);
  child(o, sun);
  J rs = comp("RenderSettings");
  rs["look"] = look.night ? "Night" : "Day";
  rs["sun"] = "@sun";
  J lookObj = object("look", look.night ? "NightLook" : "DayLook");
  place(lookObj, {});
  add(lookObj, rs);
  child(o, lookObj);

  J floor = object("ground", "Ground");
  place(floor, {0, -0.5f, 0});
  add(floor, boxCollider({260, 1, 260}));
  child(floor, visualBox("asphalt", "Asphalt", {0, 0.5f, 0}, {150, 0.02f, 150}, look.asphalt, {},
                         "builtin/box", false));
  child(floor, visualBox("grassN", "Grass", {0, 0.5f, 110}, {260, 0.03f, 70}, look.grass, {},
                         "builtin/box", false));
  child(floor, visualBox("grassS", "Grass", {0, 0.5f, -110}, {260, 0.03f, 70}, look.grass, {},
                         "builtin/box", false));
  child(floor, visualBox("grassE", "Grass", {110, 0.5f, 0}, {70, 0.03f, 150}, look.grass, {},
                         "builtin/box", false));
  child(floor, visualBox("grassW", "Grass", {-110, 0.5f, 0}, {70, 0.03f, 150}, look.grass, {},
                         "builtin/box", false));
  child(o, floor);

  // Kerbs round the lot keep the vehicle in; trees, lamps and buildings beyond.
  J edge = object("edge", "LotEdge");
  place(edge, {});
  const struct {
    Vec3 c, s;
  } kerbs[] = {{{0, 0.15f, 75}, {150, 0.3f, 0.6f}},
               {{0, 0.15f, -75}, {150, 0.3f, 0.6f}},
               {{75, 0.15f, 0}, {0.6f, 0.3f, 150}},
               {{-75, 0.15f, 0}, {0.6f, 0.3f, 150}}};
  int k = 0;
  for (const auto& kb : kerbs) {
    J kerb = visualBox("kerb" + std::to_string(k), "Kerb", kb.c, kb.s, look.kerb);
    J wall = object("wall" + std::to_string(k), "Fence");
    place(wall, {kb.c.x, 1.0f, kb.c.z});
    add(wall, boxCollider({kb.s.x + 0.4f, 2.0f, kb.s.z + 0.4f}));
    child(edge, kerb);
    child(edge, wall);
    ++k;
  }
  int tree = 0;
  for (int i = -6; i <= 6; ++i)
    for (Vec2 p :
         {Vec2{static_cast<float>(i) * 11.0f, 81.0f}, Vec2{static_cast<float>(i) * 11.0f, -81.0f},
          Vec2{81.0f, static_cast<float>(i) * 11.0f},
          Vec2{-81.0f, static_cast<float>(i) * 11.0f}}) {
      const std::string id = "tree" + std::to_string(tree++);
      const float h = 4.5f + static_cast<float>((tree * 37) % 5) * 0.5f;
      J t = object(id, "Tree");
      place(t, ground(p));
      child(t, visualBox(id + "trunk", "Trunk", {0, h * 0.35f, 0}, {0.35f, h * 0.7f, 0.35f},
                         look.bark, {}, "builtin/cylinder"));
      child(t, visualBox(id + "crown", "Crown", {0, h * 0.8f, 0}, {3.2f, 3.0f, 3.2f}, look.leaves,
                         {}, "builtin/sphere"));
      child(edge, t);
    }
  // Lamp posts along the lot; lit at night.
  int lamp = 0;
  for (int i = -3; i <= 3; ++i)
    for (Vec2 p :
         {Vec2{static_cast<float>(i) * 22.0f, 72.0f}, Vec2{static_cast<float>(i) * 22.0f, -72.0f},
          Vec2{72.0f, static_cast<float>(i) * 22.0f},
          Vec2{-72.0f, static_cast<float>(i) * 22.0f}}) {
      const std::string id = "lamp" + std::to_string(lamp++);
      J post = object(id, "LampPost");
      place(post, ground(p));
      child(post, visualBox(id + "pole", "Pole", {0, 3.5f, 0}, {0.18f, 7.0f, 0.18f}, look.pole, {},
                            "builtin/cylinder"));
      child(post, visualBox(id + "head", "Head", {0, 7.05f, 0}, {0.9f, 0.2f, 0.5f}, look.lamp));
      if (look.night)
        child(post, lightObject(id + "light", "Light", {0, 6.6f, 0}, {}, "Point",
                                {1, 0.86f, 0.6f, 1}, 1.6f, 26));
      child(edge, post);
    }
  // Buildings past the trees.
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 45.0f + 22.5f;
    const Vec2 p = heading(a) * 108.0f;
    const float h = 12.0f + static_cast<float>((i * 7) % 4) * 6.0f;
    J b = visualBox("building" + std::to_string(i), "Building", {p.x, h * 0.5f, p.y}, {26, h, 18},
                    look.facade, {0, a, 0});
    child(edge, b);
  }
  child(o, edge);
  return o;
}

// ---- a level's pieces ----
J cone(const std::string& id, Vec2 p, const Look& look) {
  J o = object(id, "Cone");
  place(o, ground(p, 0.02f));
  J rb = comp("Rigidbody");
  rb["mass"] = 4.0;
  rb["angularDrag"] = 0.4;
  add(o, rb);
  add(o, boxCollider({0.45f, 0.75f, 0.45f}, {0, 0.375f, 0}));
  add(o, comp("CollisionItem"));
  child(o, visualBox(id + "base", "Base", {0, 0.03f, 0}, {0.55f, 0.06f, 0.55f}, look.cone));
  child(o, visualBox(id + "body", "Body", {0, 0.38f, 0}, {0.32f, 0.68f, 0.32f}, look.cone, {},
                     "builtin/cylinder"));
  child(o, visualBox(id + "band", "Band", {0, 0.45f, 0}, {0.3f, 0.12f, 0.3f}, look.coneStripe, {},
                     "builtin/cylinder"));
  return o;
}

J parkedCar(const std::string& id, const Obstacle& ob, const Look& look) {
  const bool big = ob.size.y > 6.0f;
  const float w = ob.size.x, l = ob.size.y, h = big ? 3.0f : 1.45f;
  J o = object(id, big ? "ParkedVehicle" : "ParkedCar");
  place(o, ground(ob.pose.p), {0, ob.pose.yaw, 0});
  add(o, boxCollider({w, h - 0.25f, l}, {0, (h + 0.25f) * 0.5f, 0}));
  J item = comp("CollisionItemCar");
  item["AlarmLights"] = J::array({"@" + id + "hazL", "@" + id + "hazR"});
  item["AlarmDelay"] = 0.35;
  add(o, item);
  J siren = comp("AudioSource");
  siren["clip"] = "audio/car_alarm.sfx.json";
  siren["playOnAwake"] = false;
  siren["spatial"] = true;
  siren["minDistance"] = 5.0;
  siren["maxDistance"] = 60.0;
  siren["volume"] = 0.6;
  add(o, siren);
  const std::string& paint = look.parkedPaint[ob.variant % 6];
  if (big) {
    child(o, visualBox(id + "body", "Body", {0, h * 0.5f + 0.15f, 0}, {w, h - 0.3f, l}, paint));
    child(o, visualBox(id + "glass", "Windows", {0, h - 0.7f, 0.2f}, {w + 0.02f, 0.8f, l * 0.8f},
                       look.glass));
  } else {
    child(o, visualBox(id + "body", "Body", {0, 0.62f, 0}, {w, 0.58f, l}, paint));
    child(o,
          visualBox(id + "cabin", "Cabin", {0, 1.18f, -0.15f}, {w * 0.88f, 0.5f, l * 0.5f}, paint));
    child(o, visualBox(id + "glass", "Windows", {0, 1.16f, -0.15f}, {w * 0.9f, 0.38f, l * 0.46f},
                       look.glass));
  }
  for (int i = 0; i < 4; ++i) {
    const float x = (i % 2 ? 1.0f : -1.0f) * (w * 0.5f - 0.2f),
                z = (i < 2 ? 1.0f : -1.0f) * (l * 0.5f - (big ? 2.0f : 0.8f));
    child(o, visualBox(id + "tyre" + std::to_string(i), "Tyre", {x, big ? 0.5f : 0.32f, z},
                       big ? Vec3{1.0f, 1.0f, 1.0f} : Vec3{0.64f, 0.64f, 0.64f},
                       "materials/wheel.json", {}, "builtin/wheel"));
  }
  // Hazard lights the alarm blinks.
  for (int side = 0; side < 2; ++side) {
    const std::string lid = id + (side ? "hazR" : "hazL");
    J hz = lightObject(lid, "Hazard",
                       {(side ? 1.0f : -1.0f) * (w * 0.5f - 0.2f), 0.8f, l * 0.5f + 0.1f}, {},
                       "Point", {1.0f, 0.6f, 0.1f, 1}, 2.0f, 5);
    hz["components"][0]["enabled"] = false;
    child(o, hz);
  }
  return o;
}

J obstacle(const std::string& id, const Obstacle& ob, const Look& look) {
  switch (ob.kind) {
    case ObstacleKind::Cone:
      return cone(id, ob.pose.p, look);
    case ObstacleKind::ParkedCar:
      return parkedCar(id, ob, look);
    default:
      break;
  }
  const bool barrier = ob.kind == ObstacleKind::Barrier;
  const bool bollard = ob.kind == ObstacleKind::Bollard;
  const float h = barrier ? 1.0f : bollard ? 0.9f : 0.6f;
  J o = object(id, barrier ? "Barrier" : bollard ? "Bollard" : "Planter");
  place(o, ground(ob.pose.p), {0, ob.pose.yaw, 0});
  add(o, boxCollider({ob.size.x, h, ob.size.y}, {0, h * 0.5f, 0}));
  add(o, comp("CollisionItem"));
  if (barrier) {
    child(o, visualBox(id + "rail", "Rail", {0, 0.75f, 0}, {ob.size.x * 0.6f, 0.35f, ob.size.y},
                       look.barrier));
    child(o, visualBox(id + "foot", "Feet", {0, 0.2f, 0}, {ob.size.x, 0.4f, ob.size.y * 0.98f},
                       look.coneStripe));
  } else if (bollard) {
    child(o, visualBox(id + "post", "Post", {0, h * 0.5f, 0}, {ob.size.x, h, ob.size.y},
                       look.coneStripe, {}, "builtin/cylinder"));
  } else {
    child(o,
          visualBox(id + "box", "Box", {0, h * 0.5f, 0}, {ob.size.x, h, ob.size.y}, look.planter));
    child(o, visualBox(id + "soil", "Soil", {0, h + 0.01f, 0},
                       {ob.size.x - 0.4f, 0.04f, ob.size.y - 0.4f}, look.grass));
    for (int i = 0; i < 3; ++i) {
      const float t = (static_cast<float>(i) - 1.0f) * ob.size.y * 0.3f;
      child(o, visualBox(id + "bush" + std::to_string(i), "Bush", {0, h + 0.7f, t},
                         {1.6f, 1.4f, 1.6f}, look.leaves, {}, "builtin/sphere"));
    }
  }
  return o;
}

J trigger(const std::string& id, const std::string& name, Vec3 pos, Vec3 size, J behaviour) {
  J o = object(id, name);
  o["layer"] = 2;  // "Ignore Raycast": cameras look through the spot's volumes
  place(o, pos);
  add(o, boxCollider(size, {}, true));
  add(o, std::move(behaviour));
  return o;
}

// The painted spot with its six volumes, laid out round the parked body.
J spot(const std::string& p, const Level& level, const ParkingVehicle& v, const Look& look) {
  J o = object(p + "spot", "ParkPlace");
  o["tag"] = "ParkPlace";
  place(o, ground(level.spot.p), {0, level.spot.yaw, 0});
  child(o,
        visualBox(p + "bayPaint", "Bay", {0, 0.03f, 0}, {level.spotSize.x, 0.01f, level.spotSize.y},
                  look.bay, {}, "builtin/box", false));
  const float hl = level.bodyLength * 0.5f;
  const float hw = v.width * 0.5f;
  const std::string mgr = "@" + p + "mgr";
  const Vec3 corner{0.4f, 1.4f, 0.4f};
  const struct {
    int n;
    float x, z;
  } corners[] = {{1, -1, 1}, {2, 1, 1}, {3, -1, -1}, {4, 1, -1}};
  for (const auto& c : corners) {
    J t = comp("ParkingTrigger");
    t["tNum"] = c.n;
    t["tManager"] = mgr;
    child(o, trigger(p + "corner" + std::to_string(c.n), "Corner" + std::to_string(c.n),
                     {c.x * (hw - 0.25f), 1.5f, c.z * (hl - 0.35f)}, corner, t));
  }
  for (int back = 0; back < 2; ++back) {
    J t = comp("TriggerFrontBack");
    t["manager"] = mgr;
    t["triggerType"] = back ? "Back" : "Front";
    child(o,
          trigger(p + (back ? "backVolume" : "frontVolume"), back ? "BackVolume" : "FrontVolume",
                  {0, 1.0f, (back ? -1.0f : 1.0f) * (hl - 0.2f)}, {v.width + 0.6f, 1.6f, 1.0f}, t));
  }
  return o;
}

struct SeriesUi {
  std::string finish, fail, stars[3], score, best, current, loading;
};
SeriesUi seriesUi(Series s) {
  const std::string n = lowerSeriesName(s);
  return {n + "Finish", n + "Fail", {n + "Star1", n + "Star2", n + "Star3"},
          n + "Score",  n + "Best", n + "Current",
          n + "Loading"};
}

J manager(const std::string& p, const Level& level, Series s) {
  const SeriesUi ui = seriesUi(s);
  J o = object(p + "mgr", "ParkingManager");
  o["tag"] = "Manager";
  place(o, {});
  J m = comp("ParkingManager");
  m["FinishMenu"] = "@" + ui.finish;
  m["TimerCountMen"] = "@holdPanel";
  m["Controller"] = "@controls";
  m["FailedMenu"] = "@" + ui.fail;
  for (int i = 0; i < 4; ++i) m["CollisionScore" + std::to_string(i)] = level.coins[i];
  m["CountDownText"] = "@holdDigit";
  m["CollistionCountText"] = "@hitsText";
  m["FinishScoreText"] = "@" + ui.score;
  m["ParkRenderer"] = "@" + p + "bayPaint";
  m["AlarmSound"] = "@sndHit";
  m["star1"] = "@" + ui.stars[0];
  m["star2"] = "@" + ui.stars[1];
  m["star3"] = "@" + ui.stars[2];
  m["clipSucces"] = "audio/complete.sfx.json";
  m["clipLost"] = "audio/fail.sfx.json";
  m["timeLimit"] = level.timeLimit;
  m["TimeDownMenu"] = "@timePanel";
  m["bestTime"] = "@" + ui.best;
  m["currentTime"] = "@" + ui.current;
  m["vType"] = seriesName(s);
  m["_text"] = "@timeText";
  m["minutes"] = level.minutes;
  add(o, m);
  return o;
}

J levelGroup(Series s, size_t index, const Level& level, const Look& look) {
  const ParkingVehicle& v = vehicles(s).front();
  const std::string p = prefix(s, index);
  J o = object(p + "level", "Level" + std::to_string(index) + " " + level.title);
  o["active"] = false;
  place(o, {});
  child(o, manager(p, level, s));
  child(o, spot(p, level, v, look));
  for (size_t i = 0; i < level.extraBays.size(); ++i)
    child(o, visualBox(p + "bay" + std::to_string(i), "Bay", ground(level.extraBays[i].p, 0.025f),
                       {level.spotSize.x, 0.01f, level.spotSize.y}, look.marking,
                       {0, level.extraBays[i].yaw, 0}, "builtin/box", false));
  for (size_t i = 0; i < level.obstacles.size(); ++i)
    child(o, obstacle(p + "ob" + std::to_string(i), level.obstacles[i], look));
  // The vehicle of the series chosen in the showroom, spawned at the start.
  J start = object(p + "start", "Start");
  const Pose c{level.start.p + heading(level.start.yaw) * v.centreOffset(), level.start.yaw};
  place(start, ground(c.p, 0.05f), {0, c.yaw, 0});
  J loader = comp("CarLoader");
  for (const ParkingVehicle& vehicle : vehicles(s)) loader["Car"].push_back(templatePath(vehicle));
  loader["vehicleType"] = seriesName(s);
  add(start, loader);
  child(o, start);
  return o;
}

J followCamera(Series s) {
  const ParkingVehicle& v = vehicles(s).front();
  const float size = v.trailer ? v.length + v.trailerLength : v.length;
  const std::string n = lowerSeriesName(s);
  J o = object(n + "Camera", "Main Camera");
  o["tag"] = "MainCamera";
  place(o, {0, 12, -60});
  J cam = comp("Camera");
  cam["fieldOfView"] = 58.0;
  cam["nearClipPlane"] = 0.2;
  cam["farClipPlane"] = 500.0;
  add(o, cam);
  add(o, comp("AudioListener"));
  J f = comp("SmoothFollow");
  // Far enough back to see the whole vehicle (and its trailer) and the spot.
  f["distance"] = r3(4.0f + size * 1.25f);
  f["height"] = r3(2.5f + size * 0.5f);
  f["heightDamping"] = 2.0;
  f["offset"] = v3({0, 0.8f, size * 0.25f});
  add(o, f);
  return o;
}

J series(Series s, const std::vector<Level>& levels, const Look& look) {
  const std::string n = lowerSeriesName(s);
  J o = object(n + "Series", std::string(seriesName(s)) + "Series");
  o["active"] = false;
  place(o, {});
  J loader = comp("LevelLoader");
  loader["vehicleType"] = seriesName(s);
  for (size_t i = 0; i < levels.size(); ++i)
    loader["Levels"].push_back("@" + prefix(s, i) + "level");
  add(o, loader);
  child(o, followCamera(s));
  for (size_t i = 0; i < levels.size(); ++i) child(o, levelGroup(s, i, levels[i], look));
  return o;
}

// ---- HUD ----
J panelButton(const std::string& id, const std::string& caption, Vec2 pos, Color c, J clicks) {
  return button(id, caption, at({0.5f, 0}, pos, {180, 62}), caption, c, std::move(clicks), 26);
}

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
  J sc = comp("Success");
  sc["LoadingTXT"] = "@" + ui.fail + "Loading";
  sc["garageName"] = showroomScene(static_cast<int>(s));
  sc["vehicleType"] = seriesName(s);
  add(o, sc);
  J title = uiObject(ui.fail + "Title", "Title", at({0.5f, 1}, {0, -40}, {520, 60}));
  add(title, text("LEVEL FAILED", 42, {1, 0.45f, 0.4f, 1}, "MiddleCenter", true));
  child(o, title);
  J msg = uiObject(ui.fail + "Message", "Message", at({0.5f, 1}, {0, -105}, {520, 50}));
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
  J wheelSet = uiObject("wheelSet", "SteeringWheelControls", fill(), false);
  J wheel = uiObject("wheelImage", "Wheel", at({0, 0}, {40, 30}, {230, 230}));
  add(wheel, image({0.85f, 0.87f, 0.9f, 0.8f}, "builtin/ring"));
  add(wheel, comp("EventTrigger"));
  child(wheel, label("wheelMark", "↑", 40, {0.95f, 0.4f, 0.1f, 1}, "UpperCenter", true));
  child(wheelSet, wheel);
  J wc = comp("SteeringWheel");
  wc["UI_Element"] = "@wheelImage";
  J wheelControl = uiObject("wheelControl", "WheelControl", fill());
  add(wheelControl, wc);
  child(wheelSet, wheelControl);
  child(o, wheelSet);
  // Pedals right; the gear toggle above them shows D or R.
  child(o, holdControl("pedalGas", "Accelerator", at({1, 0}, {-40, 40}, {140, 140}), "GAS",
                       {0.1f, 0.6f, 0.2f, 0.78f}, keyControl("w")));
  child(o, holdControl("pedalBrake", "Brake", at({1, 0}, {-200, 30}, {120, 120}), "BRAKE",
                       {0.7f, 0.1f, 0.1f, 0.78f}, keyControl("s")));
  J gear = uiObject("gearButton", "GearToggle", at({1, 0}, {-65, 205}, {96, 96}));
  add(gear, image({1, 1, 1, 1}, kGearDrive));
  J gb = comp("Button");
  gb["onClick"] = J::array({action("controls", "PlayerVehicleLink", "ToggleReverse")});
  add(gear, gb);
  J gearImage = uiObject("gearImage", "GearIndicator", fill());
  add(gearImage, image({1, 1, 1, 1}, kGearDrive));
  child(gear, gearImage);
  child(o, gear);
  // View, way-finding arrow and pause, top right.
  // View and way-finding arrow, top right beside the pause button.
  child(o, holdControl("camKey", "CameraButton", at({1, 1}, {-108, -18}, {76, 76}), "CAM",
                       {0.2f, 0.3f, 0.5f, 0.78f}, keyControl("c")));
  child(o, holdControl("helpKey", "HelperButton", at({1, 1}, {-196, -18}, {76, 76}), "↑",
                       {0.2f, 0.5f, 0.3f, 0.78f}, keyControl("h")));
  return o;
}

J hud() {
  J o = uiObject("hud", "HUD", fill());
  J canvas = comp("Canvas");
  canvas["referenceResolution"] = {1280, 720};
  canvas["matchWidthOrHeight"] = 0.5;
  add(o, canvas);
  // Hits, top left.
  J hits = uiObject("hitsPanel", "Hits", at({0, 1}, {16, -16}, {200, 56}));
  add(hits, image(kPanel, "builtin/rounded"));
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
  for (Series s : {Series::Car, Series::Bus, Series::Truck}) {
    child(o, finishPanel(s));
    child(o, failPanel(s));
  }
  return o;
}

J sounds() {
  J o = object("sounds", "LevelSounds");
  place(o, {});
  child(o, audio("sndHit", "HitAlarm", "audio/crash.sfx.json", 0.7f));
  J amb = audio("sndAmbient", "Ambience", "audio/ambience.sfx.json", 0.2f, true);
  child(o, amb);
  return o;
}

J levelScene(const std::vector<SeriesLevels>& all, bool night, Materials& mats) {
  const Look look = makeLook(night, mats);
  J scene;
  scene["name"] = night ? kNightScene : kDayScene;
  J& objs = scene["objects"];
  // Chooses the series before its level loader starts.
  J root = object("parking", "Parking");
  place(root, {});
  J select = comp("SeriesSelect");
  for (const SeriesLevels& s : all)
    select["Series"].push_back("@" + lowerSeriesName(s.series) + "Series");
  add(root, select);
  for (const SeriesLevels& s : all) child(root, series(s.series, s.levels, look));
  objs.push_back(root);
  objs.push_back(world(look));
  objs.push_back(sounds());
  objs.push_back(settingsLoader("sndAmbient", ""));
  objs.push_back(hud());
  return scene;
}

// ---- the loading screen ----
J loadingScene() {
  J scene;
  scene["name"] = "LoadingScreen";
  J& objs = scene["objects"];
  J cam = object("camera", "Main Camera");
  cam["tag"] = "MainCamera";
  place(cam, {});
  J c = comp("Camera");
  c["clearFlags"] = "SolidColor";
  c["backgroundColor"] = rgba({0.04f, 0.05f, 0.07f, 1});
  add(cam, c);
  add(cam, comp("AudioListener"));
  objs.push_back(cam);
  J ui = uiObject("ui", "LoadingUI", fill());
  J canvas = comp("Canvas");
  canvas["referenceResolution"] = {1280, 720};
  canvas["matchWidthOrHeight"] = 0.5;
  add(ui, canvas);
  J pic = uiObject("picture", "Picture", at({0.5f, 0.5f}, {0, 80}, {860, 484}));
  add(pic, image(Color::white(), kLoadingPicture))["preserveAspect"] = true;
  child(ui, pic);
  J title = uiObject("sceneTitle", "Title", at({0.5f, 0}, {0, 120}, {900, 50}));
  add(title, text("", 30, Color::white(), "MiddleCenter", true));
  child(ui, title);
  J track = uiObject("barTrack", "ProgressTrack", at({0.5f, 0}, {0, 60}, {820, 34}));
  add(track, image({0.15f, 0.16f, 0.2f, 1}, "builtin/pill"));
  J bar =
      uiObject("progressBar", "ProgressBar", rect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-8, -8}));
  J bi = image({0.25f, 0.8f, 0.35f, 1}, "builtin/pill");
  bi["imageType"] = "Filled";
  bi["fillMethod"] = "Horizontal";
  bi["fillAmount"] = 0.0;
  add(bar, bi);
  child(track, bar);
  J pct = uiObject("progressText", "Percent", fill());
  add(pct, text("0 %", 22, Color::white(), "MiddleCenter", true));
  child(track, pct);
  child(ui, track);
  J loading = comp("LoadingScreen");
  loading["picture"] = "@picture";
  loading["progressBar"] = "@progressBar";
  loading["progressText"] = "@progressText";
  loading["sceneTitle"] = "@sceneTitle";
  loading["scenePictures"] = J::array(
      {{{"sceneName", kDayScene}, {"loadingImage", kLoadingPicture}},
       {{"sceneName", kNightScene}, {"loadingImage", "textures/loading_parking_night.tga"}},
       {{"sceneName", "LevelFin"}, {"loadingImage", kLevelPicture}}});
  add(ui, loading);
  objs.push_back(ui);
  return scene;
}

// ---- the routes the parking bot follows ----
J routes(const std::vector<SeriesLevels>& all) {
  J out;
  for (const SeriesLevels& s : all) {
    J list = J::array();
    for (const Level& level : s.levels) {
      J l;
      l["title"] = level.title;
      l["spot"] = {r3(level.spot.p.x), r3(level.spot.p.y), r3(level.spot.yaw)};
      for (const Segment& seg : level.route) {
        J pts = J::array();
        for (size_t i = 0; i < seg.poses.size(); i += 2)
          pts.push_back({r3(seg.poses[i].p.x), r3(seg.poses[i].p.y), r3(seg.poses[i].yaw)});
        const Pose& last = seg.poses.back();
        if (seg.poses.size() % 2 == 0) pts.push_back({r3(last.p.x), r3(last.p.y), r3(last.yaw)});
        l["segments"].push_back({{"reverse", seg.reverse}, {"points", pts}});
      }
      list.push_back(l);
    }
    out[seriesName(s.series)] = list;
  }
  return out;
}

}  // namespace

void emitScenes(const std::vector<SeriesLevels>& all, Files& files, Materials& mats) {
  files[std::string("scenes/") + kDayScene + ".json"] = levelScene(all, false, mats).dump(1) + "\n";
  files[std::string("scenes/") + kNightScene + ".json"] =
      levelScene(all, true, mats).dump(1) + "\n";
  files["scenes/LoadingScreen.json"] = loadingScene().dump(1) + "\n";
  files[kRoutesFile] = routes(all).dump(1) + "\n";
}

}  // namespace parkgen
