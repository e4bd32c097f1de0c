#include "app/citygen/Emit.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <stdexcept>

#include "app/citygen/CityMenus.h"
#include "app/citygen/HudExtras.h"
#include "app/citygen/People.h"
#include "app/citygen/Sky.h"
#include "app/citygen/Streets.h"
#include "app/citygen/SceneJson.h"
#include "app/vehiclegen/Template.h"

namespace citygen {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// The four taxis' bodies (from the vehicle catalogue) and the colour of
// their steering wheels.
struct Look {
  const char* body;
  Color trim;
};

// How each taxi drives: the classic is the all-rounder, the green one turns
// in sharply but tops out lower, the black one is the fastest and brakes
// hardest, the van pulls hard from a stop but is slow to steer.
struct Handling {
  float motorTorque, topSpeed, maxSteerAngle, highSpeedSteer, brakeTorque;
};
const Handling kTaxiHandling[4] = {
    {900, 30, 32, 12, 1600},
    {850, 28, 36, 14, 1700},
    {1050, 35, 30, 11, 1950},
    {1150, 27, 27, 9, 1800},
};

const Look kTaxiLooks[4] = {
    {"taxi_classic", {0.10f, 0.10f, 0.10f, 1}},
    {"taxi_green", {0.10f, 0.55f, 0.25f, 1}},
    {"taxi_black", {0.85f, 0.70f, 0.15f, 1}},
    {"taxi_van", {0.95f, 0.95f, 0.95f, 1}},
};

// Traffic bodies, and the paints the city's cars take turns in.
const char* const kTrafficBodies[] = {"saloon", "hatchback", "estate", "suv", "coupe", "delivery_van"};
constexpr int kTrafficBodyCount = int(std::size(kTrafficBodies));
const Color kTrafficPaints[8] = {
    {0.70f, 0.12f, 0.12f, 1}, {0.15f, 0.30f, 0.65f, 1}, {0.75f, 0.75f, 0.78f, 1}, {0.20f, 0.45f, 0.30f, 1},
    {0.12f, 0.12f, 0.14f, 1}, {0.93f, 0.93f, 0.92f, 1}, {0.45f, 0.20f, 0.45f, 1}, {0.85f, 0.55f, 0.15f, 1}};

const vehiclegen::BodyDesign& vehicle(const char* name) {
  const vehiclegen::BodyDesign* v = vehiclegen::findVehicle(name);
  if (!v) throw std::runtime_error(std::string("no vehicle \"") + name + "\" in the catalogue");
  return *v;
}

J wheelCollider(const std::string& id, const std::string& name, const vehiclegen::BodyDesign& v,
                const vehiclegen::Layout& l, Vec3 centre) {
  J o = object(id, name);
  place(o, {centre.x, l.mountHeight, centre.z});
  J c = comp("WheelCollider");
  c["radius"] = r3(v.wheelRadius);
  c["suspensionDistance"] = r3(l.travel);
  c["spring"] = r3(l.spring);
  c["damper"] = r3(l.damper);
  c["mass"] = 20.0;
  add(o, c);
  return o;
}

// The passenger walks from the kerb to the taxi's door (the walk itself is
// PassengerRide's; the boarding state bobs the figure until "AtDoor", and
// its end opens the countdown display), sits in the back (the figure sunk
// into the seat), and on "GetOut" rises out of the taxi and walks away.
J passengerAnimator() {
  J a;
  a["parameters"] = J::array({{{"name", "GetOut"}, {"type", "bool"}, {"default", false}},
                              {{"name", "AtDoor"}, {"type", "bool"}, {"default", false}}});
  a["entry"] = "Boarding";
  J states = J::array();
  // Seated: legs bent forward, the figure sunk onto the back seat.
  auto seated = [](float rise) {
    J t = restTracks("Figure");
    t[0] = track("Figure/LegL", {{0, -85, 0, 0}, {rise, -85, 0, 0}, {rise * 2, 0, 0, 0}}, "rotation");
    t[1] = track("Figure/LegR", {{0, -85, 0, 0}, {rise, -85, 0, 0}, {rise * 2, 0, 0, 0}}, "rotation");
    t.push_back(track("Figure", {{0, 0, -0.6f, 0}, {rise, 0, -0.6f, 0}, {rise * 2, 0, 0, 0}}));
    return t;
  };
  J boarding = {{"name", "Boarding"}, {"length", 0.7}, {"loop", true}, {"behaviours", J::array({"passencarin"})}};
  boarding["tracks"] = walkTracks("Figure", 0.7f, 0, 0.7f);
  boarding["tracks"].push_back(track("Figure", {{0, 0, 0, 0}}));
  states.push_back(boarding);
  J aboard = {{"name", "Aboard"}, {"length", 1.0}, {"loop", true}};
  aboard["tracks"] = seated(1.0f);
  states.push_back(aboard);
  J out = {{"name", "GetOut"}, {"length", 1.2}, {"loop", false}, {"behaviours", J::array({"PassOut"})}};
  out["tracks"] = seated(0.35f);
  states.push_back(out);
  J leaving = {{"name", "Standing"}, {"length", 0.7}, {"loop", true}};
  leaving["tracks"] = walkTracks("Figure", 0.7f, 0, 0.7f);
  leaving["tracks"].push_back(track("Figure", {{0, 0, 0, 0}}));
  states.push_back(leaving);
  a["states"] = states;
  a["transitions"] = J::array({
      {{"from", "Boarding"}, {"to", "Aboard"}, {"conditions", J::array({J::array({"AtDoor", "If", 0})})}},
      {{"from", "Aboard"}, {"to", "GetOut"}, {"conditions", J::array({J::array({"GetOut", "If", 0})})}},
      {{"from", "GetOut"}, {"to", "Standing"}, {"hasExitTime", true}, {"exitTime", 1.0}},
  });
  return a;
}

J taxiTemplate(int n, Materials& mats) {
  const Look& look = kTaxiLooks[n];
  const vehiclegen::BodyDesign& v = vehicle(look.body);
  const vehiclegen::Layout l = vehiclegen::layout(v);
  std::string paint = mats.add("taxi" + std::to_string(n + 1) + "_paint", v.paint, "Standard", {}, 0,
                               Color::black(), 0.7f);
  std::string trim = mats.add("taxi" + std::to_string(n + 1) + "_trim", look.trim);
  J o = object("taxi", "Taxi" + std::to_string(n + 1));
  o["tag"] = "Player";
  place(o, {});
  J body = comp("Rigidbody");
  body["mass"] = r3(v.mass);
  body["drag"] = 0.05;
  body["angularDrag"] = 0.5;
  add(o, body);
  add(o, boxCollider(l.colliderSize, l.colliderCentre));
  J vc = comp("VehicleControl");
  vc["FrontLeft"] = "@wheelFL";
  vc["FrontRight"] = "@wheelFR";
  vc["RearLeft"] = "@wheelRL";
  vc["RearRight"] = "@wheelRR";
  vc["FrontLeftModel"] = "@modelFL";
  vc["FrontRightModel"] = "@modelFR";
  vc["RearLeftModel"] = "@modelRL";
  vc["RearRightModel"] = "@modelRR";
  J sounds;
  for (int v = 1; v <= 5; ++v) sounds["CrashMan0" + std::to_string(v)] = "@crashMan" + std::to_string(v);
  sounds["crash"] = "@crash";
  sounds["IdleEngine"] = "@engine";
  sounds["skid"] = "@skid";
  vc["carSounds"] = sounds;
  const Handling& h = kTaxiHandling[n];
  vc["maxSteerAngle"] = r3(h.maxSteerAngle);
  vc["highSpeedSteer"] = r3(h.highSpeedSteer);
  vc["motorTorque"] = r3(h.motorTorque);
  vc["brakeTorque"] = r3(h.brakeTorque);
  vc["topSpeed"] = r3(h.topSpeed);
  add(o, vc);
  J ai = comp("AIVehicle");
  ai["trafficStatus"] = 3;
  add(o, ai);
  J fit = comp("CarComponents");
  fit["handleTrigger"] = "@handle";
  fit["door"] = "@door";
  fit["sitPoint"] = "@seat";
  fit["driving"] = true;
  J view;
  view["cameraViewPoints"] = J::array({"@view1", "@view2", "@view3"});
  view["distance"] = 8.0;
  view["height"] = 2.2;
  view["angle"] = 10.0;
  fit["cameraViewSetting"] = view;
  add(o, fit);
  J shake = comp("Shakec");
  shake["x"] = 1.6;
  shake["y"] = 6.0;
  shake["z"] = 0.05;
  shake["time"] = 0.7;
  add(o, shake);
  add(o, comp("CrashPos"));
  add(o, vehiclegen::lightsComponent(v));
  J dis = comp("Disable");
  dis["my"] = "@taxi";
  add(o, dis);

  for (J& part : vehiclegen::visualParts(v, paint)) child(o, std::move(part));
  const char* wheelIds[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
  const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  for (int w = 0; w < 4; ++w) child(o, wheelCollider(wheelIds[w], wheelNames[w], v, l, l.wheels[size_t(w)].centre));
  for (J& model : vehiclegen::wheelModels(v, {"modelFL", "modelFR", "modelRL", "modelRR"})) child(o, std::move(model));
  // Fittings: driver, hands (interior view), door, seat, handle and view points.
  // The driver sits at the wheel: hips on the seat, feet in the footwell.
  J driver = figure("driver", "Driver", l.driverSeat - Vec3{0, 0.78f, 0}, 0, {0, 5, 2, 1, 0}, Pose::Sitting);
  driver["scale"] = v3({0.85f, 0.85f, 0.85f});
  child(o, driver);
  J hand = object("hand", "Hand");
  hand["active"] = false;
  place(hand, l.driverSeat + Vec3{0, v.belt + 0.07f - l.driverSeat.y, 0.45f});
  child(hand, visualBox("handL", "HandL", {-0.18f, 0, 0}, {0.1f, 0.08f, 0.14f}, "materials/people/skin1.json"));
  child(hand, visualBox("handR", "HandR", {0.18f, 0, 0}, {0.1f, 0.08f, 0.14f}, "materials/people/skin1.json"));
  child(hand, visualBox("wheelRim", "SteeringWheel", {0, 0, 0.05f}, {0.42f, 0.42f, 0.04f}, trim, {70, 0, 0},
                        "builtin/cylinder"));
  child(o, hand);
  J door = object("door", "Door");
  place(door, l.driverDoor);
  child(o, door);
  J seat = object("seat", "Seat");
  place(seat, l.driverSeat);
  child(o, seat);
  J handle = object("handle", "Handle");
  place(handle, {-v.width * 0.5f - 0.5f, 0.0f, l.driverSeat.z + 0.3f});
  child(o, handle);
  J v1 = object("view1", "ViewBonnet");
  place(v1, l.bonnetView);
  child(o, v1);
  J v2 = object("view2", "ViewRear");
  place(v2, {0, 2.4f, -5.0f}, {14, 0, 0});
  child(o, v2);
  J v3o = object("view3", "ViewInterior");
  place(v3o, l.driverEye, {6, 0, 0});
  child(o, v3o);
  // Sounds ride along with the car.
  J snd = object("sounds", "Sounds");
  place(snd, {0, 1, 0});
  child(snd, audio("engine", "Engine", "audio/engine.sfx.json", 0.45f, true));
  child(snd, audio("crash", "Crash", "audio/crash.sfx.json", 1.0f));
  child(snd, audio("skid", "Skid", "audio/skid.sfx.json", 0.5f));
  for (int v = 1; v <= 5; ++v)
    child(snd, audio("crashMan" + std::to_string(v), "CrashMan0" + std::to_string(v),
                     "audio/crash_man" + std::to_string(v) + ".sfx.json", 0.9f));
  child(o, snd);
  return o;
}

J trafficTemplate(const vehiclegen::BodyDesign& v) {
  const vehiclegen::Layout l = vehiclegen::layout(v);
  J o = object("car", "TrafficCar");
  o["tag"] = "Vehicle";
  o["layer"] = 8;  // not in the follow camera's line-of-sight mask: a car close behind never pulls it in
  place(o, {});
  J body = comp("Rigidbody");
  body["mass"] = r3(v.mass + 100);
  body["isKinematic"] = true;
  body["useGravity"] = false;
  add(o, body);
  add(o, boxCollider(l.colliderSize, l.colliderCentre));
  J ai = comp("AIVehicle");
  ai["trafficStatus"] = 2;
  ai["cruiseSpeed"] = 9.0;
  ai["horn"] = "@horn";
  add(o, ai);
  add(o, vehiclegen::lightsComponent(v, true));
  for (J& part : vehiclegen::visualParts(v, "materials/traffic_paint0.json")) child(o, std::move(part));
  std::vector<std::string> wheels;
  for (size_t i = 0; i < l.wheels.size(); ++i) wheels.push_back("wheel" + std::to_string(i));
  for (J& model : vehiclegen::wheelModels(v, wheels)) child(o, std::move(model));
  add(o, vehiclegen::wheelSpinComponent(v, wheels));
  if (J beam = vehiclegen::headlightBeam(v); !beam.is_null()) child(o, std::move(beam));
  child(o, audio("horn", "Horn", "audio/horn.sfx.json", 0.6f, false, true));
  return o;
}

// ---- the scene ----

class SceneWriter {
 public:
  SceneWriter(const City& city, Materials& mats) : city_(city), mats_(mats) {}

  J build();

 private:
  J manager();
  J world();
  J roads();
  J buildings();
  J parks();
  J boundary();
  J camera();
  J vehicles();
  J traffic();
  J pedestrians();
  J missions();
  J mission(const Mission& m);
  J hud();
  J sounds();
  J effects();

  Vec3 spotPoint(Spot s) const { return city_.roads.lanePoint(s.lane, s.along); }
  float spotHeading(Spot s) const { return headingOf(city_.roads.laneDirection(s.lane)); }

  const City& city_;
  Materials& mats_;
};

J SceneWriter::build() {
  J scene;
  scene["name"] = "LevelFin";
  J& objs = scene["objects"];
  objs.push_back(manager());
  objs.push_back(world());
  objs.push_back(roads());
  objs.push_back(buildings());
  objs.push_back(parks());
  objs.push_back(boundary());
  objs.push_back(camera());
  objs.push_back(sounds());
  objs.push_back(effects());
  objs.push_back(vehicles());
  objs.push_back(traffic());
  objs.push_back(pedestrians());
  objs.push_back(missions());
  objs.push_back(hud());
  objs.push_back(settingsLoader("sndAmbient", "waterVis"));
  return scene;
}

J SceneWriter::manager() {
  J o = object("mgr", "LevelManager");
  place(o, {});
  J lm = comp("LevelMananger");
  lm["MoneyText"] = "@moneyText";
  lm["CoinAn"] = "@coinAn";
  lm["Timer"] = "@countdown";
  for (const Mission& m : city_.missions) {
    std::string n = std::to_string(m.number);
    lm["Level" + n + "Time"] = r3(m.time);
    lm["Level" + n + "Goal"] = "@mission" + n;
    lm["MoneyLevel" + n] = m.reward;
  }
  lm["FailSound"] = "@sndFail";
  lm["ComSound"] = "@sndCom";
  lm["SecSound"] = "@sndSec";
  lm["ComSound2"] = "@sndCom2";
  lm["ButtonSound"] = "@sndButton";
  lm["FailGui"] = "@failPanel";
  lm["ComGui"] = "@completePanel";
  for (int v = 1; v <= 5; ++v) lm["LoseManSound" + std::to_string(v)] = "@sndLoseMan" + std::to_string(v);
  for (int v = 1; v <= 5; ++v) lm["ComManSound" + std::to_string(v)] = "@sndComMan" + std::to_string(v);
  lm["AllLevel"] = kAllLevel;
  lm["LevelText"] = false;
  add(o, lm);
  J gs = comp("GameSelect");
  for (int n = 1; n <= 4; ++n) gs["Car" + std::to_string(n)] = "@taxi" + std::to_string(n);
  add(o, gs);
  J light = object("sun", "Sun");
  place(light, {180, 120, 180}, {50, 30, 0});
  J l = comp("Light");
  l["color"] = rgba({1.0f, 0.96f, 0.88f, 1});
  l["intensity"] = 1.05;
  l["shadows"] = "Soft";
  add(light, l);
  child(o, light);
  J look = object("look", "DayLook");
  place(look, {});
  J rs = comp("RenderSettings");
  rs["look"] = "Day";
  add(look, rs);
  child(o, look);
  return o;
}

J SceneWriter::world() {
  float edge = (kGrid - 1) * kSpacing;
  J o = object("world", "World");
  place(o, {});
  // One floor slab for the whole town; its top is y = 0.
  float x0 = -40, x1 = edge + 40, z0 = kQuayZ, z1 = edge + 40;
  J ground = object("ground", "CityGround");
  ground["tag"] = "CityGround";
  place(ground, {(x0 + x1) / 2, -0.5f, (z0 + z1) / 2});
  add(ground, boxCollider({x1 - x0, 1.0f, z1 - z0}));
  child(o, ground);
  // The floor shows only outside town; roads, pavements and parks cover the
  // rest, and drawing it under them would only cost fill rate.
  std::string groundMat = mats_.add("ground", {0.42f, 0.44f, 0.40f, 1}, "Standard", "builtin/concrete", 0.08f);
  float in0 = -kRoadHalfWidth - kPavementWidth, in1 = edge + kRoadHalfWidth + kPavementWidth;
  struct Strip {
    const char* id;
    float ax, az, bx, bz;
  };
  const Strip strips[] = {{"groundWest", x0, z0, in0, z1},
                          {"groundEast", in1, z0, x1, z1},
                          {"groundNorth", in0, in1, in1, z1}};
  for (const Strip& st : strips)
    child(o, visualBox(st.id, "Surface", {(st.ax + st.bx) / 2, -0.01f, (st.az + st.bz) / 2},
                       {st.bx - st.ax, 0.02f, st.bz - st.az}, groundMat, {}, "builtin/box", false));
  // Harbour: a quay edge and the water below it.
  J quay = visualBox("quay", "QuayEdge", {(x0 + x1) / 2, -0.8f, kQuayZ - 0.25f}, {x1 - x0, 1.6f, 0.5f},
                     mats_.add("quay", {0.55f, 0.52f, 0.48f, 1}, "Standard", "builtin/concrete", 0.25f));
  child(o, quay);
  // The water's collider reaches up past the quay's edge, so a car rolling
  // off meets it with its body (wheels alone would ride on a flat surface).
  J water = object("water", "Harbour");
  water["tag"] = "Water";
  place(water, {(x0 + x1) / 2, -1.25f, kQuayZ - 0.4f - 60});
  add(water, boxCollider({x1 - x0 + 200, 3.5f, 120}));
  // Ripples drift across the water; its waves mirror the sky (see Sky.cpp).
  J& surface = child(water, visualBox("waterVis", "Surface", {0, kWaterTop + 1.25f, 0.4f}, {x1 - x0 + 200, 0.02f, 120.8f},
                                      mats_.add("water", {0.2f, 0.4f, 0.5f, 0.92f}, "Transparent/Water",
                                                "builtin/noise", 0.16f, Color::black(), 0.8f),
                                      {}, kWaterSurfaceModel, false));
  J scroll = comp("TextureScroll");
  scroll["speed"] = J::array({0.011, 0.004});
  add(surface, scroll);
  child(o, water);
  // Piers and bollards along the quay.
  for (int i = 0; i < 8; ++i) {
    float x = 20 + i * 46.0f;
    J bollard = visualBox("bollard" + std::to_string(i), "Bollard", {x, 0.35f, kQuayZ + 0.6f}, {0.4f, 0.7f, 0.4f},
                          mats_.add("bollard", {0.15f, 0.15f, 0.17f, 1}), {}, "builtin/cylinder");
    add(bollard, boxCollider(Vec3::one()));
    child(o, bollard);
  }
  return o;
}

J SceneWriter::roads() {
  const auto& g = city_.roads;
  J o = object("roads", "Roads");
  place(o, {});
  J net = comp("RoadNetwork");
  net["laneOffset"] = r3(g.laneOffset);
  J nodes = J::array();
  for (Vec3 n : g.nodes()) nodes.push_back(v3(n));
  net["nodes"] = nodes;
  J links = J::array();
  for (const auto& l : g.links()) links.push_back({{"a", l.a}, {"b", l.b}});
  net["links"] = links;
  add(o, net);
  std::string asphalt = mats_.add("asphalt", {0.9f, 0.9f, 0.9f, 1}, "Standard", "builtin/asphalt", 0.1f);
  std::string line = mats_.add("road_line", {0.95f, 0.93f, 0.85f, 1});
  std::string pavement = mats_.add("pavement", {0.72f, 0.71f, 0.68f, 1}, "Standard", "builtin/concrete", 0.3f);
  int i = 0;
  for (const auto& l : g.links()) {
    Vec3 a = g.node(l.a), b = g.node(l.b);
    Vec3 mid = (a + b) * 0.5f;
    bool alongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
    float len = engine::distance(a, b) + 2 * kRoadHalfWidth;
    Vec3 size = alongX ? Vec3{len, 0.04f, 2 * kRoadHalfWidth} : Vec3{2 * kRoadHalfWidth, 0.04f, len};
    std::string id = "road" + std::to_string(i);
    child(o, visualBox(id, "Road", {mid.x, 0.02f, mid.z}, size, asphalt, {}, "builtin/box", false));
    // Dashed centre line, stopping short of the junctions.
    float inner = engine::distance(a, b) - 2 * (kRoadHalfWidth + 4.5f);  // clear of the stop lines
    Vec3 lsize = alongX ? Vec3{inner, 0.01f, 0.18f} : Vec3{0.18f, 0.01f, inner};
    child(o, visualBox(id + "_line", "CentreLine", {mid.x, 0.045f, mid.z}, lsize, line, {}, "builtin/box", false));
    ++i;
  }
  // Pavements: a raised-looking slab under every block (kerbs are flush so
  // wheels never snag).
  for (int bj = -1; bj < kGrid; ++bj)
    for (int bi = -1; bi < kGrid; ++bi) {
      bool outside = bi < 0 || bj < 0 || bi >= kGrid - 1 || bj >= kGrid - 1;
      if (outside && bj < 0) continue;  // the harbour side has the quay instead
      float x = bi * kSpacing + kSpacing / 2, z = bj * kSpacing + kSpacing / 2;
      float w = kSpacing - 2 * kRoadHalfWidth, d = w;
      if (outside) {
        // A strip along the outer roads only.
        if (bi < 0 || bi >= kGrid - 1) {
          if (bj >= kGrid - 1) continue;
          x = bi < 0 ? -kRoadHalfWidth - kPavementWidth / 2 : (kGrid - 1) * kSpacing + kRoadHalfWidth + kPavementWidth / 2;
          w = kPavementWidth;
        } else {
          z = (kGrid - 1) * kSpacing + kRoadHalfWidth + kPavementWidth / 2;
          d = kPavementWidth;
        }
      }
      child(o, visualBox("pave" + std::to_string(bi + 1) + "_" + std::to_string(bj + 1), "Pavement",
                         {x, 0.03f, z}, {w, 0.06f, d}, pavement, {}, "builtin/box", false));
    }
  // The harbour promenade between the south road and the quay.
  float edge = (kGrid - 1) * kSpacing;
  child(o, visualBox("promenade", "Promenade", {edge / 2, 0.03f, (kQuayZ - kRoadHalfWidth) / 2},
                     {edge + 80, 0.06f, -kRoadHalfWidth - kQuayZ}, pavement, {}, "builtin/box", false));
  return o;
}

J SceneWriter::buildings() {
  J o = object("buildings", "Buildings");
  place(o, {});
  int i = 0;
  for (const Box& b : city_.buildings) {
    // Facade materials are shared per colour.
    int shade = 0;
    static const Color palette[] = {
        {0.72f, 0.69f, 0.64f, 1}, {0.58f, 0.62f, 0.68f, 1}, {0.66f, 0.52f, 0.44f, 1},
        {0.80f, 0.77f, 0.70f, 1}, {0.47f, 0.50f, 0.55f, 1}, {0.62f, 0.40f, 0.34f, 1},
        {0.85f, 0.83f, 0.78f, 1}, {0.52f, 0.58f, 0.52f, 1}};
    for (int k = 0; k < 8; ++k)
      if (palette[k] == b.color) shade = k;
    std::string mat = mats_.add("facade" + std::to_string(shade), b.color, "Standard", "builtin/facade", 0.1f);
    J bo = object("bld" + std::to_string(i), b.name);
    place(bo, b.center, {}, b.size);
    add(bo, meshRenderer("builtin/box", mat));
    add(bo, boxCollider(Vec3::one()));
    child(o, bo);
    // A roof block on the taller ones.
    if (b.size.y > 24) {
      child(o, visualBox("roof" + std::to_string(i), "RoofUnit",
                         {b.center.x, b.size.y + 1.2f, b.center.z}, {b.size.x * 0.4f, 2.4f, b.size.z * 0.4f},
                         mats_.add("roof", {0.35f, 0.35f, 0.37f, 1})));
    }
    ++i;
  }
  return o;
}

J SceneWriter::parks() {
  J o = object("parks", "Parks");
  place(o, {});
  std::string grass = mats_.add("grass", {0.85f, 0.95f, 0.8f, 1}, "Standard", "builtin/grass", 0.2f);
  std::string bark = mats_.add("bark", {0.36f, 0.25f, 0.16f, 1});
  std::string leaves = mats_.add("leaves", {0.22f, 0.48f, 0.20f, 1});
  int i = 0;
  for (const Box& p : city_.parks)
    child(o, visualBox("park" + std::to_string(i++), "Grass", p.center, p.size, grass, {}, "builtin/box", false));
  i = 0;
  for (const Tree& t : city_.trees) {
    J tree = object("tree" + std::to_string(i), "Tree");
    place(tree, t.base);
    add(tree, boxCollider({0.5f, t.height * 0.5f, 0.5f}, {0, t.height * 0.25f, 0}));
    child(tree, visualBox("trunk" + std::to_string(i), "Trunk", {0, t.height * 0.25f, 0}, {0.4f, t.height * 0.25f, 0.4f},
                          bark, {}, "builtin/cylinder"));
    child(tree, visualBox("crown" + std::to_string(i), "Crown", {0, t.height * 0.7f, 0},
                          {t.height * 0.55f, t.height * 0.6f, t.height * 0.55f}, leaves, {}, "builtin/sphere"));
    child(o, tree);
    ++i;
  }
  return o;
}

J SceneWriter::boundary() {
  float edge = (kGrid - 1) * kSpacing;
  J o = object("boundary", "WorldBoundary");
  place(o, {});
  struct Wall {
    Vec3 c, s;
  };
  const Wall walls[] = {
      {{-34, 10, edge / 2}, {2, 20, edge + 120}},
      {{edge + 34, 10, edge / 2}, {2, 20, edge + 120}},
      {{edge / 2, 10, edge + 34}, {edge + 120, 20, 2}},
      {{edge / 2, 10, kQuayZ - 70}, {edge + 120, 20, 2}},
  };
  int i = 0;
  for (const Wall& w : walls) {
    J t = object("worldEdge" + std::to_string(i++), "WORLD");
    place(t, w.c);
    add(t, boxCollider(w.s, {}, true));
    add(t, comp("WORLD"));
    child(o, t);
  }
  return o;
}

J SceneWriter::camera() {
  J o = object("camera", "Main Camera");
  o["tag"] = "MainCamera";
  Vec3 start = spotPoint(city_.taxiStart);
  place(o, start + Vec3{0, 3, -7});
  J cam = comp("Camera");
  cam["fieldOfView"] = 60.0;
  cam["nearClipPlane"] = 0.3;
  cam["farClipPlane"] = 700.0;
  add(o, cam);
  add(o, comp("AudioListener"));
  J vc = comp("VehicleCamera");
  vc["target"] = "@taxi1";
  vc["distance"] = 8.0;
  vc["height"] = 2.2;
  vc["Angle"] = 10.0;
  vc["lineOfSightMask"] = 1;
  add(o, vc);
  add(o, comp("VehicleCameraHandOver"));
  return o;
}

J SceneWriter::sounds() {
  J o = object("sounds", "LevelSounds");
  place(o, {});
  child(o, audio("sndFail", "FailJingle", "audio/fail.sfx.json", 0.9f));
  child(o, audio("sndCom", "CompleteJingle", "audio/complete.sfx.json", 0.9f));
  child(o, audio("sndCom2", "CompleteCoins", "audio/coins.sfx.json", 0.8f));
  child(o, audio("sndSec", "LastSeconds", "audio/warning.sfx.json", 0.8f));
  child(o, audio("sndButton", "ButtonClick", "audio/click.sfx.json", 0.7f));
  child(o, audio("sndTimeOpen", "TimerOpen", "audio/timer_open.sfx.json", 0.8f));
  child(o, audio("sndTimeOpenA", "TimerOpenChime", "audio/chime.sfx.json", 0.7f));
  for (int v = 1; v <= 5; ++v) {
    std::string n = std::to_string(v);
    child(o, audio("sndLoseMan" + n, "LoseVoice" + n, "audio/lose_man" + n + ".sfx.json", 0.9f));
    child(o, audio("sndComMan" + n, "ThanksVoice" + n, "audio/com_man" + n + ".sfx.json", 0.9f));
    child(o, audio("sndHello" + n, "HelloVoice" + n, "audio/hello_man" + n + ".sfx.json", 0.9f));
  }
  child(o, audio("sndAmbient", "CityAmbience", "audio/ambience.sfx.json", 0.25f, true));
  return o;
}

J SceneWriter::effects() {
  J o = object("effects", "Effects");
  place(o, {});
  J spark = object("carEffect", "CrashEffect");
  spark["active"] = false;
  place(spark, {});
  add(spark, comp("ACTIVEFLASE"));
  child(spark, visualBox("sparkCore", "Flash", {}, {0.9f, 0.9f, 0.9f},
                         mats_.add("spark", {1.0f, 0.8f, 0.3f, 0.85f}, "Transparent/Diffuse", {}, 0,
                                   {1.0f, 0.7f, 0.2f, 1}),
                         {}, "builtin/sphere", false));
  child(o, spark);
  child(o, harbourSplash(mats_));
  return o;
}

J SceneWriter::vehicles() {
  J o = object("taxis", "Taxis");
  place(o, {});
  Vec3 p = spotPoint(city_.taxiStart);
  float yaw = spotHeading(city_.taxiStart);
  for (int n = 1; n <= 4; ++n) {
    J t;
    std::string id = "taxi" + std::to_string(n);
    t["template"] = "templates/taxi" + std::to_string(n) + ".json";
    t["id"] = id;
    t["active"] = n == 1;
    t["position"] = v3(p + Vec3{0, 0.05f, 0});
    t["rotation"] = v3({0, yaw, 0});
    J ov;
    ov["taxi"]["components"]["VehicleControl"]["adOB"] = "@crashAd";
    ov["taxi"]["components"]["CrashPos"]["CarEffect"] = "@carEffect";
    ov["taxi"]["components"]["Disable"]["DriverGui"] = "@driverGui";
    t["overrides"] = ov;
    child(o, t);
  }
  return o;
}

J SceneWriter::traffic() {
  J o = object("traffic", "Traffic");
  place(o, {});
  int i = 0;
  for (const Traffic& t : city_.traffic) {
    J c;
    std::string id = "car" + std::to_string(i);
    c["template"] = std::string("templates/traffic_") + kTrafficBodies[i % kTrafficBodyCount] + ".json";
    c["id"] = id;
    c["position"] = v3(spotPoint(t.spot));
    c["rotation"] = v3({0, spotHeading(t.spot), 0});
    J ov;
    ov["car"]["components"]["AIVehicle"]["startLane"] = t.spot.lane;
    ov["car"]["components"]["AIVehicle"]["startAlong"] = r3(t.spot.along);
    ov["body"]["components"]["MeshRenderer"]["material"] = "materials/traffic_paint" + std::to_string(t.look) + ".json";
    c["overrides"] = ov;
    child(o, c);
    ++i;
  }
  for (int k = 0; k < 8; ++k) mats_.add("traffic_paint" + std::to_string(k), kTrafficPaints[k], "Standard", {}, 0,
                                        Color::black(), 0.6f);
  return o;
}

J SceneWriter::pedestrians() {
  J o = object("pedestrians", "Pedestrians");
  place(o, {});
  int i = 0;
  for (const Walker& w : city_.walkers) {
    J p;
    p["template"] = "templates/pedestrian.json";
    p["id"] = "ped" + std::to_string(i);
    Vec3 start = w.loop[static_cast<size_t>((w.start + w.loop.size() - 1) % w.loop.size())];
    p["position"] = v3(start);
    J pts = J::array();
    for (Vec3 q : w.loop) pts.push_back(v3(q));
    J ov;
    ov["ped"]["components"]["PedestrianWalker"]["points"] = pts;
    ov["ped"]["components"]["PedestrianWalker"]["next"] = w.start;
    dress(ov, "figure", personFor(i + 1));
    p["overrides"] = ov;
    child(o, p);
    ++i;
  }
  return o;
}

J SceneWriter::mission(const Mission& m) {
  std::string n = std::to_string(m.number);
  std::string id = "mission" + n;
  J o = object(id, "Mission" + n);
  o["active"] = false;
  place(o, {});
  J lap = comp("LevelActivePass");
  lap["LevelCGoal"] = "@m" + n + "pick";
  lap["LevelPGoal"] = "@m" + n + "dest";
  add(o, lap);
  J lag = comp("LevelActiveGoal");
  lag["LevelGoal"] = "@m" + n + "pick";
  add(o, lag);

  // Corner sensors: a 1.2 x 3.0 rectangle inside the car's 1.8 x 4.3 footprint.
  struct Corner {
    const char* pickup;
    const char* dest;
    Vec3 local;
  };
  const Corner corners[4] = {{"GRD", "RD", {0.6f, 0.7f, -1.5f}},
                             {"GLD", "LD", {-0.6f, 0.7f, -1.5f}},
                             {"GRU", "RU", {0.6f, 0.7f, 1.5f}},
                             {"GLU", "LU", {-0.6f, 0.7f, 1.5f}}};
  auto sensors = [&](J& parent, bool pickup, const std::string& prefix) {
    for (const Corner& c : corners) {
      std::string type = pickup ? c.pickup : c.dest;
      J s = object(prefix + type, type);
      place(s, c.local);
      add(s, boxCollider({0.4f, 1.0f, 0.4f}, {}, true));
      add(s, comp(type));
      child(parent, s);
    }
  };
  auto marker = [&](const std::string& mid, const std::string& mat, const std::string& beamMat) {
    J mk = object(mid, "Marker");
    place(mk, {});
    child(mk, visualBox(mid + "Pad", "Pad", {0, 0.06f, 0}, {2.4f, 0.02f, 5.0f}, mat, {}, "builtin/box", false));
    child(mk, visualBox(mid + "Beam", "Beam", {0, 6.0f, 0}, {0.9f, 6.0f, 0.9f}, beamMat, {}, "builtin/cylinder",
                        false));
    return mk;
  };

  // Pickup zone: the zone object is its own marker, hidden once the passenger is in.
  Vec3 pp = spotPoint(m.pickup);
  float py = spotHeading(m.pickup);
  J pick = object("m" + n + "pick", "Pickup");
  place(pick, pp, {0, py, 0});
  J gg = comp("GOALGO");
  gg["PPark"] = "@m" + n + "pick";
  gg["GoalPark"] = "@m" + n + "dest";
  for (int v = 1; v <= 5; ++v) gg["HelloMan0" + std::to_string(v)] = "@sndHello" + std::to_string(v);
  add(pick, gg);
  child(pick, marker("m" + n + "pmark", "materials/marker_pickup.json", "materials/beam_pickup.json"));
  sensors(pick, true, "m" + n + "p");
  // The waiting passenger stands on the pavement to the right.
  J waiting = figure("m" + n + "wait", "WaitingPassenger", {3.4f, 0.06f, 0}, -90, personFor(m.number));
  J idle = comp("Animator");
  idle["controller"] = "animators/waiting.json";
  add(waiting, idle);
  child(pick, waiting);
  child(o, pick);

  // Destination zone.
  Vec3 dp = spotPoint(m.destination);
  float dy = spotHeading(m.destination);
  J dest = object("m" + n + "dest", "Destination");
  dest["active"] = false;
  place(dest, dp, {0, dy, 0});
  // The zone object is its own marker and zone: hidden at delivery, and shown
  // whole (marker and sensors) whenever the pickup opens it again.
  J gc = comp("GoalCom");
  gc["PPark"] = "@m" + n + "dest";
  gc["GoalPark"] = "@m" + n + "dest";
  gc["Timergui"] = "@m" + n + "cd";
  gc["TimeOpen"] = "@sndTimeOpen";
  gc["TimeOpena"] = "@sndTimeOpenA";
  add(dest, gc);
  child(dest, marker("m" + n + "dmark", "materials/marker_dest.json", "materials/beam_dest.json"));
  sensors(dest, false, "m" + n + "d");
  // The passenger appears at the pickup kerb when the zone opens and boards.
  Vec3 worldPass = pp + engine::Quat::euler(0, py, 0) * Vec3{3.4f, 0.06f, 0};
  Vec3 rel = worldPass - dp;
  Vec3 local = engine::Quat::euler(0, dy, 0).inverse() * rel;
  J pass = figure("m" + n + "pass", "Passenger", local, -90 + (py - dy), personFor(m.number));
  pass["tag"] = "Passenger";
  J anim = comp("Animator");
  anim["controller"] = "animators/passenger.json";
  add(pass, anim);
  J pa = comp("PassAn");
  pa["animator"] = "@m" + n + "pass";
  add(pass, pa);
  J ride = comp("PassengerRide");
  ride["animator"] = "@m" + n + "pass";
  add(pass, ride);
  child(dest, pass);
  child(o, dest);
  return o;
}

J SceneWriter::missions() {
  J o = object("missions", "Missions");
  place(o, {});
  for (const Mission& m : city_.missions) child(o, mission(m));
  mats_.add("marker_pickup", {1.0f, 0.85f, 0.1f, 0.55f}, "Transparent/Diffuse", {}, 0, {0.6f, 0.5f, 0.0f, 1});
  mats_.add("beam_pickup", {1.0f, 0.85f, 0.1f, 0.3f}, "Transparent/Diffuse", {}, 0, {0.6f, 0.5f, 0.0f, 1});
  mats_.add("marker_dest", {0.2f, 1.0f, 0.35f, 0.55f}, "Transparent/Diffuse", {}, 0, {0.0f, 0.6f, 0.1f, 1});
  mats_.add("beam_dest", {0.2f, 1.0f, 0.35f, 0.3f}, "Transparent/Diffuse", {}, 0, {0.0f, 0.6f, 0.1f, 1});
  return o;
}

// ---- HUD: canvas, labels, driving controls and the two panels ----

J SceneWriter::hud() {
  const Color panel{0.05f, 0.07f, 0.10f, 0.72f};
  const Color gold{1.0f, 0.84f, 0.2f, 1};
  J o = uiObject("hud", "HUD", fill());
  J canvas = comp("Canvas");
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
  for (const Mission& m : city_.missions) {
    std::string n = std::to_string(m.number);
    J d = uiObject("m" + n + "cd", "Mission" + n + "Countdown", fill(), false);
    add(d, image(panel));
    J dt = uiObject("m" + n + "cdText", "Time", fill());
    add(dt, text("0:00", 40, Color::white(), "MiddleCenter", true));
    child(d, dt);
    J kt = comp("Kestrel.Timer.Timer");
    kt["timerType"] = "CountDown";
    kt["timerFormat"] = {{"milliseconds", false}, {"seconds", true}, {"minutes", true}, {"hours", false}};
    kt["leadingZero"] = {{"seconds", true}, {"minutes", false}, {"hours", false}};
    kt["timerText"] = "@m" + n + "cdText";
    kt["timerSpeed"] = 1.0;
    kt["loadSceneOn"] = "Disabled";
    kt["timesUpEvent"] = J::array({action("failPanel", "FailReason", "TimeUp"), action("mgr", "LevelMananger", "TimeLose")});
    add(d, kt);
    child(cd, d);
  }
  child(o, cd);

  // Crash notice (the crash ad object).
  J crashAd = uiObject("crashAd", "CrashNotice", at({0.5f, 0.5f}, {0, 140}, {420, 80}), false);
  add(crashAd, image({0.6f, 0.08f, 0.05f, 0.85f}));
  child(crashAd, label("crashAdText", "CRASH! Drive carefully", 34, Color::white(), "MiddleCenter", true));
  child(o, crashAd);

  child(o, drivingControls());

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

}  // namespace

Files emitContent(const City& city) {
  Files files;
  Materials mats;
  mats.add("wheel", Color::white());
  mats.add("glass", {0.25f, 0.32f, 0.38f, 1}, "Standard", {}, 0, Color::black(), 0.9f);
  mats.add("headlight", {1, 1, 0.9f, 1}, "Unlit/Color");
  mats.add("taillight", {0.8f, 0.05f, 0.05f, 1}, "Unlit/Color");
  addPeopleMaterials(mats);
  addPeopleModels(files);

  SceneWriter writer(city, mats);
  J scene = writer.build();
  dressStreets(city, scene, mats, files);
  addSkyAndShore(scene, mats, files);
  files["scenes/LevelFin.json"] = scene.dump(1) + "\n";
  for (int n = 0; n < 4; ++n)
    files["templates/taxi" + std::to_string(n + 1) + ".json"] = taxiTemplate(n, mats).dump(1) + "\n";
  for (const char* name : kTrafficBodies)
    files[std::string("templates/traffic_") + name + ".json"] = trafficTemplate(vehicle(name)).dump(1) + "\n";
  files["templates/pedestrian.json"] = pedestrianTemplate().dump(1) + "\n";
  files["templates/lying_body.json"] = lyingBodyTemplate().dump(1) + "\n";
  files["animators/passenger.json"] = passengerAnimator().dump(1) + "\n";
  files["animators/pedestrian.json"] = pedestrianAnimator().dump(1) + "\n";
  files["animators/waiting.json"] = waitingAnimator().dump(1) + "\n";
  files["animators/lying.json"] = lyingAnimator().dump(1) + "\n";
  mats.write(files);
  return files;
}

}  // namespace citygen
