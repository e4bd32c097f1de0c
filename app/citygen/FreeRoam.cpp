#include "app/citygen/FreeRoam.h"

#include <string>

#include "app/citygen/CityMenus.h"
#include "app/citygen/People.h"
#include "app/citygen/SceneJson.h"

namespace citygen {

using engine::Color;
using engine::Vec3;

namespace {

// The harbour promenade, between the south road and the quay.
constexpr float kPromenadeZ = -8.5f;
// The park the forest fills: block (1, 0), next to the promenade.
constexpr float kParkX0 = 68, kParkX1 = 112, kParkZ0 = 8, kParkZ1 = 52;
const Vec3 kForest{90, 0.06f, 31};
const Vec3 kPlayerStart{64, 0.1f, kPromenadeZ - 0.1f};

// ---- the walking figure and its animations ----

J rot(const std::string& path, std::initializer_list<std::array<float, 4>> keys) {
  return track(path, keys, "rotation");
}

// The walker wears one of the city's people figures ("Body" -> "Figure"
// with legs and torso); its animations move the figure down to sit, and
// turn the limbs.
const std::string kFigure = "Body/Figure";
const std::string kLegL = "Body/Figure/LegL", kLegR = "Body/Figure/LegR";
const std::string kArmL = "Body/Figure/Torso/ArmL", kArmR = "Body/Figure/Torso/ArmR";
constexpr float kCarSeat = -0.62f;  // the figure's drop, seated in a car (below the seat point)
constexpr float kSaddle = -0.05f;   // and astride a bike

// A pose held for a whole state: how far the figure sits down and the pitch of legs and arms.
J pose(const std::string& name, float length, bool loop, float drop, float legs, float arms,
       float legSpread = 0) {
  J s = {{"name", name}, {"length", length}, {"loop", loop}};
  s["tracks"] = J::array({track(kFigure, {{0, 0, drop, 0}, {length, 0, drop, 0}}),
                          rot(kLegL, {{0, legs, 0, -legSpread}, {length, legs, 0, -legSpread}}),
                          rot(kLegR, {{0, legs, 0, legSpread}, {length, legs, 0, legSpread}}),
                          rot(kArmL, {{0, arms, 0, 0}, {length, arms, 0, 0}}),
                          rot(kArmR, {{0, arms, 0, 0}, {length, arms, 0, 0}})});
  return s;
}

// From one pose to another over the state's length.
J move(const std::string& name, float length, float drop0, float drop1, float legs0, float legs1,
       float armR0, float armR1, float spread0 = 0, float spread1 = 0) {
  J s = {{"name", name}, {"length", length}, {"loop", false}};
  s["tracks"] = J::array(
      {track(kFigure, {{0, 0, drop0, 0}, {length, 0, drop1, 0}}),
       rot(kLegL, {{0, legs0, 0, -spread0}, {length, legs1, 0, -spread1}}),
       rot(kLegR, {{0, legs0, 0, spread0}, {length, legs1, 0, spread1}}),
       rot(kArmL, {{0, 0, 0, 0}, {length, 0, 0, 0}}),
       rot(kArmR, {{0, armR0, 0, 0}, {length * 0.5f, armR1, 0, 0}, {length, armR1, 0, 0}})});
  return s;
}

// Running: a longer stride than the people's walk, leaning into it.
J run(float length) {
  float h = length / 2;
  J s = {{"name", "Run"}, {"length", length}, {"loop", true}};
  s["tracks"] = J::array({
      track(kFigure, {{0, 0, 0, 0},
                      {h / 2, 0, 0.06f, 0},
                      {h, 0, 0, 0},
                      {h * 1.5f, 0, 0.06f, 0},
                      {length, 0, 0, 0}}),
      rot(kLegL, {{0, 44, 0, 0}, {h, -44, 0, 0}, {length, 44, 0, 0}}),
      rot(kLegR, {{0, -44, 0, 0}, {h, 44, 0, 0}, {length, -44, 0, 0}}),
      rot(kArmL, {{0, -48, 0, 0}, {h, 48, 0, 0}, {length, -48, 0, 0}}),
      rot(kArmR, {{0, 48, 0, 0}, {h, -48, 0, 0}, {length, 48, 0, 0}}),
      rot("Body/Figure/Torso", {{0, 10, 0, 0}, {length, 10, 0, 0}}),
  });
  return s;
}

J when(const std::string& from, const std::string& to, J conditions, float duration = 0.15f) {
  J t = {{"from", from}, {"to", to}, {"conditions", std::move(conditions)}, {"duration", duration}};
  return t;
}
J cond(const std::string& p, const std::string& mode, float v) {
  return J::array({p, mode, v});
}

// Idle, walk and run by "Forward"; the car and bike sequences by their
// status numbers. The clip lengths pace getting in and out.
J walkerAnimator() {
  J a;
  a["parameters"] = J::array({{{"name", "Forward"}, {"type", "float"}},
                              {{"name", "CarStatus"}, {"type", "int"}},
                              {{"name", "DriveCar"}, {"type", "bool"}, {"default", false}},
                              {{"name", "BikeStatus"}, {"type", "int"}},
                              {{"name", "DriveBike"}, {"type", "bool"}, {"default", false}}});
  a["entry"] = "Idle";
  J idle = {{"name", "Idle"}, {"length", 2.4}, {"loop", true}, {"tracks", restTracks(kFigure)}};
  idle["tracks"].push_back(track(kFigure, {{0, 0, 0, 0}, {2.4f, 0, 0, 0}}));
  J walk = {{"name", "Walk"},
            {"length", 1.1},
            {"loop", true},
            {"tracks", walkTracks(kFigure, 1.1f, 0, 1.1f)}};
  walk["tracks"].push_back(track(kFigure, {{0, 0, 0, 0}, {1.1f, 0, 0, 0}}));
  const float sit = kCarSeat;
  J states = J::array({
      idle,
      walk,
      run(0.62f),
      // Car: reach for the door, climb in, pull the door to, sit, climb out, step away.
      move("Drive Car", 1.0f, 0, 0, 0, 0, 0, -75),
      move("Car Get In", 1.2f, 0, sit, 0, -85, -75, -40),
      move("Car Close Door", 0.8f, sit, sit, -85, -85, -40, -70),
      pose("Car Sit", 1.0f, true, sit, -85, -55),
      move("Car Get Out", 1.2f, sit, 0, -85, 0, -55, -30),
      move("Car Step Away", 1.0f, 0, 0, 0, 0, -30, -75),
      // Bike: swing a leg over, ride, get off.
      move("Drive Bike", 1.0f, 0, kSaddle, 0, -40, 0, -60, 0, 14),
      pose("Bike Sit", 1.0f, true, kSaddle, -40, -60, 14),
      move("Bike Get Off", 1.0f, kSaddle, 0, -40, 0, -60, 0, 14, 0),
  });
  a["states"] = states;
  auto exitWhen = [](const std::string& from, const std::string& flag) {
    J t = when(from, "Idle", J::array({cond(flag, "IfNot", 0)}), 0.2f);
    t["hasExitTime"] = true;
    t["exitTime"] = 1.0;
    return t;
  };
  a["transitions"] = J::array({
      when("Idle", "Walk", J::array({cond("Forward", "Greater", 0.1f)})),
      when("Walk", "Idle", J::array({cond("Forward", "Less", 0.1f)})),
      when("Walk", "Run", J::array({cond("Forward", "Greater", 0.6f)})),
      when("Run", "Walk", J::array({cond("Forward", "Less", 0.6f)})),
      when("Drive Car", "Car Get In", J::array({cond("CarStatus", "Equals", 2)}), 0.05f),
      when("Car Get In", "Car Close Door", J::array({cond("CarStatus", "Equals", 3)}), 0.05f),
      when("Car Close Door", "Car Sit", J::array({cond("CarStatus", "Equals", 4)}), 0.05f),
      when("Car Sit", "Car Get Out", J::array({cond("CarStatus", "Equals", 5)}), 0.05f),
      when("Car Get Out", "Car Step Away", J::array({cond("CarStatus", "Equals", 6)}), 0.05f),
      exitWhen("Car Step Away", "DriveCar"),
      when("Drive Bike", "Bike Sit", J::array({cond("BikeStatus", "Equals", 2)}), 0.05f),
      when("Bike Sit", "Bike Get Off", J::array({cond("BikeStatus", "Equals", 3)}), 0.05f),
      exitWhen("Bike Get Off", "DriveBike"),
  });
  return a;
}

// The kiosk door swings open and shut on its "Open" and "Close" triggers.
J kioskDoorAnimator() {
  J a;
  a["parameters"] =
      J::array({{{"name", "Open"}, {"type", "trigger"}}, {{"name", "Close"}, {"type", "trigger"}}});
  a["entry"] = "Closed";
  auto state = [](const std::string& name, float from, float to, float length, bool loop) {
    J s = {{"name", name}, {"length", length}, {"loop", loop}};
    s["tracks"] = J::array({rot("Hinge", {{0, 0, from, 0}, {length, 0, to, 0}})});
    return s;
  };
  a["states"] =
      J::array({state("Closed", 0, 0, 1, true), state("Opening", 0, -105, 0.9f, false),
                state("Open", -105, -105, 1, true), state("Closing", -105, 0, 0.9f, false)});
  auto after = [](const std::string& from, const std::string& to) {
    return J{{"from", from}, {"to", to}, {"hasExitTime", true}, {"exitTime", 1.0}};
  };
  a["transitions"] = J::array(
      {when("Closed", "Opening", J::array({cond("Open", "If", 0)}), 0), after("Opening", "Open"),
       when("Open", "Closing", J::array({cond("Close", "If", 0)}), 0),
       when("Open", "Opening", J::array({cond("Open", "If", 0)}), 0), after("Closing", "Closed")});
  return a;
}

// ---- vehicles ----

const Color kCarPaints[4] = {{0.72f, 0.10f, 0.12f, 1},
                             {0.12f, 0.32f, 0.70f, 1},
                             {0.85f, 0.85f, 0.88f, 1},
                             {0.16f, 0.45f, 0.32f, 1}};

J* findObject(J& o, const std::string& id) {
  if (o.value("id", "") == id) return &o;
  if (o.contains("children"))
    for (J& c : o["children"])
      if (J* f = findObject(c, id)) return f;
  return nullptr;
}

void dropComponents(J& o, std::initializer_list<const char*> types) {
  J kept = J::array();
  for (J& c : o["components"]) {
    bool drop = false;
    for (const char* t : types) drop = drop || c["type"] == t;
    if (!drop) kept.push_back(c);
  }
  o["components"] = kept;
}

void dropChildren(J& o, std::initializer_list<const char*> ids) {
  J kept = J::array();
  for (J& c : o["children"]) {
    bool drop = false;
    for (const char* id : ids) drop = drop || c["id"] == id;
    if (!drop) kept.push_back(c);
  }
  o["children"] = kept;
}

J* component(J& o, const std::string& type) {
  for (J& c : o["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

// An enterable city car, made from the first taxi in a private paint: no
// taxi sign, no driver, no mission crash rules; a door that swings on its
// hinge, a handle trigger and door sounds. Parked, engine off.
J cityCarTemplate(const J& taxi, int paint, Materials& mats) {
  J o = taxi;
  o["name"] = "CityCar";
  o["tag"] = "Vehicle";
  dropComponents(o, {"Shakec", "CrashPos", "Disable"});
  (*component(o, "AIVehicle"))["trafficStatus"] = 0;
  J& vc = *component(o, "VehicleControl");
  vc["doorOpenSound"] = "@doorOpen";
  vc["doorCloseSound"] = "@doorClose";
  (*component(o, "CarComponents"))["driving"] = false;
  dropChildren(o, {"sign", "driver", "hand"});
  std::string body = mats.add("car" + std::to_string(paint) + "_paint", kCarPaints[paint],
                              "Standard", {}, 0, Color::black(), 0.75f);
  if (J* part = findObject(o, "body")) (*component(*part, "MeshRenderer"))["material"] = body;
  J& door = *findObject(o, "door");
  child(door,
        visualBox("doorPanel", "DoorPanel", {-0.03f, -0.12f, -0.55f}, {0.07f, 0.6f, 1.08f}, body));
  child(door, visualBox("doorWindow", "DoorWindow", {-0.03f, 0.36f, -0.6f}, {0.06f, 0.34f, 0.9f},
                        "materials/glass.json"));
  child(door, visualBox("doorHandle", "DoorHandle", {-0.1f, 0.02f, -0.9f}, {0.05f, 0.05f, 0.18f},
                        "materials/trim_dark.json"));
  J& handle = *findObject(o, "handle");
  handle["tag"] = "HandleTrigger";
  handle["rotation"] = v3({0, 90, 0});
  add(handle, boxCollider({1.6f, 2.0f, 1.4f}, {0, 1.0f, 0}, true));
  J& sounds = *findObject(o, "sounds");
  child(sounds, audio("doorOpen", "DoorOpen", "audio/door_open.sfx.json", 0.9f, false, true));
  child(sounds, audio("doorClose", "DoorClose", "audio/door_close.sfx.json", 0.9f, false, true));
  return o;
}

J bikeTemplate(Materials& mats) {
  std::string paint =
      mats.add("bike_paint", {0.95f, 0.42f, 0.08f, 1}, "Standard", {}, 0, Color::black(), 0.8f);
  std::string dark = "materials/trim_dark.json";
  J o = object("bike", "Bike");
  o["tag"] = "Vehicle";
  place(o, {});
  J body = comp("Rigidbody");
  body["mass"] = 220.0;
  body["drag"] = 0.05;
  body["angularDrag"] = 2.0;
  add(o, body);
  add(o, boxCollider({0.5f, 0.55f, 1.8f}, {0, 0.75f, 0}));
  J bc = comp("BikeControl");
  bc["FrontWheel"] = "@wheelF";
  bc["RearWheel"] = "@wheelR";
  bc["FrontWheelModel"] = "@modelF";
  bc["RearWheelModel"] = "@modelR";
  bc["leanPivot"] = "@lean";
  bc["handlebar"] = "@bar";
  bc["engineSound"] = "@engine";
  add(o, bc);
  J ai = comp("AIVehicle");
  ai["trafficStatus"] = 0;
  add(o, ai);
  J fit = comp("BikeComponents");
  fit["handleTrigger"] = "@handle";
  fit["sitPoint"] = "@seat";
  fit["driving"] = false;
  fit["cameraViewSetting"] = {{"cameraViewPoints", J::array({"@view1", "@view2", "@view3"})},
                              {"distance", 5.5},
                              {"height", 1.6},
                              {"angle", 12.0}};
  add(o, fit);
  auto wheel = [](const std::string& id, float z) {
    J w = object(id, "Wheel");
    place(w, {0, 0.42f, z});
    J c = comp("WheelCollider");
    c["radius"] = 0.33;
    c["suspensionDistance"] = 0.15;
    c["mass"] = 12.0;
    c["spring"] = 18000.0;
    c["damper"] = 2000.0;
    c["sidewaysFriction"] = 1.4;
    add(w, c);
    return w;
  };
  child(o, wheel("wheelF", 0.72f));
  child(o, wheel("wheelR", -0.72f));
  for (auto [id, z] : {std::pair{"modelF", 0.72f}, std::pair{"modelR", -0.72f}}) {
    J m = object(id, "WheelModel");
    place(m, {0, 0.33f, z}, {}, {0.32f, 0.66f, 0.66f});
    add(m, meshRenderer("builtin/wheel", "materials/wheel.json"));
    child(o, m);
  }
  J lean = object("lean", "Lean");
  place(lean, {});
  child(lean, visualBox("frame", "Frame", {0, 0.62f, 0}, {0.1f, 0.22f, 1.2f}, dark, {-8, 0, 0}));
  child(lean, visualBox("tank", "Tank", {0, 0.9f, 0.22f}, {0.3f, 0.24f, 0.55f}, paint));
  child(lean, visualBox("engineBlock", "Engine", {0, 0.5f, 0.05f}, {0.32f, 0.3f, 0.45f},
                        "materials/bollard.json"));
  child(lean, visualBox("saddle", "Saddle", {0, 0.93f, -0.3f}, {0.26f, 0.1f, 0.62f}, dark));
  child(lean, visualBox("tail", "Tail", {0, 0.86f, -0.72f}, {0.22f, 0.14f, 0.3f}, paint));
  child(lean,
        visualBox("fork", "Fork", {0, 0.72f, 0.64f}, {0.08f, 0.7f, 0.08f}, dark, {-22, 0, 0}));
  child(lean, visualBox("lamp", "Headlight", {0, 1.0f, 0.78f}, {0.16f, 0.14f, 0.06f},
                        "materials/headlight.json", {}, "builtin/box", false));
  child(lean, visualBox("rearLamp", "Taillight", {0, 0.88f, -0.88f}, {0.14f, 0.06f, 0.03f},
                        "materials/taillight.json", {}, "builtin/box", false));
  J bar = object("bar", "Handlebar");
  place(bar, {0, 1.08f, 0.52f});
  child(bar, visualBox("barTube", "Bar", {0, 0, 0}, {0.72f, 0.04f, 0.04f}, dark));
  child(lean, bar);
  J seat = object("seat", "Seat");
  place(seat, {0, 0.0f, -0.22f});
  child(lean, seat);
  child(o, lean);
  J handle = object("handle", "Handle");
  handle["tag"] = "HandleTrigger";
  place(handle, {0.85f, 0, -0.15f}, {0, -90, 0});  // mounted from the right, the kerb side
  add(handle, boxCollider({1.4f, 2.0f, 1.6f}, {0, 1.0f, 0}, true));
  child(o, handle);
  J v1 = object("view1", "ViewFront");
  place(v1, {0, 1.5f, 0.3f}, {8, 0, 0});
  child(o, v1);
  J v2 = object("view2", "ViewRear");
  place(v2, {0, 2.6f, -5.0f}, {16, 0, 0});
  child(o, v2);
  J v3o = object("view3", "ViewRider");
  place(v3o, {0, 1.55f, -0.1f}, {10, 0, 0});
  child(o, v3o);
  child(o, audio("engine", "Engine", "audio/engine.sfx.json", 0.35f, true, true));
  return o;
}

J treeTemplate() {
  J o = object("tree", "ParkTree");
  place(o, {});
  add(o, boxCollider({0.5f, 3.0f, 0.5f}, {0, 1.5f, 0}));
  child(o, visualBox("trunk", "Trunk", {0, 1.2f, 0}, {0.35f, 1.2f, 0.35f}, "materials/bark.json",
                     {}, "builtin/cylinder"));
  child(o, visualBox("crown", "Crown", {0, 3.4f, 0}, {2.6f, 2.4f, 2.6f}, "materials/leaves.json",
                     {}, "builtin/sphere"));
  child(o, visualBox("crownTop", "CrownTop", {0.3f, 4.3f, 0.2f}, {1.6f, 1.5f, 1.6f},
                     "materials/leaves_light.json", {}, "builtin/sphere"));
  return o;
}

// ---- the scene ----

class FreeRoamWriter {
 public:
  FreeRoamWriter(const J& city, Materials& mats) : city_(city), mats_(mats) {}
  J build();

 private:
  const J& cityObject(const std::string& id) const;
  J lighting() const;
  J park() const;
  J player();
  J camera();
  J managers();
  // Vehicles stand at the top of the scene: their fittings sit on their roots.
  void parked(J& objs);
  J kiosk();
  J toyCar();
  J lighthouse();
  J hud();

  const J& city_;
  Materials& mats_;
};

const J& FreeRoamWriter::cityObject(const std::string& id) const {
  for (const J& o : city_["objects"])
    if (o["id"] == id) return o;
  static const J none = J::object();
  return none;
}

J FreeRoamWriter::build() {
  J scene;
  scene["name"] = "FreeRoam";
  J& objs = scene["objects"];
  objs.push_back(managers());
  objs.push_back(lighting());
  // The water ripples (its texture scrolls).
  J world = cityObject("world");
  if (J* water = findObject(world, "waterVis")) {
    (*component(*water, "MeshRenderer"))["material"] = mats_.add(
        "water_ripples", {0.3f, 0.55f, 0.7f, 0.9f}, "Transparent/Diffuse", "builtin/noise", 0.04f);
    J no = comp("NO");
    no["scrollSpeed"] = 0.02;
    add(*water, no);
  }
  objs.push_back(world);
  objs.push_back(cityObject("roads"));
  objs.push_back(cityObject("buildings"));
  objs.push_back(park());
  objs.push_back(cityObject("traffic"));
  objs.push_back(cityObject("pedestrians"));
  objs.push_back(camera());
  objs.push_back(player());
  parked(objs);
  objs.push_back(kiosk());
  objs.push_back(toyCar());
  objs.push_back(lighthouse());
  objs.push_back(hud());
  objs.push_back(settingsLoader("ambience", "waterVis"));
  return scene;
}

J FreeRoamWriter::lighting() const {
  J o = object("light", "Lighting");
  place(o, {});
  for (const J& c : cityObject("mgr")["children"]) child(o, c);
  return o;
}

// The city's parks, with the one beside the promenade left to the forest.
J FreeRoamWriter::park() const {
  J parks = cityObject("parks");
  J kept = J::array();
  for (const J& c : parks["children"]) {
    const J& p = c["position"];
    float x = p[0].get<float>(), z = p[2].get<float>();
    if (x > kParkX0 && x < kParkX1 && z > kParkZ0 && z < kParkZ1) continue;
    kept.push_back(c);
  }
  parks["children"] = kept;
  J forest = object("forest", "Forest");
  place(forest, kForest);
  J fm = comp("ForestMaker");
  fm["m_treePrefab"] = "templates/park_tree.json";
  fm["m_amount"] = 4;
  fm["m_ground"] = "@forestGround";
  fm["m_radiusDistance"] = 2.3;
  add(forest, fm);
  J ground = object("forestGround", "Lawn");
  place(ground, {0, 0.01f, 0});
  add(ground, meshRenderer("builtin/plane", "materials/grass.json", false));
  child(forest, ground);
  child(parks, forest);
  return parks;
}

J FreeRoamWriter::managers() {
  J o = object("managers", "Managers");
  place(o, {});
  J cm = comp("ControlManager");
  cm["controlMode"] = 1;
  cm["getInPrompt"] = "@getInPrompt";
  cm["mouseLookButton"] = 1;  // drag with the right button to look around
  add(o, cm);
  J tm = comp("TrafficManager");
  tm["cameraObject"] = "@camera";
  tm["vehicleCameraType"] = "VehicleCamera";
  tm["onFootCameraType"] = "Orbit";
  add(o, tm);
  add(o, comp("EasyInput"));
  child(o, audio("ambience", "CityAmbience", "audio/ambience.sfx.json", 0.2f, true));
  return o;
}

J FreeRoamWriter::camera() {
  J o = object("camera", "Main Camera");
  o["tag"] = "MainCamera";
  place(o, kPlayerStart + Vec3{-5, 2.5f, 0}, {14, 90, 0});
  J cam = comp("Camera");
  cam["fieldOfView"] = 60.0;
  cam["nearClipPlane"] = 0.2;
  cam["farClipPlane"] = 700.0;
  add(o, cam);
  add(o, comp("AudioListener"));
  J orbit = comp("Orbit");
  orbit["target"] = "@playerLook";
  orbit["lineOfSightMask"] = 1;
  orbit["cameraDistance"] = 5.0;
  orbit["yMinLimit"] = -10.0;
  orbit["yMaxLimit"] = 70.0;
  orbit["xSpeed"] = 120.0;
  orbit["ySpeed"] = 80.0;
  add(o, orbit);
  J vc = comp("VehicleCamera");
  vc["enabled"] = false;
  vc["lineOfSightMask"] = 1;
  add(o, vc);
  return o;
}

J FreeRoamWriter::player() {
  J o = object("player", "Player");
  o["tag"] = "Player";
  place(o, kPlayerStart, {0, 90, 0});
  J rb = comp("Rigidbody");
  rb["mass"] = 70.0;
  rb["angularDrag"] = 5.0;
  rb["freezeRotation"] = true;
  add(o, rb);
  J cap = comp("CapsuleCollider");
  cap["radius"] = 0.3;
  cap["height"] = 1.8;
  cap["center"] = v3({0, 0.9f, 0});
  add(o, cap);
  J anim = comp("Animator");
  anim["controller"] = "animators/walker.json";
  add(o, anim);
  add(o, comp("ThirdPersonCharacter"));
  J uc = comp("ThirdPersonUserControl");
  uc["cameraTransform"] = "@camera";
  add(o, uc);
  add(o, comp("NavMeshObstacle"));
  J dv = comp("DriveVehicle");
  dv["characterComponents"] = {{"myRigidbody", "@player"},
                               {"myCollider", "@player"},
                               {"myNavMeshObstacle", "@player"},
                               {"myThirdPersonCharacter", "@player"},
                               {"myThirdPersonUserControl", "@player"}};
  dv["InCarMusic"] = "audio/music_car.sfx.json";
  dv["OutCarMusic"] = "audio/music_foot.sfx.json";
  dv["Drives"] = "@seated";
  dv["NDrives"] = "@walker";
  dv["Music"] = "@music";
  for (int v = 1; v <= 5; ++v) dv["inMan0" + std::to_string(v)] = "@voice" + std::to_string(v);
  dv["DriveUi"] = "@driveUi";
  dv["NDriveUi"] = "@walkUi";
  add(o, dv);
  const Person me{0, 1, 0, 1, 2};
  child(o, figure("walker", "Body", {}, 0, me));
  // Seated in a car the walking figure hides and this one shows.
  J seated = figure("seated", "Seated", {0, kCarSeat, 0}, 0, me, Pose::Sitting);
  seated["active"] = false;
  child(o, seated);
  J look = object("playerLook", "LookPoint");
  place(look, {0, 1.6f, 0});
  child(o, look);
  child(o, audio("music", "Music", "audio/music_foot.sfx.json", 0.35f));
  for (int v = 1; v <= 5; ++v)
    child(o, audio("voice" + std::to_string(v), "Voice" + std::to_string(v),
                   "audio/hello_man" + std::to_string(v) + ".sfx.json", 0.9f));
  return o;
}

void FreeRoamWriter::parked(J& objs) {
  // Cars nose to tail along the road side of the promenade, their doors
  // toward the walkway; bikes further along, facing the other way.
  const float carX[] = {72, 80, 0, 8};
  for (int i = 0; i < 4; ++i) {
    J c;
    c["template"] = "templates/city_car" + std::to_string(i) + ".json";
    c["id"] = "parkedCar" + std::to_string(i);
    c["position"] = v3({carX[i], 0.05f, kPromenadeZ + 2.2f});
    c["rotation"] = v3({0, -90, 0});
    objs.push_back(c);
  }
  const float bikeX[] = {86, 84};
  for (int i = 0; i < 2; ++i) {
    J b;
    b["template"] = "templates/bike.json";
    b["id"] = "parkedBike" + std::to_string(i);
    b["position"] = v3({bikeX[i], 0.05f, kPromenadeZ + 2.0f});
    b["rotation"] = v3({0, 90, 0});
    objs.push_back(b);
  }
}

// A kiosk on the promenade whose door opens with E and closes with F.
J FreeRoamWriter::kiosk() {
  const Vec3 at{100, 0.06f, kPromenadeZ - 1.9f};
  std::string wall =
      mats_.add("kiosk_wall", {0.93f, 0.86f, 0.68f, 1}, "Standard", "builtin/concrete", 0.4f);
  std::string roof = mats_.add("kiosk_roof", {0.55f, 0.16f, 0.12f, 1});
  std::string wood = mats_.add("kiosk_door", {0.45f, 0.28f, 0.16f, 1});
  J o = object("kiosk", "Kiosk");
  place(o, at);
  // Walls on three sides and either side of the door (which faces north, +z).
  struct Part {
    const char* id;
    Vec3 c, s;
  };
  const Part walls[] = {{"kioskBack", {0, 1.3f, -1.6f}, {4, 2.6f, 0.2f}},
                        {"kioskLeft", {-1.9f, 1.3f, 0}, {0.2f, 2.6f, 3.2f}},
                        {"kioskRight", {1.9f, 1.3f, 0}, {0.2f, 2.6f, 3.2f}},
                        {"kioskFrontL", {-1.25f, 1.3f, 1.6f}, {1.5f, 2.6f, 0.2f}},
                        {"kioskFrontR", {1.25f, 1.3f, 1.6f}, {1.5f, 2.6f, 0.2f}},
                        {"kioskLintel", {0, 2.35f, 1.6f}, {1.0f, 0.5f, 0.2f}}};
  for (const Part& p : walls) {
    J w = visualBox(p.id, "Wall", p.c, p.s, wall);
    add(w, boxCollider(Vec3::one()));
    child(o, w);
  }
  child(o, visualBox("kioskRoof", "Roof", {0, 2.7f, 0}, {4.6f, 0.2f, 3.8f}, roof));
  child(o, visualBox("kioskSign", "Sign", {0, 3.05f, 1.7f}, {2.6f, 0.5f, 0.1f},
                     mats_.add("kiosk_sign", {1, 0.85f, 0.3f, 1}, "Standard", {}, 0,
                               {0.5f, 0.4f, 0.1f, 1})));
  J door = object("kioskDoor", "KioskDoor");
  place(door, {0, 0, 1.6f});
  add(door, boxCollider({2.4f, 2.2f, 2.6f}, {0, 1.1f, 0.9f}, true));
  J anim = comp("Animator");
  anim["controller"] = "animators/kiosk_door.json";
  add(door, anim);
  J dc = comp("doorOpenandClose");
  dc["textO"] = "@doorOpenPrompt";
  dc["textC"] = "@doorClosePrompt";
  dc["doorOpenSound"] = "@kioskOpenSound";
  dc["doorCloseSound"] = "@kioskCloseSound";
  add(door, dc);
  J hinge = object("kioskHinge", "Hinge");
  place(hinge, {-0.5f, 0, 0});
  child(hinge, visualBox("kioskDoorLeaf", "DoorLeaf", {0.5f, 1.05f, 0}, {1.0f, 2.1f, 0.08f}, wood));
  child(hinge, visualBox("kioskKnob", "Knob", {0.85f, 1.0f, 0.08f}, {0.08f, 0.08f, 0.08f},
                         "materials/bollard.json", {}, "builtin/sphere"));
  child(door, hinge);
  J openSound = audio("kioskOpenSound", "OpenSound", "audio/door_open.sfx.json", 0.9f, false, true);
  openSound["components"][0]["playOnAwake"] = true;
  child(door, openSound);
  J closeSound =
      audio("kioskCloseSound", "CloseSound", "audio/door_close.sfx.json", 0.9f, false, true);
  closeSound["components"][0]["playOnAwake"] = true;
  child(door, closeSound);
  child(o, door);
  // A security camera over the door keeps an eye on the player.
  J mount = object("securityCam", "SecurityCamera");
  place(mount, {1.6f, 2.35f, 1.75f});
  J look = comp("Look");
  look["target"] = "@playerLook";
  add(mount, look);
  child(mount, visualBox("securityCamBody", "Body", {0, 0, 0.12f}, {0.16f, 0.14f, 0.3f},
                         "materials/bollard.json"));
  child(mount, visualBox("securityCamLens", "Lens", {0, 0, 0.28f}, {0.08f, 0.08f, 0.03f},
                         "materials/glass.json"));
  child(o, mount);
  return o;
}

// A remote-controlled toy car in a pen: the arrow keys drive it.
J FreeRoamWriter::toyCar() {
  const Vec3 at{135, 0.06f, kPromenadeZ - 1.0f};
  std::string fence = mats_.add("pen_fence", {0.95f, 0.95f, 0.95f, 1});
  std::string kart =
      mats_.add("toy_paint", {0.2f, 0.75f, 0.25f, 1}, "Standard", {}, 0, Color::black(), 0.8f);
  J o = object("toyPen", "ToyCarPen");
  place(o, at);
  const struct {
    const char* id;
    Vec3 c, s;
  } walls[] = {{"penN", {0, 0.2f, 2.1f}, {8, 0.4f, 0.15f}},
               {"penS", {0, 0.2f, -2.1f}, {8, 0.4f, 0.15f}},
               {"penW", {-4, 0.2f, 0}, {0.15f, 0.4f, 4.2f}},
               {"penE", {4, 0.2f, 0}, {0.15f, 0.4f, 4.2f}}};
  for (const auto& w : walls) {
    J p = visualBox(w.id, "Fence", w.c, w.s, fence);
    add(p, boxCollider(Vec3::one()));
    child(o, p);
  }
  J car = object("toyCar", "ToyCar");
  place(car, {0, 0.05f, 0}, {0, 90, 0});
  J rb = comp("Rigidbody");
  rb["mass"] = 20.0;
  rb["freezeRotation"] = true;
  add(car, rb);
  add(car, boxCollider({0.6f, 0.3f, 0.9f}, {0, 0.2f, 0}));
  J ac = comp("ArcadeCar");
  ac["maxSpeed"] = 7.0;
  ac["maxReverse"] = 3.0;
  ac["turnRate"] = 160.0;
  ac["body"] = "@toyBody";
  add(car, ac);
  add(car, comp("PlayerControl"));
  J body = object("toyBody", "Body");
  place(body, {});
  child(body, visualBox("toyChassis", "Chassis", {0, 0.2f, 0}, {0.6f, 0.16f, 0.9f}, kart));
  child(body, visualBox("toyCockpit", "Cockpit", {0, 0.33f, -0.08f}, {0.38f, 0.14f, 0.4f},
                        "materials/glass.json"));
  child(body, visualBox("toyWing", "Wing", {0, 0.38f, -0.42f}, {0.62f, 0.04f, 0.14f},
                        "materials/trim_dark.json"));
  for (int i = 0; i < 4; ++i) {
    float x = i % 2 ? 0.32f : -0.32f, z = i / 2 ? -0.3f : 0.3f;
    child(body,
          visualBox("toyWheel" + std::to_string(i), "Wheel", {x, 0.1f, z}, {0.12f, 0.2f, 0.2f},
                    "materials/wheel.json", {0, 0, 90}, "builtin/cylinder"));
  }
  child(car, body);
  child(o, car);
  return o;
}

// A lighthouse at the end of the promenade: its lamp turns, and a camera
// on its gallery shows the player in a corner of the screen.
J FreeRoamWriter::lighthouse() {
  const Vec3 at{160, 0.06f, kPromenadeZ - 1.5f};
  std::string red = mats_.add("lighthouse_red", {0.78f, 0.12f, 0.1f, 1});
  std::string white = mats_.add("lighthouse_white", {0.95f, 0.95f, 0.93f, 1});
  J o = object("lighthouse", "Lighthouse");
  place(o, at);
  for (int i = 0; i < 4; ++i) {
    J band = visualBox("lhBand" + std::to_string(i), "Band", {0, 1.25f + i * 2.5f, 0},
                       {2.2f - i * 0.2f, 1.25f, 2.2f - i * 0.2f}, i % 2 ? white : red, {},
                       "builtin/cylinder");
    child(o, band);
  }
  J tower = object("lhCollider", "Tower");
  place(tower, {0, 5, 0});
  add(tower, boxCollider({1.8f, 10, 1.8f}));
  child(o, tower);
  child(o, visualBox("lhGallery", "Gallery", {0, 10.1f, 0}, {2.4f, 0.2f, 2.4f},
                     "materials/trim_dark.json", {}, "builtin/cylinder"));
  child(o, visualBox("lhRoom", "LampRoom", {0, 10.9f, 0}, {1.2f, 0.8f, 1.2f},
                     "materials/glass.json", {}, "builtin/cylinder"));
  child(o,
        visualBox("lhRoof", "Roof", {0, 11.6f, 0}, {1.4f, 0.6f, 1.4f}, red, {}, "builtin/sphere"));
  // The lamp turns about its own z axis, stood upright by its mount.
  J mount = object("lhLampMount", "LampMount");
  place(mount, {0, 10.9f, 0}, {-90, 0, 0});
  J lamp = object("lhLamp", "Lamp");
  place(lamp, {});
  J spin = comp("SimpleRotation");
  spin["speed"] = 60.0;
  add(lamp, spin);
  std::string beam = mats_.add("lighthouse_beam", {1, 0.95f, 0.6f, 0.35f}, "Transparent/Diffuse",
                               {}, 0, {0.9f, 0.85f, 0.5f, 1});
  child(lamp, visualBox("lhBeam", "Beam", {3.5f, 0, 0}, {7, 0.35f, 0.35f}, beam, {}, "builtin/box",
                        false));
  child(lamp, visualBox("lhBulb", "Bulb", {}, {0.5f, 0.5f, 0.5f}, "materials/headlight.json", {},
                        "builtin/sphere", false));
  child(mount, lamp);
  child(o, mount);
  J view = object("lhCamera", "GalleryCamera");
  place(view, {0, 10.4f, 1.4f});
  J cam = comp("Camera");
  cam["fieldOfView"] = 35.0;
  cam["depth"] = 1.0;
  cam["rect"] = J::array({0.77, 0.62, 0.21, 0.22});
  cam["farClipPlane"] = 400.0;
  add(view, cam);
  J v = comp("View");
  v["Target"] = "@playerLook";
  add(view, v);
  child(o, view);
  return o;
}

// ---- HUD ----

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

J FreeRoamWriter::hud() {
  const Color panel{0.05f, 0.07f, 0.10f, 0.72f};
  J o = uiObject("hud", "HUD", fill());
  J canvas = comp("Canvas");
  canvas["referenceResolution"] = {1280, 720};
  canvas["matchWidthOrHeight"] = 0.5;
  add(o, canvas);
  J title = uiObject("titlePanel", "Title", at({0, 1}, {16, -16}, {380, 72}));
  add(title, image(panel));
  J tt =
      uiObject("titleText", "TitleText", rect({0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, 0}));
  add(tt, text("HARBOUR DISTRICT", 28, {1.0f, 0.84f, 0.2f, 1}, "MiddleCenter", true));
  child(title, tt);
  J hint = uiObject("hintText", "Hint", rect({0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 2}, {-20, 0}));
  add(hint, text("WASD walk, Shift run, F get in/out, right-drag look", 16, Color::white()));
  child(title, hint);
  child(o, title);
  J scenic = uiObject("scenicFrame", "LighthouseViewLabel", at({1, 1}, {-28, -278}, {270, 30}));
  add(scenic, text("Lighthouse camera", 18, Color::white(), "MiddleRight"));
  child(o, scenic);

  // Get-in prompt: a hint and, for touch play, the button that raises the driving flag.
  // Get-in prompt and get-out button: each holds F (the keyboard request)
  // and raises or lowers the driving flag (the touch request), so either
  // control mode answers them.
  J prompt = fControl("getInPrompt", "GetInPrompt", at({0.5f, 0}, {0, 170}, {360, 64}),
                      "GET IN  (F)", {0.1f, 0.45f, 0.2f, 0.85f}, "GetIn");
  prompt["active"] = false;
  child(o, prompt);
  child(o, [&] {
    J p =
        uiObject("doorOpenPrompt", "DoorOpenPrompt", at({0.5f, 0.5f}, {0, -120}, {360, 54}), false);
    add(p, image(panel, "builtin/pill"));
    child(p, label("doorOpenText", "Press E to open the door", 24, Color::white()));
    return p;
  }());
  child(o, [&] {
    J p = uiObject("doorClosePrompt", "DoorClosePrompt", at({0.5f, 0.5f}, {0, -120}, {360, 54}),
                   false);
    add(p, image(panel, "builtin/pill"));
    child(p, label("doorCloseText", "Press F to close the door", 24, Color::white()));
    return p;
  }());

  // Walking controls: a stick on the left, run on the right.
  J walk = uiObject("walkUi", "WalkingControls", aboveBanner());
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
  child(o, walk);

  // Driving controls, as in the taxi, with the get-out button.
  J drive = uiObject("driveUi", "DrivingControls", aboveBanner(), false);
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
  child(drive, holdControl("viewKey", "ViewKey", at({1, 1}, {-16, -190}, {70, 70}), "CAM",
                           {0.2f, 0.3f, 0.5f, 0.7f}, viewKey));
  child(drive, gearToggle(at({1, 0}, {-60, 190}, {90, 90})));
  child(drive, fControl("getOut", "GetOutButton", at({0.5f, 0}, {0, 30}, {240, 64}), "GET OUT  (F)",
                        {0.6f, 0.2f, 0.1f, 0.85f}, "GetOut"));
  child(o, drive);
  return o;
}

}  // namespace

void emitFreeRoam(const City& city, Files& files) {
  (void)city;  // the district is taken from the city's emitted scene
  Materials mats;
  mats.add("trim_dark", {0.08f, 0.08f, 0.09f, 1});
  mats.add("leaves_light", {0.35f, 0.6f, 0.25f, 1});
  J cityScene = J::parse(files.at("scenes/LevelFin.json"));
  J taxi = J::parse(files.at("templates/taxi1.json"));
  for (int i = 0; i < 4; ++i)
    files["templates/city_car" + std::to_string(i) + ".json"] =
        cityCarTemplate(taxi, i, mats).dump(1) + "\n";
  files["templates/bike.json"] = bikeTemplate(mats).dump(1) + "\n";
  files["templates/park_tree.json"] = treeTemplate().dump(1) + "\n";
  files["animators/walker.json"] = walkerAnimator().dump(1) + "\n";
  files["animators/kiosk_door.json"] = kioskDoorAnimator().dump(1) + "\n";
  FreeRoamWriter writer(cityScene, mats);
  files["scenes/FreeRoam.json"] = writer.build().dump(1) + "\n";
  mats.write(files);
}

}  // namespace citygen
