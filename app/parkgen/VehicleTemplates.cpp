// Builds each parking vehicle's template from its roster row: the drivable
// body with wheels, lamps, sounds and cameras, the trailer of a truck, and
// the showroom's paint and rim choices.
#include <cmath>
#include <stdexcept>

#include "app/parkgen/Vehicles.h"
#include "app/vehiclegen/Catalogue.h"
#include "app/vehiclegen/Template.h"

namespace parkgen {

using namespace citygen;
using engine::Color;
using engine::Vec3;

namespace {

// Material paths for one vehicle. trailerPaint stays empty unless the trailer's body is found in
// the catalogue.
struct Ids {
  std::string paint, trim, glass, lamp, tail, wheel, chrome, dark, arrow, trimWhite, trailerPaint;
};

// Wheel colliders and their models; front axle first. Returns the ids.
struct WheelSet {
  // The two lists run in parallel: entry i of each belongs to the same wheel, left before right on
  // every axle, in the order addAxle is called.
  std::vector<std::string> colliders, models;
};

// massShare is the part of the vehicle's mass in kilograms that this wheel carries. A trailer
// wheel with 1375 kg gets spring 165000, damper 19250 and mass 27.5; below 1000 kg the wheel's
// mass stays at 20. As the spring grows with the load, the sag under gravity is the same for all,
// about 9.81 / 120 = 0.08 m.
J wheelCollider(const std::string& id, Vec3 pos, const ParkingVehicle& v, float massShare) {
  J o = object(id, id);
  place(o, pos);
  J c = comp("WheelCollider");
  c["radius"] = r3(v.wheelRadius);
  c["suspensionDistance"] = 0.25;
  // Stiffness follows the load on the wheel so every vehicle sits alike.
  c["spring"] = r3(massShare * 120.0f);
  c["damper"] = r3(massShare * 14.0f);
  c["mass"] = r3(std::max(20.0f, massShare * 0.02f));
  add(o, c);
  return o;
}

// Call this only when v.body is set. An unknown name throws, which stops the generator instead of
// writing a vehicle without a body.
const vehiclegen::BodyDesign& catalogueBody(const ParkingVehicle& v) {
  const vehiclegen::BodyDesign* body = vehiclegen::findVehicle(v.body);
  if (!body)
    throw std::runtime_error("no body \"" + v.body + "\" in the vehicle catalogue for " + v.id);
  return *body;
}

// Catalogue wheels are placed unscaled because their mesh already has its real size. The built-in
// wheel is one unit across, so it is scaled by the diameter: radius 0.5 gives scale 1. The rim
// scale in vehicleTemplate depends on this difference.
J wheelModel(const std::string& id, Vec3 pos, const ParkingVehicle& v, const Ids& ids) {
  J o = object(id, id);
  if (!v.body.empty()) {
    place(o, pos);
    add(o, meshRenderer(vehiclegen::partFiles(catalogueBody(v)).wheel, ids.trimWhite));
    return o;
  }
  place(o, pos, {}, {v.wheelRadius * 2.0f, v.wheelRadius * 2.0f, v.wheelRadius * 2.0f});
  add(o, meshRenderer("builtin/wheel", ids.wheel));
  return o;
}

// Adds a left and a right wheel, each as a collider and a separate model, and records their ids in
// set. The ids come from the prefix: "front" gives frontL and frontLModel, which the controller
// and the rim set refer to by name, so the pattern must not change on its own.
void addAxle(J& root, WheelSet& set, const std::string& prefix, float z, float halfTrack,
             const ParkingVehicle& v, float massShare, const Ids& ids) {
  // The collider is mounted 0.15 above the model's centre to leave room for the suspension below
  // it: a wheel of radius 0.5 has its model at 0.5 and its collider at 0.65.
  const float mountY = v.wheelRadius + 0.15f;
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -halfTrack : halfTrack;
    const std::string s = side == 0 ? "L" : "R";
    child(root, wheelCollider(prefix + s, {x, mountY, z}, v, massShare));
    child(root, wheelModel(prefix + s + "Model", {x, v.wheelRadius, z}, v, ids));
    set.colliders.push_back(prefix + s);
    set.models.push_back(prefix + s + "Model");
  }
}

// Cameras start disabled, so a new vehicle does not take over the view until one of them is
// switched on.
J camera(const std::string& id, const std::string& tag, Vec3 pos, Vec3 rot, float fov = 60.0f) {
  J o = object(id, tag);
  o["tag"] = tag;
  place(o, pos, rot);
  J c = comp("Camera");
  c["enabled"] = false;
  c["fieldOfView"] = r3(fov);
  c["nearClipPlane"] = 0.1;
  c["farClipPlane"] = 600.0;
  add(o, c);
  return o;
}

// The four views every vehicle carries for the camera switcher.
void addCameras(J& root, const ParkingVehicle& v, float frontZ, float bodyLength) {
  // Sits 2.2 m behind the nose, or 35 percent of the length if that is less: a 4 m car gets 1.4 m.
  child(root, camera("camDash", "Camera1",
                     {-0.35f, v.height - 0.3f, frontZ - std::min(2.2f, bodyLength * 0.35f)},
                     {6, 0, 0}, 70.0f));
  J pivot = object("camTopPivot", "TopPivot");
  place(pivot, {0, 1.2f, 0});
  J top = camera("camTop", "Camera2", {0, 10.0f + bodyLength * 0.5f, -4.0f - bodyLength * 0.3f},
                 {62, 0, 0});
  J cc = comp("CameraCollision");
  cc["minDistance"] = 3.0;
  // This is the camera's own distance from its pivot, so the offset and the limit must change
  // together. For a 12 m bus the camera is 16 up and 7.6 back, which gives 17.7.
  cc["maxDistance"] = r3(std::sqrt(std::pow(10.0f + bodyLength * 0.5f, 2.0f) +
                                   std::pow(4.0f + bodyLength * 0.3f, 2.0f)));
  add(top, cc);
  child(pivot, top);
  child(root, pivot);
  // Stands 6 m ahead of the nose and is turned by 180 degrees to look back at the vehicle.
  child(root, camera("camFront", "Camera3", {0, v.height + 0.8f, frontZ + 6.0f}, {14, 180, 0}));
  J orbit = camera("camOrbit", "Camera4", {0, 4, -10}, {15, 0, 0});
  J cm = comp("CameraMove");
  cm["canDrag"] = true;
  // All three distances are multiples of the length: for 12 m the orbit starts at 19.2 and ranges
  // from 10.8 to 36.
  cm["distance"] = r3(bodyLength * 1.6f);
  cm["minDistance"] = r3(bodyLength * 0.9f);
  cm["maxDistance"] = r3(bodyLength * 3.0f);
  cm["yOffset"] = r3(v.height * 0.6f);
  cm["yMinLimit"] = 5;
  cm["yMaxLimit"] = 75;
  cm["pinchSpeed"] = 0.5;
  add(orbit, cm);
  child(root, orbit);
}

// The way-finding arrow over the roof (tag "Helper").
J helperArrow(float y, const Ids& ids) {
  J o = object("helperArrow", "WayArrow");
  o["tag"] = "Helper";
  place(o, {0, y, 0});
  J h = comp("Helper");
  h["DistanceToHide"] = 6.0;
  add(o, h);
  J shape = object("arrowShape", "Arrow");
  place(shape, {});
  child(shape, visualBox("arrowShaft", "Shaft", {0, 0, -0.35f}, {0.28f, 0.12f, 1.1f}, ids.arrow, {},
                         "builtin/box", false));
  // A square turned by 45 degrees shows a corner as the arrow's tip, at about z 0.88. Its rear
  // half overlaps the shaft, which ends at 0.2.
  child(shape, visualBox("arrowHead", "Head", {0, 0, 0.35f}, {0.75f, 0.12f, 0.75f}, ids.arrow,
                         {0, 45, 0}, "builtin/box", false));
  child(o, shape);
  return o;
}

// Sensors at the bumpers for the spot's front and back volumes.
J sensor(const std::string& id, const std::string& tag, float z, float width, float y) {
  J o = object(id, tag + "Sensor");
  o["tag"] = tag;
  place(o, {0, y, z});
  add(o, boxCollider({width * 0.5f, 0.4f, 0.3f}, {}, true));
  return o;
}

// Lamps and lights at the two ends of a body from z0 (rear) to z1 (front).
void addLamps(J& root, const ParkingVehicle& v, float z0, float z1, float lampY, const Ids& ids,
              J& controller) {
  const float hw = v.width * 0.5f;
  if (v.body.empty()) {
    child(root, visualBox("headL", "HeadlightL", {-hw + 0.3f, lampY, z1 + 0.01f},
                          {0.42f, 0.16f, 0.06f}, ids.lamp));
    child(root, visualBox("headR", "HeadlightR", {hw - 0.3f, lampY, z1 + 0.01f},
                          {0.42f, 0.16f, 0.06f}, ids.lamp));
    child(root, visualBox("tailLights", "Taillights", {0, lampY, z0 - 0.01f},
                          {v.width - 0.2f, 0.16f, 0.06f}, ids.tail));
  }
  // The brake lights start at intensity 0 and stand 0.3 behind the body, where they can light its
  // rear face instead of sitting inside it.
  child(root, lightObject("brakeL", "BrakeLightL", {-hw + 0.35f, lampY, z0 - 0.3f}, {0, 180, 0},
                          "Point", {1, 0.1f, 0.05f, 1}, 0, 4));
  child(root, lightObject("brakeR", "BrakeLightR", {hw - 0.35f, lampY, z0 - 0.3f}, {0, 180, 0},
                          "Point", {1, 0.1f, 0.05f, 1}, 0, 4));
  J night = object("nightLights", "NightLights");
  place(night, {});
  // The group starts inactive, so beams and tail glow are switched together through this one
  // object.
  night["active"] = false;
  child(night, lightObject("beamL", "HeadBeamL", {-hw + 0.3f, lampY, z1 + 0.2f}, {8, 0, 0}, "Spot",
                           {1, 0.95f, 0.8f, 1}, 2.2f, 30, 55));
  child(night, lightObject("beamR", "HeadBeamR", {hw - 0.3f, lampY, z1 + 0.2f}, {8, 0, 0}, "Spot",
                           {1, 0.95f, 0.8f, 1}, 2.2f, 30, 55));
  child(night, lightObject("tailGlow", "TailGlow", {0, lampY, z0 - 0.4f}, {}, "Point",
                           {1, 0.15f, 0.1f, 1}, 0.6f, 3));
  child(root, night);
  controller["backLights"] = J::array({"@brakeL", "@brakeR"});
  // The two ids differ only in case: tailLights is the box built above, taillights is the
  // catalogue's part. Mixing them up leaves the reference without a target.
  controller["backLightRenderer"] = v.body.empty() ? "@tailLights" : "@taillights";
  controller["nightLights"] = "@nightLights";
}

void addSounds(J& root, J& controller) {
  J s = object("sounds", "Sounds");
  place(s, {0, 1, 0});
  child(s, audio("engineSound", "Engine", "audio/engine.sfx.json", 0.35f, true, true));
  J alarm = audio("reverseAlarm", "ReverseAlarm", "audio/reverse_beep.sfx.json", 0.6f, true, true);
  // Reaches into the first component, so it relies on audio() putting the sound source there.
  alarm["components"][0]["playOnAwake"] = false;  // it sounds only while reversing
  child(s, alarm);
  child(root, s);
  controller["engineSound"] = "@engineSound";
  controller["reverseAlarm"] = "@reverseAlarm";
}

// Copies the roster's driving figures and derives two more from the foot brake: a brake torque of
// 2000 gives 3000 for the hand brake and 400 for rolling with no pedal pressed.
J controllerFor(const ParkingVehicle& v) {
  J c = comp("ParkingCarController");
  c["maxSteerAngle"] = r3(v.maxSteerAngle);
  c["steerSpeed"] = r3(v.steerSpeed);
  c["motorTorque"] = r3(v.motorTorque);
  c["brakeTorque"] = r3(v.brakeTorque);
  c["handBrakeTorque"] = r3(v.brakeTorque * 1.5f);
  c["coastBrakeTorque"] = r3(v.brakeTorque * 0.2f);
  c["maxSpeed"] = r3(v.maxSpeed);
  c["maxReverseSpeed"] = r3(v.maxReverseSpeed);
  return c;
}

// Builds the car from boxes around an origin at ground level in the middle of the body, with z
// forward. Height matters only to the cabin and windows; the lower parts have fixed heights.
void carBody(J& root, const ParkingVehicle& v, const Ids& ids) {
  const float L = v.length, W = v.width, H = v.height;
  const bool sedan = v.style == BodyStyle::Sedan;
  child(root, visualBox("body", "Body", {0, 0.62f, 0}, {W, 0.58f, L}, ids.paint));
  const float cabinLen = sedan ? L * 0.46f : L * 0.56f;
  const float cabinZ = sedan ? -0.05f * L : -0.1f * L;
  child(root,
        visualBox("cabin", "Cabin", {0, H - 0.28f, cabinZ}, {W * 0.9f, 0.5f, cabinLen}, ids.paint));
  // The glass is one box through the cabin, slightly wider but lower and shorter, so it shows only
  // at the sides. With W = 1.8 it stands 1.8 cm proud on each side.
  child(root, visualBox("windows", "Windows", {0, H - 0.3f, cabinZ},
                        {W * 0.92f, 0.38f, cabinLen * 0.92f}, ids.glass));
  child(root, visualBox("bumperF", "BumperFront", {0, 0.42f, L * 0.5f - 0.06f},
                        {W + 0.04f, 0.2f, 0.16f}, ids.trim));
  child(root, visualBox("bumperB", "BumperRear", {0, 0.42f, -L * 0.5f + 0.06f},
                        {W + 0.04f, 0.2f, 0.16f}, ids.trim));
  child(root, visualBox("mirrorL", "MirrorL", {-W * 0.5f - 0.08f, 0.98f, L * 0.18f},
                        {0.16f, 0.12f, 0.2f}, ids.trim));
  child(root, visualBox("mirrorR", "MirrorR", {W * 0.5f + 0.08f, 0.98f, L * 0.18f},
                        {0.16f, 0.12f, 0.2f}, ids.trim));
  child(root, visualBox("grille", "Grille", {0, 0.66f, L * 0.5f + 0.005f},
                        {W * 0.45f, 0.18f, 0.04f}, ids.dark));
  child(root, visualBox("plateB", "Plate", {0, 0.62f, -L * 0.5f - 0.01f}, {0.5f, 0.12f, 0.03f},
                        ids.chrome));
}

void busBody(J& root, const ParkingVehicle& v, const Ids& ids) {
  const float L = v.length, W = v.width, H = v.height;
  // Spans from 0.35 above the ground to the full height: H = 3 gives a box 2.65 high centred at
  // 1.675. drivable shapes the collider the same way.
  child(root, visualBox("body", "Body", {0, (H + 0.35f) * 0.5f, 0}, {W, H - 0.35f, L}, ids.paint));
  // Two centimetres wider than the body, because faces in the same plane would flicker. The other
  // panels are set off by small amounts for the same reason.
  child(root, visualBox("windowBand", "Windows", {0, H - 0.95f, -0.2f},
                        {W + 0.02f, 0.95f, L * 0.86f}, ids.glass));
  child(root, visualBox("windscreen", "Windscreen", {0, H - 1.05f, L * 0.5f + 0.01f},
                        {W - 0.2f, 1.3f, 0.04f}, ids.glass));
  child(root, visualBox("roof", "RoofPod", {0, H + 0.12f, -0.5f}, {W * 0.7f, 0.25f, L * 0.45f},
                        ids.trim));
  child(root, visualBox("sign", "DestinationSign", {0, H - 0.22f, L * 0.5f + 0.02f},
                        {W * 0.7f, 0.28f, 0.04f}, ids.lamp));
  // Both doors are on the +x side, the right of a vehicle facing along z.
  child(root, visualBox("door1", "FrontDoor", {W * 0.5f + 0.01f, 1.35f, L * 0.5f - 1.3f},
                        {0.04f, 2.1f, 1.1f}, ids.dark));
  child(root, visualBox("door2", "MiddleDoor", {W * 0.5f + 0.01f, 1.35f, -0.4f},
                        {0.04f, 2.1f, 1.2f}, ids.dark));
  child(root, visualBox("skirt", "Skirt", {0, 0.42f, 0}, {W + 0.03f, 0.16f, L}, ids.trim));
  child(root, visualBox("mirrorL", "MirrorL", {-W * 0.5f - 0.18f, H - 1.0f, L * 0.5f - 0.2f},
                        {0.1f, 0.35f, 0.2f}, ids.trim));
  child(root, visualBox("mirrorR", "MirrorR", {W * 0.5f + 0.18f, H - 1.0f, L * 0.5f - 0.2f},
                        {0.1f, 0.35f, 0.2f}, ids.trim));
}

void tractorBody(J& root, const ParkingVehicle& v, const Ids& ids) {
  const float L = v.length, W = v.width, H = v.height;
  child(root, visualBox("chassis", "Chassis", {0, 0.85f, 0}, {W * 0.8f, 0.35f, L}, ids.dark));
  const float cabLen = 2.3f;
  // Puts the cab's front face level with the front of the chassis; the parts behind the cab are
  // placed from cabZ too, so they move with it.
  const float cabZ = L * 0.5f - cabLen * 0.5f;
  child(root, visualBox("cab", "Cab", {0, 0.9f + (H - 0.9f) * 0.5f, cabZ}, {W, H - 0.9f, cabLen},
                        ids.paint));
  child(root, visualBox("windscreen", "Windscreen", {0, H - 0.75f, L * 0.5f + 0.01f},
                        {W - 0.25f, 0.9f, 0.04f}, ids.glass));
  child(root, visualBox("sideWinL", "SideWindowL", {-W * 0.5f - 0.01f, H - 0.75f, cabZ + 0.5f},
                        {0.04f, 0.8f, 0.9f}, ids.glass));
  child(root, visualBox("sideWinR", "SideWindowR", {W * 0.5f + 0.01f, H - 0.75f, cabZ + 0.5f},
                        {0.04f, 0.8f, 0.9f}, ids.glass));
  child(root, visualBox("visor", "Visor", {0, H + 0.05f, cabZ + 0.2f}, {W, 0.15f, cabLen * 0.8f},
                        ids.trim));
  child(root, visualBox("grille", "Grille", {0, 1.5f, L * 0.5f + 0.02f}, {W * 0.55f, 0.9f, 0.04f},
                        ids.chrome));
  child(root,
        visualBox("bumperF", "Bumper", {0, 0.6f, L * 0.5f}, {W + 0.05f, 0.35f, 0.2f}, ids.chrome));
  child(root,
        visualBox("stackL", "ExhaustL", {-W * 0.5f + 0.15f, H + 0.2f, cabZ - cabLen * 0.5f - 0.15f},
                  {0.18f, 1.4f, 0.18f}, ids.chrome, {}, "builtin/cylinder"));
  child(root,
        visualBox("stackR", "ExhaustR", {W * 0.5f - 0.15f, H + 0.2f, cabZ - cabLen * 0.5f - 0.15f},
                  {0.18f, 1.4f, 0.18f}, ids.chrome, {}, "builtin/cylinder"));
  child(root,
        visualBox("tankL", "FuelTankL", {-W * 0.5f + 0.2f, 0.75f, cabZ - cabLen * 0.5f - 0.6f},
                  {0.55f, 0.9f, 0.55f}, ids.chrome, {90, 0, 0}, "builtin/cylinder"));
  // Stands hitchAhead in front of the rear axle, found here from the rear end and the overhang. It
  // has to agree with hitchZ in vehicleTemplate, or the trailer turns about a point beside the
  // plate.
  child(root,
        visualBox("fifthWheel", "FifthWheel", {0, 1.1f, -L * 0.5f + v.rearOverhang + v.hitchAhead},
                  {1.2f, 0.1f, 1.2f}, ids.dark, {}, "builtin/cylinder"));
}

// Builds the trailer as a body of its own, placed so that its kingpin meets hitchZ, which is given
// in the rig's coordinates. The driven part must have the id "tractor", since the hinge looks it
// up by that name.
J trailerObject(const ParkingVehicle& v, const Ids& ids, float hitchZ) {
  const float TL = v.trailerLength, W = v.width;
  // With a 12 m trailer, the kingpin 1 m from its front and the hitch at -1, the centre is at -6.
  // The hinge anchor below is then 5 ahead of it, back at -1. trackTrailer uses the same offset,
  // so the planned and the driven trailer match.
  const float centreZ = hitchZ - (TL * 0.5f - v.kingpinFromFront);
  J t = object("trailer", "Trailer");
  t["tag"] = "Trailer";
  place(t, {0, 0, centreZ});
  J rb = comp("Rigidbody");
  // The same 5500 is divided among the four wheels below; change both together or the springs no
  // longer suit the load.
  rb["mass"] = 5500.0;
  rb["drag"] = 0.05;
  rb["angularDrag"] = 0.5;
  add(t, rb);
  add(t, boxCollider({W, 2.9f, TL}, {0, 2.55f, 0}));
  J hinge = comp("HingeJoint");
  hinge["connectedBody"] = "@tractor";
  hinge["anchor"] = v3({0, 1.15f, TL * 0.5f - v.kingpinFromFront});
  // Turns about the vertical axis only, and the limits stop the trailer from folding into the cab.
  hinge["axis"] = v3({0, 1, 0});
  hinge["useLimits"] = true;
  hinge["minAngle"] = -75.0;
  hinge["maxAngle"] = 75.0;
  add(t, hinge);
  if (!v.trailerBody.empty()) {
    const vehiclegen::BodyDesign* body = vehiclegen::findVehicle(v.trailerBody);
    if (!body)
      throw std::runtime_error("no trailer body \"" + v.trailerBody +
                               "\" in the vehicle catalogue");
    // Its own ids: the tractor's parts already use the catalogue's.
    for (J& part : vehiclegen::visualParts(*body, ids.trailerPaint)) {
      // Must be tested before the id gets its prefix on the next line, as it would no longer match
      // afterwards. The prefix also keeps "@taillights" pointing at the tractor's lamps.
      if (part["id"] == "taillights") part["components"][0]["material"] = ids.tail;
      part["id"] = "trailer" + part["id"].get<std::string>();
      child(t, std::move(part));
    }
  } else {
    child(t, visualBox("box", "CargoBox", {0, 2.55f, 0}, {W, 2.9f, TL}, ids.chrome));
    child(t, visualBox("stripe", "Stripe", {0, 1.6f, 0}, {W + 0.02f, 0.3f, TL * 0.96f}, ids.paint));
    child(t, visualBox("logo", "Logo", {0, 2.9f, 0}, {W + 0.02f, 0.9f, TL * 0.4f}, ids.paint));
    child(t, visualBox("doors", "RearDoors", {0, 2.5f, -TL * 0.5f - 0.01f}, {W - 0.1f, 2.6f, 0.04f},
                       ids.trim));
    child(t, visualBox("underrun", "UnderrunBar", {0, 0.7f, -TL * 0.5f + 0.05f},
                       {W - 0.1f, 0.15f, 0.1f}, ids.dark));
    child(t, visualBox("legs", "LandingLegs", {0, 0.6f, TL * 0.5f - 2.2f}, {W * 0.7f, 0.9f, 0.15f},
                       ids.dark));
    child(t, visualBox("trailerTail", "TrailerTaillights", {0, 0.95f, -TL * 0.5f - 0.02f},
                       {W - 0.2f, 0.14f, 0.05f}, ids.tail));
  }
  // The rear sensor sits on the trailer because that is the end of the rig; drivable leaves its
  // own out in this case.
  child(t, sensor("backSensor", "Back", -TL * 0.5f + 0.2f, W, 1.2f));
  WheelSet set;
  const float axleZ = -TL * 0.5f + v.trailerAxleFromBack;
  // The pair stands 0.65 m either side of axleZ, so their midpoint is the axle position given by
  // the roster.
  addAxle(t, set, "trailerAxle1", axleZ + 0.65f, W * 0.5f - 0.3f, v, 5500.0f / 4.0f, ids);
  addAxle(t, set, "trailerAxle2", axleZ - 0.65f, W * 0.5f - 0.3f, v, 5500.0f / 4.0f, ids);
  J tr = comp("Trailer");
  for (auto& id : set.colliders) tr["Wheel_Colliders"].push_back("@" + id);
  for (auto& id : set.models) tr["Wheel_Transforms"].push_back("@" + id);
  tr["centerOfMass"] = v3({0, 1.2f, -0.6f});
  add(t, tr);
  return t;
}

// The drivable part: body collider, controller, input, cameras, lamps.
J drivable(const ParkingVehicle& v, const Ids& ids, const std::string& id) {
  J o = object(id, v.name);
  o["tag"] = "Player";
  place(o, {});
  J rb = comp("Rigidbody");
  rb["mass"] = r3(v.mass);
  rb["drag"] = 0.05;
  rb["angularDrag"] = 0.6;
  rb["interpolate"] = true;
  add(o, rb);
  // Lifts the collider off the ground so that the wheels carry the vehicle and the box does not
  // scrape. The centre and height below keep its top at v.height.
  const float bodyBottom = v.style == BodyStyle::Tractor ? 0.7f : 0.35f;
  add(o, boxCollider({v.width, v.height - bodyBottom, v.length},
                     {0, (v.height + bodyBottom) * 0.5f, 0}));
  J controller = controllerFor(v);
  // The origin is the middle of the body, so the rear axle lies centreOffset behind it and the
  // front axle one wheelbase further forward. Wheels and centre of mass are both placed from these
  // two values.
  const float rearZ = -v.centreOffset();
  const float frontZ = rearZ + v.wheelbase;
  controller["centerOfMass"] =
      v3({0, v.style == BodyStyle::Hatchback ? 0.45f : 0.9f, (rearZ + frontZ) * 0.5f});
  WheelSet set;
  // Distance from the centre line to a wheel. A built body 1.8 wide with wheels of radius 0.3
  // gives 0.9 - 0.165 = 0.735, which tucks the wheels under the sides.
  const float halfTrack =
      v.body.empty() ? v.width * 0.5f - v.wheelRadius * 0.55f : catalogueBody(v).track;
  // Front before rear: this makes the order of wheelModels front left, front right, rear left,
  // rear right, matching the four collider fields.
  addAxle(o, set, "front", frontZ, halfTrack, v, v.mass / 4.0f, ids);
  addAxle(o, set, "rear", rearZ, halfTrack, v, v.mass / 4.0f, ids);
  controller["FrontLeft"] = "@frontL";
  controller["FrontRight"] = "@frontR";
  controller["RearLeft"] = "@rearL";
  controller["RearRight"] = "@rearR";
  for (auto& m : set.models) controller["wheelModels"].push_back("@" + m);
  const float lampY = v.style == BodyStyle::Hatchback ? 0.72f : 0.95f;
  addLamps(o, v, -v.length * 0.5f, v.length * 0.5f, lampY, ids, controller);
  addSounds(o, controller);
  // Added only now, after the lamps and sounds have written their references into it.
  add(o, controller);
  J input = comp("CarInput");
  input["carController"] = "@" + id;
  add(o, input);
  add(o, comp("CameraManager"))["Cams"] = J::array();
  add(o, comp("PauseRelay"));
  child(o, sensor("frontSensor", "Front", v.length * 0.5f - 0.2f, v.width, 0.8f));
  if (!v.trailer) child(o, sensor("backSensor", "Back", -v.length * 0.5f + 0.2f, v.width, 0.8f));
  // Over a rig it stands higher: the follow camera looks along the trailer's roof.
  child(o, helperArrow(v.height + (v.trailer ? 3.2f : 1.3f), ids));
  addCameras(o, v, v.length * 0.5f, v.trailer ? v.length + v.trailerLength : v.length);
  return o;
}

// Registers the vehicle's materials and returns their paths. Names containing v.id belong to one
// vehicle; the others, such as the glass and chrome, are registered again for each vehicle with
// the same values, so their colours must not come to depend on v.
Ids materialsFor(const ParkingVehicle& v, Materials& mats) {
  Ids ids;
  ids.paint =
      mats.add("parking_" + v.id + "_paint", v.paint, "Standard", {}, 0, Color::black(), 0.75f);
  ids.trim = mats.add("parking_" + v.id + "_trim", v.trim);
  ids.glass =
      mats.add("parking_glass", {0.16f, 0.22f, 0.28f, 1}, "Standard", {}, 0, Color::black(), 0.92f);
  ids.lamp =
      mats.add("parking_headlight", {1, 0.98f, 0.9f, 1}, "Standard", {}, 0, {1, 0.95f, 0.8f, 1});
  // Named per vehicle, so a change to one vehicle's tail lamps does not share a material with
  // another's.
  ids.tail = mats.add("parking_" + v.id + "_taillight", {0.55f, 0.04f, 0.03f, 1}, "Standard", {}, 0,
                      {1.0f, 0.08f, 0.05f, 1}, -1.0f, 0.1f);
  ids.wheel = "materials/wheel.json";  // written by the city generator
  ids.chrome =
      mats.add("parking_chrome", {0.82f, 0.84f, 0.86f, 1}, "Standard", {}, 0, Color::black(), 0.8f);
  ids.dark = mats.add("parking_dark", {0.07f, 0.07f, 0.08f, 1});
  ids.arrow = mats.add("parking_arrow", {0.35f, 1.0f, 0.35f, 1}, "Unlit/Color");
  ids.trimWhite = "materials/vehicles/trim.json";  // the catalogue's parts carry their own colours
  if (const vehiclegen::BodyDesign* trailer = vehiclegen::findVehicle(v.trailerBody))
    ids.trailerPaint = mats.add("parking_" + v.id + "_trailer", trailer->paint, "Standard", {}, 0,
                                Color::black(), 0.6f);
  return ids;
}

// The catalogue's parts: its lamps take the parking lamp materials, so the
// controller's brake lights and night look work on them as on built bodies.
void catalogueParts(J& root, const ParkingVehicle& v, const Ids& ids) {
  // Works on the parts before they are attached, and relies on the first component of each lamp
  // part being the one that holds the material.
  for (J& part : vehiclegen::visualParts(catalogueBody(v), ids.paint)) {
    if (part["id"] == "taillights") part["components"][0]["material"] = ids.tail;
    if (part["id"] == "headlights") part["components"][0]["material"] = ids.lamp;
    child(root, std::move(part));
  }
}

// The paints of the showroom: the vehicle's own first, then seven that suit
// every body.
const Color kPaints[7] = {{0.78f, 0.1f, 0.09f, 1},  {0.1f, 0.3f, 0.7f, 1},
                          {0.92f, 0.93f, 0.94f, 1}, {0.18f, 0.19f, 0.21f, 1},
                          {0.1f, 0.42f, 0.24f, 1},  {0.98f, 0.75f, 0.1f, 1},
                          {0.68f, 0.7f, 0.73f, 1}};

// Lists eight colours, the roster's paint and then the seven shared ones, for the paint material
// of this vehicle. index is the vehicle's place in its series; the showroom lists cars in the same
// order, so both follow when the roster is reordered.
J colorLoader(const ParkingVehicle& v, size_t index, Series s, const Ids& ids) {
  J c = comp("ColorLoader");
  c["Colors"] = J::array({rgba(v.paint)});
  for (const Color& p : kPaints) c["Colors"].push_back(rgba(p));
  c["mat"] = ids.paint;
  c["CarID"] = std::to_string(index);
  c["vehicleType"] = seriesName(s);
  return c;
}

// The rims a car can wear in the showroom (templates/garage/rims/*), drawn
// for a wheel one unit across and 0.3 wide, so `scale` sizes them to this car's.
J rimSet(size_t index, Vec3 scale) {
  J c = comp("garagekit.RimSet");
  c["carID"] = static_cast<int>(index);
  // rims, rimNames and prices run in parallel, so a new rim needs an entry in all three at the
  // same position. Entry 0 is the standard wheel at price 0.
  c["rims"] =
      J::array({"", "templates/garage/rims/five_spoke.json", "templates/garage/rims/gold_mesh.json",
                "templates/garage/rims/black_star.json", "templates/garage/rims/deep_dish.json"});
  c["rimNames"] = J::array({"Standard", "Five Spoke", "Gold Mesh", "Black Star", "Deep Dish"});
  c["prices"] = J::array({0, 250, 400, 550, 750});
  // These are the model ids that addAxle makes from the prefixes "front" and "rear".
  c["wheels"] = J::array({"@frontLModel", "@frontRModel", "@rearLModel", "@rearRModel"});
  c["rimScale"] = v3(scale);
  return c;
}

// Returns one drivable object, or for a vehicle with a trailer a rig that holds tractor and
// trailer side by side. They are siblings, each with its own rigid body, and only the hinge joins
// them.
J vehicleTemplate(const ParkingVehicle& v, size_t index, Series s, Materials& mats) {
  const Ids ids = materialsFor(v, mats);
  if (!v.trailer) {
    J o = drivable(v, ids, "vehicle");
    if (!v.body.empty())
      catalogueParts(o, v, ids);
    else if (v.style == BodyStyle::CityBus)
      busBody(o, v, ids);
    else
      carBody(o, v, ids);
    add(o, colorLoader(v, index, s, ids));
    if (s == Series::Car) {
      // Built bodies wear unit wheels scaled up; catalogue wheels come at size.
      const float d = v.wheelRadius * 2.0f;
      // A catalogue wheel 0.21 wide and 0.66 across gives the scale (0.7, 0.66, 0.66). A built
      // wheel's object already carries the diameter as its scale, so a rim on it must stay at one.
      add(o, rimSet(index,
                    v.body.empty() ? Vec3::one() : Vec3{catalogueBody(v).wheelWidth / 0.3f, d, d}));
    }
    return o;
  }
  J rig = object("rig", v.name + " Rig");
  place(rig, {});
  J tractor = drivable(v, ids, "tractor");
  if (!v.body.empty())
    catalogueParts(tractor, v, ids);
  else
    tractorBody(tractor, v, ids);
  add(tractor, colorLoader(v, index, s, ids));
  child(rig, tractor);
  // The rear axle is at -centreOffset, and the hitch lies hitchAhead in front of it.
  const float hitchZ = -v.centreOffset() + v.hitchAhead;
  child(rig, trailerObject(v, ids, hitchZ));
  return rig;
}

J synth(std::initializer_list<J> parts, float gain) {
  J s;
  s["gain"] = r3(gain);
  s["parts"] = J::array();
  for (const J& p : parts) s["parts"].push_back(p);
  return s;
}
// One note of a sound. repeat and interval are written only for more than one repeat, so an
// interval given with the default repeat is ignored.
J tone(float start, float duration, const char* wave, float freq, float volume, int repeat = 1,
       float interval = 0) {
  J p = {{"start", r3(start)},
         {"duration", r3(duration)},
         {"wave", wave},
         {"freq", r3(freq)},
         {"volume", r3(volume)},
         {"lowpass", 3000},
         {"envelope", {{"attack", 0.005}, {"decay", 0.02}, {"sustain", 0.85}, {"release", 0.03}}}};
  if (repeat > 1) {
    p["repeat"] = repeat;
    p["interval"] = r3(interval);
  }
  return p;
}

}  // namespace

// Writes each vehicle under the path that the showrooms list, then two sounds. An unknown body
// name throws before the remaining files are added. In the reversing beep the second tone has
// volume 0: it is silent and serves to stretch the clip from 0.45 to a full second, which makes
// the pause when it loops.
void emitVehicles(Files& files, Materials& mats) {
  for (Series s : {Series::Car, Series::Bus, Series::Truck})
    for (size_t i = 0; i < vehicles(s).size(); ++i)
      files[templatePath(vehicles(s)[i])] =
          vehicleTemplate(vehicles(s)[i], i, s, mats).dump(1) + "\n";
  // A one-second loop: a beep and a pause, as reversing trucks sound.
  files["audio/reverse_beep.sfx.json"] =
      synth({tone(0, 0.45f, "square", 1175, 0.35f), tone(0.9f, 0.1f, "sine", 100, 0.0f)}, 0.7f)
          .dump(1) +
      "\n";
  // Two pitches take turns: each lasts 0.18 and comes back every 0.36, and the second starts 0.18
  // later to fill the gaps of the first. Six rounds make about 2.16 seconds. Changing the length
  // means changing the interval and the second start with it.
  files["audio/car_alarm.sfx.json"] = synth({tone(0, 0.18f, "square", 740, 0.3f, 6, 0.36f),
                                             tone(0.18f, 0.18f, "square", 988, 0.3f, 6, 0.36f)},
                                            0.7f)
                                          .dump(1) +
                                      "\n";
}

}  // namespace parkgen
