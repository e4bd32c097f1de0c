/*
 * Builds the object trees for the cars: a drivable taxi picked by number, and a traffic car for a
 * named body. Both look the body up in the catalogue and derive a layout from it, which supplies
 * the collider box and wheel positions, so a change to a body carries through to its physics and
 * its looks. Components are added first and point at children by "@" plus an id; the children with
 * those ids are added later in the same function, so the two ends must be renamed together. The
 * taxi gets a dynamic body with four wheel colliders, while the traffic car is kinematic and only
 * its wheel models turn.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "app/citygen/EmitParts.h"
#include "app/citygen/People.h"
#include "app/vehiclegen/Template.h"

namespace citygen {

using engine::Color;
using engine::Vec3;

namespace {

// Traffic is mostly seen from afar: past this (48 m at the cheapest levels,
// which scale it down) its cars draw their coarse stand-ins.
constexpr float kCarDetailDistance = 80;

// The four taxis' bodies (from the vehicle catalogue) and the colour of
// their steering wheels.
struct Look {
  // Looked up by exact name when the template is built; a name the catalogue lacks makes vehicle()
  // throw.
  const char* body;
  Color trim;
};

// How each taxi drives: the classic is the all-rounder, the green one turns
// in sharply but tops out lower, the black one is the fastest and brakes
// hardest, the van pulls hard from a stop but is slow to steer.
struct Handling {
  // The rows below fill these by position, and all are floats, so reordering the fields would
  // still compile but swap the values.
  float motorTorque, topSpeed, maxSteerAngle, highSpeedSteer, brakeTorque;
};
// Shares its index with kTaxiLooks, so both tables must keep the same order: n = 2 pairs
// "taxi_black" with a torque of 1050 and a top speed of 35.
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

// Turns a failed lookup into an exception that names the body, so callers can use the reference
// without a null check.
const vehiclegen::BodyDesign& vehicle(const char* name) {
  const vehiclegen::BodyDesign* v = vehiclegen::findVehicle(name);
  if (!v) throw std::runtime_error(std::string("no vehicle \"") + name + "\" in the catalogue");
  return *v;
}

// Takes only x and z from the wheel's centre; the height comes from the layout's mountHeight, and
// centre.y is ignored.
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

}  // namespace

// n must be 0 to 3, as it indexes both tables unchecked. Names and materials count from one, so n
// = 0 gives "Taxi1" and "taxi1_paint", but the ids inside are the same for all four taxis.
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
  // The key has a zero that the id lacks: "CrashMan01" points at "@crashMan1". The loop that adds
  // the sounds near the end must cover the same 1 to 5. This v hides the body design only inside
  // the loop.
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
  // In order: bonnet, rear, interior.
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
  // Points back at the root object itself, whose id is "taxi".
  dis["my"] = "@taxi";
  add(o, dis);

  for (J& part : vehiclegen::visualParts(v, paint)) child(o, std::move(part));
  const char* wheelIds[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
  const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  // Ids, names and layout wheels share one index, so all three must run front left, front right,
  // rear left, rear right.
  for (int w = 0; w < 4; ++w) child(o, wheelCollider(wheelIds[w], wheelNames[w], v, l, l.wheels[size_t(w)].centre));
  for (J& model : vehiclegen::wheelModels(v, {"modelFL", "modelFR", "modelRL", "modelRR"})) child(o, std::move(model));
  // Fittings: driver, hands (interior view), door, seat, handle and view points.
  // The driver sits at the wheel: hips on the seat, feet in the footwell.
  J driver = figure("driver", "Driver", l.driverSeat - Vec3{0, 0.78f, 0}, 0, {0, 5, 2, 1, 0}, Pose::Sitting);
  driver["scale"] = v3({0.85f, 0.85f, 0.85f});
  child(o, driver);
  J hand = object("hand", "Hand");
  hand["active"] = false;
  // The seat's height cancels out, leaving the hands 0.07 above the belt line: with a belt of 0.9
  // and a seat at 0.5, 0.5 + 0.47 = 0.97.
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
  // Half a metre out from the car's left side, at the root's own height: a width of 1.8 gives x =
  // -1.4.
  place(handle, {-v.width * 0.5f - 0.5f, 0.0f, l.driverSeat.z + 0.3f});
  child(o, handle);
  J v1 = object("view1", "ViewBonnet");
  place(v1, l.bonnetView);
  child(o, v1);
  J v2 = object("view2", "ViewRear");
  // Fixed offsets, unlike the other two views, so this one is the same for each body.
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

// Throws if the catalogue has no such body. Paint is a fixed material path, so no Materials is
// needed here.
J trafficTemplate(const char* bodyName) {
  const vehiclegen::BodyDesign& v = vehicle(bodyName);
  const vehiclegen::Layout l = vehiclegen::layout(v);
  J o = object("car", "TrafficCar");
  o["tag"] = "Vehicle";
  o["layer"] = 8;  // not in the follow camera's line-of-sight mask: a car close behind never pulls it in
  place(o, {});
  J body = comp("Rigidbody");
  body["mass"] = r3(v.mass + 100);
  // Forces and gravity don't move a kinematic body, so its motion has to be set from code.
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
  for (J& part : vehiclegen::visualParts(v, "materials/traffic_paint0.json", kCarDetailDistance))
    child(o, std::move(part));
  std::vector<std::string> wheels;
  // One id per wheel in the layout, from "wheel0" up. The same list goes to the models and to the
  // spin component, which is how the spin finds its wheels.
  for (size_t i = 0; i < l.wheels.size(); ++i) wheels.push_back("wheel" + std::to_string(i));
  for (J& model : vehiclegen::wheelModels(v, wheels, kCarDetailDistance)) child(o, std::move(model));
  add(o, vehiclegen::wheelSpinComponent(v, wheels));
  // A null result means there is no beam to add, and the car goes without that child.
  if (J beam = vehiclegen::headlightBeam(v); !beam.is_null()) child(o, std::move(beam));
  child(o, audio("horn", "Horn", "audio/horn.sfx.json", 0.6f, false, true));
  return o;
}

}  // namespace citygen
