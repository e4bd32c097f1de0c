/*
 * Turns one series of designed levels into a tree of JSON scene objects. The series root holds the
 * level loader, the follow camera and one inactive group per level, and each group gathers its
 * manager, painted spot, bays, obstacles and vehicle start. Objects point at one another by "@"
 * and an id, so an id and the references to it must change together. Ids inside a level begin with
 * its prefix, which keeps them apart from other levels, while the menu and text ids come from the
 * HUD. Sizes follow the first vehicle of the series, the one the levels were laid out for.
 */
#include "app/parkgen/LevelObjects.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "app/parkgen/ParkingHud.h"
#include "app/parkgen/Route.h"
#include "app/parkgen/Vehicles.h"
#include "app/vehiclegen/Template.h"

namespace parkgen {

using namespace citygen;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// The stem of a level's object ids: "c0_", "b3_", "t1_".
std::string prefix(Series s, size_t level) {
  // Indexed by the enum's value, so the letters must keep the order of Series, and a further
  // series needs its own letter here or the read runs past the array.
  static const char* kLetters[] = {"c", "b", "t"};
  return kLetters[static_cast<int>(s)] + std::to_string(level) + "_";
}

// ---- a level's pieces ----
J cone(const std::string& id, Vec2 p, const Look& look) {
  J o = object(id, "Cone");
  place(o, ground(p, 0.02f));
  // Cones alone among the obstacles get a rigid body, so a touch can push them about; the other
  // kinds are fixed colliders.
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
  // Length alone decides: anything over 6 m becomes the bus body, 3 m high, and ignores the car
  // body list.
  const bool big = ob.size.y > 6.0f;
  const float w = ob.size.x, l = ob.size.y, h = big ? 3.0f : 1.45f;
  J o = object(id, big ? "ParkedVehicle" : "ParkedCar");
  place(o, ground(ob.pose.p), {0, ob.pose.yaw, 0});
  // The box leaves the lowest 0.25 m open and ends at the roof: for a car 1.45 m high it is 1.2 m
  // tall, centred at 0.85, and so spans 0.25 to 1.45.
  add(o, boxCollider({w, h - 0.25f, l}, {0, (h + 0.25f) * 0.5f, 0}));
  J item = comp("CollisionItemCar");
  // These two ids must match the ones given to the hazard lights at the end of this function.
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
  // Paint repeats every 6 variants and body every 5, so a car's pairing of the two comes round
  // again only after 30. The variant must not be negative, or the remainder would index before the
  // array.
  const std::string& paint = look.parkedPaint[ob.variant % 6];
  // A catalogue body, stretched to the footprint the level gave it.
  static const char* const kCarBodies[] = {"saloon", "hatchback", "estate", "suv", "coupe"};
  const char* bodyName = big ? "bus" : kCarBodies[ob.variant % 5];
  const vehiclegen::BodyDesign* v = vehiclegen::findVehicle(bodyName);
  if (!v) throw std::runtime_error(std::string("no vehicle \"") + bodyName + "\" in the catalogue");
  J model = object(id + "model", "Model");
  // Only width and length are stretched; the height stays the catalogue's, so the drawn roof need
  // not meet the collider's top exactly.
  place(model, {}, {}, {w / v->width, 1, l / v->length});
  for (J& part : vehiclegen::visualParts(*v, paint)) {
    // Part ids are the same for every car of one body, so the obstacle's id goes in front to keep
    // them unique in the scene.
    part["id"] = id + part["id"].get<std::string>();
    child(model, std::move(part));
  }
  std::vector<std::string> wheels;
  // One id per wheel of the body's layout, so the list handed to wheelModels always fits the wheel
  // count.
  for (size_t i = 0; i < vehiclegen::layout(*v).wheels.size(); ++i)
    wheels.push_back(id + "wheel" + std::to_string(i));
  for (J& wheel : vehiclegen::wheelModels(*v, wheels)) child(model, std::move(wheel));
  child(o, model);
  // Hazard lights the alarm blinks.
  for (int side = 0; side < 2; ++side) {
    const std::string lid = id + (side ? "hazR" : "hazL");
    J hz = lightObject(lid, "Hazard",
                       {(side ? 1.0f : -1.0f) * (w * 0.5f - 0.2f), 0.8f, l * 0.5f + 0.1f}, {},
                       "Point", {1.0f, 0.6f, 0.1f, 1}, 2.0f, 5);
    // Relies on the light being the first component of the object; it starts off and stays dark
    // until something enables it.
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
  // Barriers, bollards and planters share one fixed box collider of the level's footprint and
  // differ in height and looks. A kind added to the enum without a case above would be built as a
  // planter.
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
    // The soil is inset 0.2 m from each edge, so a planter has to be more than 0.4 m in both
    // directions.
    child(o, visualBox(id + "soil", "Soil", {0, h + 0.01f, 0},
                       {ob.size.x - 0.4f, 0.04f, ob.size.y - 0.4f}, look.grass));
    for (int i = 0; i < 3; ++i) {
      // Bushes stand at -0.3, 0 and 0.3 of the length from the middle: a planter 4 m long has them
      // at -1.2, 0 and 1.2. Each is 1.6 m across whatever the planter's size, so they merge or
      // overhang on small ones.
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
  // Half of the whole parked length, trailer included, so the volumes fit the body and not the
  // larger painted bay.
  const float hl = level.bodyLength * 0.5f;
  const float hw = v.width * 0.5f;
  const std::string mgr = "@" + p + "mgr";
  const Vec3 corner{0.4f, 1.4f, 0.4f};
  // Numbered front left, front right, back left, back right; x and z hold only signs, scaled below
  // in the spot's own axes.
  const struct {
    int n;
    float x, z;
  } corners[] = {{1, -1, 1}, {2, 1, 1}, {3, -1, -1}, {4, 1, -1}};
  for (const auto& c : corners) {
    // The centres lie 0.25 m in from the sides and 0.35 m in from the ends: a body of 1.8 by 4.4 m
    // gets them at 0.65 and 1.85 from its middle. At 0.4 m across, the volumes stay wholly under a
    // well parked body.
    J t = comp("ParkingTrigger");
    t["tNum"] = c.n;
    t["tManager"] = mgr;
    child(o, trigger(p + "corner" + std::to_string(c.n), "Corner" + std::to_string(c.n),
                     {c.x * (hw - 0.25f), 1.5f, c.z * (hl - 0.35f)}, corner, t));
  }
  // Each end volume is 1 m deep and centred 0.2 m inside the bumper line, so it reaches 0.3 m
  // beyond the body and 0.7 m into it. It is also 0.3 m wider than the body on either side.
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
  // Fills CollisionScore0 to CollisionScore3 from the four coin amounts, the highest first.
  for (int i = 0; i < 4; ++i) m["CollisionScore" + std::to_string(i)] = level.coins[i];
  m["CountDownText"] = "@holdDigit";
  m["CollistionCountText"] = "@hitsText";
  m["FinishScoreText"] = "@" + ui.score;
  // The paint object made by spot(), found through the shared level prefix.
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
  // Stays 0 for a level without a time limit, as the design works it out only for timed ones.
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
  // Neighbour bays take the target's size and lie at 0.025, just under its paint at 0.03, so the
  // target stays on top where they meet.
  for (size_t i = 0; i < level.extraBays.size(); ++i)
    child(o, visualBox(p + "bay" + std::to_string(i), "Bay", ground(level.extraBays[i].p, 0.025f),
                       {level.spotSize.x, 0.01f, level.spotSize.y}, look.marking,
                       {0, level.extraBays[i].yaw, 0}, "builtin/box", false));
  for (size_t i = 0; i < level.obstacles.size(); ++i)
    child(o, obstacle(p + "ob" + std::to_string(i), level.obstacles[i], look));
  // The vehicle of the series chosen in the showroom, spawned at the start.
  J start = object(p + "start", "Start");
  // The level stores the rear axle, but the start object is placed at the body's centre. The first
  // vehicle's offset is used for the whole series.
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

}  // namespace

J seriesGroup(Series s, const std::vector<Level>& levels, const Look& look) {
  const std::string n = lowerSeriesName(s);
  J o = object(n + "Series", std::string(seriesName(s)) + "Series");
  o["active"] = false;
  place(o, {});
  J loader = comp("LevelLoader");
  loader["vehicleType"] = seriesName(s);
  // The list keeps the order of `levels`, and levelGroup() builds the same ids from the same
  // indices, so both loops must number alike.
  for (size_t i = 0; i < levels.size(); ++i)
    loader["Levels"].push_back("@" + prefix(s, i) + "level");
  add(o, loader);
  child(o, followCamera(s));
  for (size_t i = 0; i < levels.size(); ++i) child(o, levelGroup(s, i, levels[i], look));
  return o;
}

}  // namespace parkgen
