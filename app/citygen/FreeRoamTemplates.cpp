/*
 * Builds the JSON object trees for an enterable car, a bike and a park tree. The car is a copy of
 * a taxi that is then edited, with findObject and component reaching into the copy, so the taxi
 * handed in must have the ids and component types looked up here. The bike and the tree are put
 * together from nothing. Components point at objects through "@id" strings, so an id and each
 * reference to it must change together. Materials that are not ready-made files are registered in
 * the Materials passed in.
 */
#include <string>

#include "app/citygen/FreeRoamParts.h"

namespace citygen::freeroam {

using engine::Color;
using engine::Vec3;

namespace {

const Color kCarPaints[4] = {{0.72f, 0.10f, 0.12f, 1},
                             {0.12f, 0.32f, 0.70f, 1},
                             {0.85f, 0.85f, 0.88f, 1},
                             {0.16f, 0.45f, 0.32f, 1}};

// Drops the entries of `o[list]` whose `field` is one of `values`.
void dropWhere(J& o, const char* list, const char* field,
               std::initializer_list<const char*> values) {
  // The kept entries, in their old order, replace the whole array. Pointers into the old list,
  // such as one from component(), dangle afterwards, so look things up after dropping and not
  // before. An entry without the field is kept.
  J kept = J::array();
  for (J& c : o[list]) {
    bool drop = false;
    for (const char* v : values) drop = drop || c[field] == v;
    if (!drop) kept.push_back(c);
  }
  o[list] = kept;
}

void dropComponents(J& o, std::initializer_list<const char*> types) {
  dropWhere(o, "components", "type", types);
}

// Looks at direct children only; an object of that id deeper down stays.
void dropChildren(J& o, std::initializer_list<const char*> ids) {
  dropWhere(o, "children", "id", ids);
}

// A wheel collider of the bike, `z` from its middle.
J bikeWheel(const std::string& id, float z) {
  J w = object(id, "Wheel");
  // The mount sits above the wheel's resting centre. At 9.81 gravity each wheel carries about 220
  // * 9.81 / 2 = 1079 N, which presses an 18000 spring in by 0.06 of its 0.15 travel. The centre
  // then hangs 0.09 below the mount, at 0.33, which is the radius: the tyre just touches the
  // ground. Mass, spring, travel and this height belong together.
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
}

// The part that leans into turns: frame, tank, engine, saddle, fork, lamps,
// the handlebar and the rider's seat.
J bikeLean(const std::string& paint, const std::string& dark) {
  // The wheels, colliders, handle and views are on the bike's root instead, so leaning this pivot
  // tilts the looks and the rider but not the physics.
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
  // A pivot of its own, with the tube centred on it, so the bar turns in place; the fork belongs
  // to the lean part and does not turn with it.
  place(bar, {0, 1.08f, 0.52f});
  child(bar, visualBox("barTube", "Bar", {0, 0, 0}, {0.72f, 0.04f, 0.04f}, dark));
  child(lean, bar);
  J seat = object("seat", "Seat");
  // At foot height, not on the saddle: a figure placed here by its feet has its hips 0.92 up,
  // level with the saddle at 0.93.
  place(seat, {0, 0.0f, -0.22f});
  child(lean, seat);
  return lean;
}

}  // namespace

// Depth first, the object itself before its children, so the first match in document order wins.
// The pointer leads into the tree and is lost once an array above it grows or is replaced.
J* findObject(J& o, const std::string& id) {
  if (o.value("id", "") == id) return &o;
  if (o.contains("children"))
    for (J& c : o["children"])
      if (J* f = findObject(c, id)) return f;
  return nullptr;
}

// Searches `o` alone, not its children. Adding a component to `o` can move the array, so use the
// result before the next add().
J* component(J& o, const std::string& type) {
  for (J& c : o["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

// An enterable city car, made from the first taxi in a private paint: no
// taxi sign, no driver, no mission crash rules; a door that swings on its
// hinge, a handle trigger and door sounds. Parked, engine off.
J cityCarTemplate(const J& taxi, int paint, Materials& mats) {
  // A full copy: the caller's taxi stays as it was.
  J o = taxi;
  o["name"] = "CityCar";
  o["tag"] = "Vehicle";
  dropComponents(o, {"Shakec", "CrashPos", "Disable"});
  (*component(o, "AIVehicle"))["trafficStatus"] = 0;
  // Dereferenced without a test, like the lookups of AIVehicle, CarComponents, door, handle and
  // sounds: the taxi must have them. Only the body part may be absent.
  J& vc = *component(o, "VehicleControl");
  vc["doorOpenSound"] = "@doorOpen";
  vc["doorCloseSound"] = "@doorClose";
  (*component(o, "CarComponents"))["driving"] = false;
  dropChildren(o, {"sign", "driver", "hand"});
  // `paint` must be 0 to 3, as it indexes kCarPaints directly. It is also part of the material's
  // name, for example car2_paint.
  std::string body = mats.add("car" + std::to_string(paint) + "_paint", kCarPaints[paint],
                              "Standard", {}, 0, Color::black(), 0.75f);
  if (J* part = findObject(o, "body")) (*component(*part, "MeshRenderer"))["material"] = body;
  J& door = *findObject(o, "door");
  // Hung on the door so that it swings along. The panel runs from the hinge back to z -1.09, and
  // the handle sits near that free end.
  child(door,
        visualBox("doorPanel", "DoorPanel", {-0.03f, -0.12f, -0.55f}, {0.07f, 0.6f, 1.08f}, body));
  child(door, visualBox("doorWindow", "DoorWindow", {-0.03f, 0.36f, -0.6f}, {0.06f, 0.34f, 0.9f},
                        "materials/glass.json"));
  child(door, visualBox("doorHandle", "DoorHandle", {-0.1f, 0.02f, -0.9f}, {0.05f, 0.05f, 0.18f},
                        "materials/trim_dark.json"));
  J& handle = *findObject(o, "handle");
  handle["tag"] = "HandleTrigger";
  // Yaw 90 faces +x, the opposite of the bike's handle, which stands at x 0.85 and faces back
  // towards the bike.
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
  // Spans y 0.475 to 1.025, clear of the ground, so the wheel colliders carry the bike and not
  // this box.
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
  child(o, bikeWheel("wheelF", 0.72f));
  child(o, bikeWheel("wheelR", -0.72f));
  // Separate from the wheel colliders: BikeControl gets both sets. The 0.66 scale is twice the
  // collider's radius.
  for (auto [id, z] : {std::pair{"modelF", 0.72f}, std::pair{"modelR", -0.72f}}) {
    J m = object(id, "WheelModel");
    place(m, {0, 0.33f, z}, {}, {0.32f, 0.66f, 0.66f});
    add(m, meshRenderer("builtin/wheel", "materials/wheel.json"));
    child(o, m);
  }
  child(o, bikeLean(paint, dark));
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
  // A post 3 high around the trunk. The crown has no collider, so its overhang, starting about 2.2
  // up, stops nobody.
  add(o, boxCollider({0.5f, 3.0f, 0.5f}, {0, 1.5f, 0}));
  child(o, visualBox("trunk", "Trunk", {0, 1.2f, 0}, {0.35f, 1.2f, 0.35f}, "materials/bark.json",
                     {}, "builtin/cylinder"));
  child(o, visualBox("crown", "Crown", {0, 3.4f, 0}, {2.6f, 2.4f, 2.6f}, "materials/leaves.json",
                     {}, "builtin/sphere"));
  child(o, visualBox("crownTop", "CrownTop", {0.3f, 4.3f, 0.2f}, {1.6f, 1.5f, 1.6f},
                     "materials/leaves_light.json", {}, "builtin/sphere"));
  return o;
}

}  // namespace citygen::freeroam
