/*
 * Holds the measurements each vehicle is generated from and derives from them where the wheels,
 * collider, seat, view points and suspension go and which model files exist. `catalogue()` owns
 * the one table, and `findVehicle()` hands out pointers into it. `layout()` and `partFiles()` read
 * only the design passed in, so they need no set-up and can be called in either order. Callers
 * rely on two conventions: an empty path means the vehicle lacks that part, and wheels are matched
 * to ids by their place in the list.
 */
#include "app/vehiclegen/Catalogue.h"

#include <algorithm>
#include <cmath>

namespace vehiclegen {

// To add a vehicle: append a row below with a new `name` (it becomes the
// file stem of its models and paint), set the measurements that differ from
// a family car, run `vehiclegen content/` and commit the files it writes.
// The vehicle test then checks its wheels and collider; a template that
// places it reads `layout()` and `partFiles()` for where the parts go.
const std::vector<BodyDesign>& catalogue() {
  // Built once, on the first call, and shared afterwards. Designated initialisers must follow the
  // order in which `BodyDesign` declares its fields, or the row does not compile. A field left out
  // takes the default there: `saloon` names no clearance or mass, so it gets 0.3 m and 1200 kg. In
  // rows with a cabin, z rises from `cabinRear` through `roofRear` and `roofFront` to
  // `cabinFront`. In rows with a box body, `cargoRear` is minus half the length, as in `truck`
  // with 7.5 m and -3.75.
  static const std::vector<BodyDesign> table = {
      // The four taxis.
      {.name = "taxi_classic", .length = 4.5f, .width = 1.82f, .clearance = 0.32f, .bonnet = 0.86f,
       .belt = 0.98f, .deck = 0.97f, .roof = 1.48f, .cabinRear = -1.5f, .roofRear = -0.92f,
       .roofFront = 0.3f, .cabinFront = 0.95f, .wheelRadius = 0.35f, .frontAxle = 1.4f, .rearAxle = -1.38f,
       .track = 0.8f, .paint = {0.98f, 0.78f, 0.10f, 1}, .bumper = {0.78f, 0.78f, 0.8f, 1},
       .accent = {0.08f, 0.08f, 0.08f, 1}, .roofSign = true, .sign = {1.0f, 0.95f, 0.6f, 1}},
      {.name = "taxi_green", .length = 4.45f, .width = 1.8f, .clearance = 0.32f, .bonnet = 0.84f, .belt = 0.98f,
       .deck = 0.98f, .roof = 1.5f, .cabinRear = -2.08f, .roofRear = -1.92f, .roofFront = 0.25f,
       .cabinFront = 0.9f, .sideWindows = 3, .wheelRadius = 0.35f, .frontAxle = 1.38f, .rearAxle = -1.36f,
       .track = 0.8f, .paint = {0.92f, 0.93f, 0.90f, 1}, .accent = {0.10f, 0.55f, 0.25f, 1},
       .rim = {0.85f, 0.86f, 0.88f, 1}, .roofSign = true, .sign = {0.6f, 1.0f, 0.6f, 1}},
      {.name = "taxi_black", .style = Style::Chamfered, .length = 4.5f, .width = 1.8f, .clearance = 0.34f,
       .bonnet = 0.92f, .belt = 1.02f, .deck = 1.0f, .roof = 1.64f, .cabinRear = -1.72f, .roofRear = -1.4f,
       .roofFront = 0.42f, .cabinFront = 0.85f, .wheelRadius = 0.36f, .frontAxle = 1.4f, .rearAxle = -1.38f,
       .track = 0.8f, .spokes = 0, .paint = {0.08f, 0.08f, 0.09f, 1}, .bumper = {0.1f, 0.1f, 0.1f, 1},
       .accent = {0.85f, 0.70f, 0.15f, 1}, .rim = {0.7f, 0.7f, 0.72f, 1}, .roofSign = true,
       .sign = {1.0f, 0.8f, 0.4f, 1}},
      {.name = "taxi_van", .style = Style::Chamfered, .length = 4.7f, .width = 1.86f, .clearance = 0.34f,
       .bonnet = 0.96f, .belt = 1.06f, .deck = 1.06f, .roof = 1.92f, .cabinRear = -2.3f, .roofRear = -2.2f,
       .roofFront = 0.85f, .cabinFront = 1.55f, .sideWindows = 3, .wheelRadius = 0.36f, .frontAxle = 1.55f,
       .rearAxle = -1.42f, .track = 0.8f, .paint = {0.95f, 0.45f, 0.10f, 1}, .accent = {0.95f, 0.95f, 0.95f, 1},
       .roofSign = true, .sign = {1.0f, 1.0f, 1.0f, 1}, .mass = 1500},
      // Traffic.
      {.name = "saloon", .length = 4.6f, .width = 1.8f, .bonnet = 0.84f, .belt = 0.96f, .deck = 0.95f,
       .roof = 1.44f, .cabinRear = -1.55f, .roofRear = -0.95f, .roofFront = 0.3f, .cabinFront = 0.98f,
       .frontAxle = 1.42f, .rearAxle = -1.4f},
      {.name = "hatchback", .length = 3.9f, .width = 1.72f, .clearance = 0.28f, .bonnet = 0.82f, .belt = 0.96f,
       .deck = 0.98f, .roof = 1.46f, .cabinRear = -1.78f, .roofRear = -1.5f, .roofFront = 0.18f,
       .cabinFront = 0.78f, .wheelRadius = 0.31f, .frontAxle = 1.25f, .rearAxle = -1.2f, .track = 0.74f},
      {.name = "estate", .style = Style::Chamfered, .length = 4.75f, .width = 1.82f, .bonnet = 0.84f,
       .belt = 0.97f, .deck = 0.97f, .roof = 1.46f, .cabinRear = -2.25f, .roofRear = -2.1f, .roofFront = 0.3f,
       .cabinFront = 1.0f, .sideWindows = 3, .frontAxle = 1.45f, .rearAxle = -1.4f, .spokes = 0},
      {.name = "suv", .style = Style::Chamfered, .length = 4.6f, .width = 1.9f, .clearance = 0.42f,
       .bonnet = 1.04f, .belt = 1.14f, .deck = 1.14f, .roof = 1.78f, .cabinRear = -2.12f, .roofRear = -1.98f,
       .roofFront = 0.35f, .cabinFront = 1.0f, .sideWindows = 3, .wheelRadius = 0.39f, .wheelWidth = 0.28f,
       .frontAxle = 1.42f, .rearAxle = -1.38f, .track = 0.82f, .spokes = 6, .mass = 1900},
      {.name = "coupe", .length = 4.4f, .width = 1.84f, .clearance = 0.26f, .bonnet = 0.78f, .belt = 0.9f,
       .deck = 0.92f, .roof = 1.3f, .cabinRear = -1.35f, .roofRear = -0.65f, .roofFront = 0.02f,
       .cabinFront = 0.72f, .sideWindows = 1, .wheelRadius = 0.33f, .wheelWidth = 0.27f, .frontAxle = 1.35f,
       .rearAxle = -1.3f, .track = 0.8f, .spokes = 6, .bumper = {0.1f, 0.1f, 0.1f, 1}},
      {.name = "delivery_van", .style = Style::Chamfered, .length = 5.0f, .width = 1.96f, .clearance = 0.36f,
       .bonnet = 1.0f, .belt = 1.1f, .deck = 1.1f, .roof = 2.25f, .cabinRear = -2.45f, .roofRear = -2.4f,
       .roofFront = 1.0f, .cabinFront = 1.7f, .sideWindows = 2, .rearGlass = false, .wheelRadius = 0.36f,
       .frontAxle = 1.75f, .rearAxle = -1.55f, .track = 0.84f, .spokes = 0, .mass = 2400},
      // Parking mode: a bus, a rigid truck and a trailer.
      {.name = "bus", .style = Style::Chamfered, .length = 11.0f, .width = 2.5f, .clearance = 0.35f, .bonnet = 1.0f,
       .belt = 1.15f, .deck = 1.15f, .roof = 3.0f, .cabinRear = -5.42f, .roofRear = -5.32f, .roofFront = 5.2f,
       .cabinFront = 5.44f, .sideWindows = 6, .wheelRadius = 0.5f, .wheelWidth = 0.3f, .frontAxle = 3.6f,
       .rearAxle = -2.6f, .track = 1.05f, .spokes = 0, .paint = {0.9f, 0.85f, 0.2f, 1}, .mass = 11000},
      {.name = "truck", .kind = Kind::Truck, .style = Style::Chamfered, .length = 7.5f, .width = 2.4f,
       .clearance = 0.45f, .bonnet = 1.45f, .belt = 1.55f, .deck = 1.5f, .roof = 2.9f, .cabinRear = 1.7f,
       .roofRear = 1.78f, .roofFront = 3.3f, .cabinFront = 3.62f, .sideWindows = 1, .wheelRadius = 0.5f,
       .wheelWidth = 0.32f, .frontAxle = 2.9f, .rearAxle = -1.6f, .rearAxles = 2, .track = 0.95f, .spokes = 0,
       .paint = {0.75f, 0.15f, 0.12f, 1}, .cargoRear = -3.75f, .cargoFront = 1.55f, .cargoTop = 3.1f, .mass = 9000},
      {.name = "trailer", .kind = Kind::Trailer, .style = Style::Chamfered, .length = 10.0f, .width = 2.45f,
       .wheelRadius = 0.5f, .wheelWidth = 0.32f, .rearAxle = -3.0f, .rearAxles = 2, .track = 0.95f, .spokes = 0,
       .paint = {0.85f, 0.86f, 0.88f, 1}, .cargoRear = -5.0f, .cargoFront = 5.0f, .cargoTop = 3.6f, .mass = 6000},
      // The parking showroom's roster (the parking generator fits their
      // handling; its levels are laid out for the first vehicle of each
      // series, so these stay within about 10 % of it).
      {.name = "park_mini", .length = 3.6f, .width = 1.68f, .clearance = 0.26f, .bonnet = 0.8f, .belt = 0.95f,
       .deck = 0.97f, .roof = 1.48f, .cabinRear = -1.62f, .roofRear = -1.42f, .roofFront = 0.12f, .cabinFront = 0.66f,
       .wheelRadius = 0.3f, .wheelWidth = 0.2f, .frontAxle = 1.18f, .rearAxle = -1.12f, .track = 0.72f, .spokes = 4,
       .paint = {0.3f, 0.75f, 0.85f, 1}, .accent = {0.95f, 0.95f, 0.95f, 1}, .mass = 950},
      {.name = "park_saloon", .length = 4.45f, .width = 1.8f, .bonnet = 0.84f, .belt = 0.97f, .deck = 0.96f,
       .roof = 1.45f, .cabinRear = -1.5f, .roofRear = -0.92f, .roofFront = 0.28f, .cabinFront = 0.95f,
       .frontAxle = 1.36f, .rearAxle = -1.34f, .spokes = 7, .paint = {0.16f, 0.2f, 0.42f, 1}, .mass = 1300},
      {.name = "park_estate", .style = Style::Chamfered, .length = 4.5f, .width = 1.82f, .bonnet = 0.86f,
       .belt = 0.98f, .deck = 0.98f, .roof = 1.5f, .cabinRear = -2.15f, .roofRear = -2.0f, .roofFront = 0.3f,
       .cabinFront = 0.98f, .sideWindows = 3, .frontAxle = 1.38f, .rearAxle = -1.36f, .spokes = 0,
       .paint = {0.38f, 0.14f, 0.16f, 1}, .accent = {0.75f, 0.76f, 0.78f, 1}, .mass = 1400},
      {.name = "park_coupe", .length = 4.35f, .width = 1.86f, .clearance = 0.24f, .bonnet = 0.76f, .belt = 0.88f,
       .deck = 0.9f, .roof = 1.26f, .cabinRear = -1.3f, .roofRear = -0.6f, .roofFront = 0.0f, .cabinFront = 0.7f,
       .sideWindows = 1, .wheelRadius = 0.34f, .wheelWidth = 0.28f, .frontAxle = 1.33f, .rearAxle = -1.28f,
       .track = 0.8f, .spokes = 10, .paint = {0.95f, 0.82f, 0.1f, 1}, .bumper = {0.08f, 0.08f, 0.09f, 1},
       .accent = {0.08f, 0.08f, 0.09f, 1}, .mass = 1250},
      {.name = "park_suv", .style = Style::Chamfered, .length = 4.5f, .width = 1.92f, .clearance = 0.44f,
       .bonnet = 1.06f, .belt = 1.16f, .deck = 1.16f, .roof = 1.82f, .cabinRear = -2.05f, .roofRear = -1.92f,
       .roofFront = 0.32f, .cabinFront = 0.98f, .sideWindows = 3, .wheelRadius = 0.4f, .wheelWidth = 0.3f,
       .frontAxle = 1.4f, .rearAxle = -1.36f, .track = 0.82f, .spokes = 6, .paint = {0.24f, 0.3f, 0.2f, 1},
       .bumper = {0.1f, 0.1f, 0.1f, 1}, .mass = 1900},
      {.name = "park_midibus", .style = Style::Chamfered, .length = 9.2f, .width = 2.4f, .clearance = 0.32f,
       .bonnet = 1.0f, .belt = 1.12f, .deck = 1.12f, .roof = 2.9f, .cabinRear = -4.52f, .roofRear = -4.42f,
       .roofFront = 4.3f, .cabinFront = 4.54f, .sideWindows = 5, .wheelRadius = 0.46f, .wheelWidth = 0.28f,
       .frontAxle = 2.9f, .rearAxle = -1.9f, .track = 1.0f, .spokes = 0, .paint = {0.12f, 0.55f, 0.3f, 1},
       .accent = {0.95f, 0.95f, 0.95f, 1}, .mass = 8000},
      {.name = "park_coach", .style = Style::Chamfered, .length = 12.0f, .width = 2.55f, .clearance = 0.4f,
       .bonnet = 1.1f, .belt = 1.55f, .deck = 1.55f, .roof = 3.4f, .cabinRear = -5.9f, .roofRear = -5.7f,
       .roofFront = 5.6f, .cabinFront = 5.95f, .sideWindows = 7, .wheelRadius = 0.52f, .wheelWidth = 0.32f,
       .frontAxle = 3.8f, .rearAxle = -2.4f, .track = 1.06f, .spokes = 0,
       .paint = {0.92f, 0.93f, 0.95f, 1}, .accent = {0.15f, 0.3f, 0.65f, 1}, .mass = 13000},
      {.name = "park_highliner", .style = Style::Chamfered, .length = 10.8f, .width = 2.55f, .clearance = 0.35f,
       .bonnet = 1.0f, .belt = 1.2f, .deck = 1.2f, .roof = 4.2f, .cabinRear = -5.32f, .roofRear = -5.22f,
       .roofFront = 5.1f, .cabinFront = 5.34f, .sideWindows = 6, .wheelRadius = 0.5f, .wheelWidth = 0.3f,
       .frontAxle = 3.5f, .rearAxle = -2.5f, .track = 1.05f, .spokes = 0, .paint = {0.78f, 0.1f, 0.1f, 1},
       .accent = {0.95f, 0.85f, 0.2f, 1}, .mass = 12500},
      // Tractors (a bonnet before the cab, a flat deck behind it) and the trailers they pull.
      {.name = "park_tractor_city", .kind = Kind::Truck, .style = Style::Chamfered, .length = 5.6f, .width = 2.45f,
       .clearance = 0.45f, .bonnet = 1.4f, .belt = 1.52f, .deck = 1.45f, .roof = 3.1f, .cabinRear = 0.65f,
       .roofRear = 0.75f, .roofFront = 1.95f, .cabinFront = 2.2f, .sideWindows = 1, .wheelRadius = 0.5f,
       .wheelWidth = 0.32f, .frontAxle = 1.65f, .rearAxle = -1.85f, .track = 0.95f, .spokes = 0, .paint = {0.9f, 0.45f, 0.08f, 1},
       .cargoRear = -2.8f, .cargoFront = 0.53f, .cargoTop = 1.13f,
       .mass = 6500},
      {.name = "park_trailer_city", .kind = Kind::Trailer, .style = Style::Chamfered, .length = 9.6f, .width = 2.45f,
       .wheelRadius = 0.5f, .wheelWidth = 0.32f, .rearAxle = -2.65f, .rearAxles = 2, .track = 0.925f, .spokes = 0,
       .paint = {0.92f, 0.9f, 0.86f, 1}, .cargoRear = -4.8f, .cargoFront = 4.8f, .cargoTop = 4.0f, .mass = 5500},
      {.name = "park_tractor_long", .kind = Kind::Truck, .style = Style::Chamfered, .length = 6.5f, .width = 2.5f,
       .clearance = 0.45f, .bonnet = 1.4f, .belt = 1.52f, .deck = 1.45f, .roof = 3.45f, .cabinRear = 1.1f,
       .roofRear = 1.2f, .roofFront = 2.4f, .cabinFront = 2.65f, .sideWindows = 1, .wheelRadius = 0.53f,
       .wheelWidth = 0.32f, .frontAxle = 1.9f, .rearAxle = -2.2f, .track = 0.97f, .spokes = 0, .paint = {0.1f, 0.45f, 0.25f, 1},
       .cargoRear = -3.25f, .cargoFront = 0.98f, .cargoTop = 1.19f,
       .mass = 7800},
      {.name = "park_trailer_long", .kind = Kind::Trailer, .style = Style::Chamfered, .length = 11.0f, .width = 2.5f,
       .wheelRadius = 0.53f, .wheelWidth = 0.32f, .rearAxle = -3.15f, .rearAxles = 2, .track = 0.95f, .spokes = 0,
       .paint = {0.75f, 0.78f, 0.82f, 1}, .cargoRear = -5.5f, .cargoFront = 5.5f, .cargoTop = 4.0f, .mass = 5500},
      {.name = "park_tractor_heavy", .kind = Kind::Truck, .style = Style::Chamfered, .length = 6.3f, .width = 2.55f,
       .clearance = 0.45f, .bonnet = 1.4f, .belt = 1.52f, .deck = 1.45f, .roof = 3.6f, .cabinRear = 0.9f,
       .roofRear = 1.0f, .roofFront = 2.3f, .cabinFront = 2.55f, .sideWindows = 1, .wheelRadius = 0.55f,
       .wheelWidth = 0.32f, .frontAxle = 1.8f, .rearAxle = -2.15f, .track = 1.0f, .spokes = 0, .paint = {0.15f, 0.15f, 0.17f, 1},
       .cargoRear = -3.15f, .cargoFront = 0.78f, .cargoTop = 1.23f,
       .mass = 8500},
      {.name = "park_trailer_heavy", .kind = Kind::Trailer, .style = Style::Chamfered, .length = 10.8f, .width = 2.55f,
       .wheelRadius = 0.55f, .wheelWidth = 0.32f, .rearAxle = -3.15f, .rearAxles = 2, .track = 0.975f, .spokes = 0,
       .paint = {0.85f, 0.7f, 0.2f, 1}, .cargoRear = -5.4f, .cargoFront = 5.4f, .cargoTop = 4.0f, .mass = 5500},
  };
  // The vector is const and static, so it never reallocates, and references or pointers to its
  // rows stay valid until the program exits.
  return table;
}

// Scans the table from the top for an exact, case-sensitive match. If two rows shared a name, the
// first would win and the second could not be reached from here. The table keeps ownership, so the
// caller must not delete the result.
const BodyDesign* findVehicle(const std::string& name) {
  const auto& t = catalogue();
  auto it = std::find_if(t.begin(), t.end(), [&](const BodyDesign& v) { return v.name == name; });
  // The end iterator refers to no row, so it has to be ruled out before `&*it` turns the iterator
  // into a plain pointer.
  return it == t.end() ? nullptr : &*it;
}

// Works in steps that build on each other: the body's vertical extent, the wheels, the seat and
// fittings, then the suspension, which shares the mass among the wheels already added. The design
// must therefore yield at least one axle, which for a trailer means `rearAxles` of 1 or more.
Layout layout(const BodyDesign& s) {
  Layout l;
  // Takes the higher of cabin and box. `truck` has a roof at 2.9 and a box up to 3.1, so its top
  // is 3.1; a car's `cargoTop` stays 0 and the roof decides.
  float top = std::max(s.roof, s.cargoTop);
  // A trailer's floor lies 10 cm above the top of its wheels, and its `clearance` is not used.
  // With a wheel radius of 0.5 that gives 1.1 m.
  float bottom = s.kind == Kind::Trailer ? s.wheelRadius * 2 + 0.1f : s.clearance;
  // The box spans `bottom` to `top` and leaves the gap under the body to the wheels. For
  // `taxi_classic`, 0.32 to 1.48 gives a centre at 0.9 and a height of 1.16. The centre's x and z
  // are 0 because the frame's origin is the middle of the body.
  l.colliderCentre = {0, 0.5f * (bottom + top), 0};
  l.colliderSize = {s.width, top - bottom, s.length};
  // Each call adds one left and right pair, so even places in `wheels` are left wheels and odd
  // ones are right. Callers give out ids by that order, and changing it would swap their wheels.
  auto axle = [&](float z, bool steered) {
    // x points right, so the left wheel sits at minus `track`. Its height is the wheel's radius,
    // which puts the tyre's lowest point on the road.
    l.wheels.push_back({{-s.track, s.wheelRadius, z}, true, steered});
    l.wheels.push_back({{s.track, s.wheelRadius, z}, false, steered});
  };
  // Goes first so that the steered wheels take places 0 and 1. A trailer must skip it: its
  // `frontAxle` still holds the default 1.35 and would add a pair it does not have.
  if (s.kind != Kind::Trailer) axle(s.frontAxle, true);
  // Further axles go backwards from `rearAxle`: `truck` has two, at -1.6 and -1.6 - 1.3 = -2.9,
  // which makes six wheels with the front pair.
  for (int i = 0; i < s.rearAxles; ++i) axle(s.rearAxle - float(i) * s.axleSpacing, false);
  // About a third of the way back along the flat roof. For `taxi_classic` that is 0.3 - 0.35 *
  // 1.22 = -0.127.
  float seatZ = s.roofFront - 0.35f * (s.roofFront - s.roofRear);
  // A truck's cab is short, so the seat goes to the middle of its roof instead: 0.5 * (3.3 + 1.78)
  // = 2.54 for `truck`.
  if (s.kind == Kind::Truck) seatZ = 0.5f * (s.roofFront + s.roofRear);
  // The sideways offset is the same for every width, to the left of the middle. The seat, eye and
  // door are all placed from `seatZ`, so moving it moves the three together. They are filled in
  // for trailers too, from the default cabin measurements.
  l.driverSeat = {-0.38f, s.clearance + 0.2f, seatZ};
  // Measured down from the roof rather than up from the seat, so the eye stays 14 cm below the
  // roof line in a low coupe and in a tall bus alike.
  l.driverEye = {-0.38f, s.roof - 0.14f, seatZ - 0.1f};
  // Just ahead of the nose and half a metre above the bonnet: (0, 1.36, 2.35) for `taxi_classic`,
  // whose half length is 2.25.
  l.bonnetView = {0, s.bonnet + 0.5f, s.length * 0.5f + 0.1f};
  // On the left flank, half a metre ahead of the seat and 20 cm below the windows.
  l.driverDoor = {-s.width * 0.5f, s.belt - 0.2f, seatZ + 0.5f};
  // Reuses the floor height from above and lies 0.8 m behind the front end. For `trailer` that is
  // 1.1 m up at z = 5.0 - 0.8 = 4.2.
  l.coupling = {0, bottom, s.length * 0.5f - 0.8f};
  // A car's spring settles about 8 cm under its load, whatever it weighs.
  constexpr float kRestCompression = 0.084f;
  // Weight per wheel divided by the wanted compression. 1200 kg on four wheels gives 11772 / (4 *
  // 0.084), about 35036 N/m. `trailer`, with 6000 kg on four, and `truck`, with 9000 kg on six,
  // both come to 175179, as each wheel carries 1500 kg.
  l.spring = std::round(s.mass * 9.81f / (float(l.wheels.size()) * kRestCompression));
  // Keeps the ratio of the `Layout` defaults, 4500 to 35000, so 35036 gives 4505. As the spring
  // itself grows with the load per wheel, the damping ratio comes out the same for all designs,
  // about 0.7.
  l.damper = std::round(l.spring * 4500.0f / 35000.0f);
  // At rest the wheel hangs `travel` below the mount, less the compression, so this puts its
  // centre at exactly `wheelRadius`. For `taxi_classic`, 0.35 + 0.2 - 0.084 = 0.466. The
  // compression must be the one the spring was computed from, or the vehicle would rest too high
  // or too low.
  l.mountHeight = s.wheelRadius + l.travel - kRestCompression;
  return l;
}

// Decides from `kind` and `roofSign` alone which parts exist; no file is looked up. A taxi gets
// all eleven paths, a plain car ten, and a trailer seven, without glass, headlights, far glass or
// sign. Callers test for an empty path instead of repeating these conditions.
PartFiles partFiles(const BodyDesign& s) {
  std::string p = "models/vehicles/" + s.name;
  bool cab = s.kind != Kind::Trailer;
  // Filled in by position, and all members are strings, so a swapped pair would compile and
  // quietly give a part the wrong mesh. Keep this list in the order `PartFiles` declares them.
  return {p + "_body.obj",
          cab ? p + "_glass.obj" : "",
          p + "_trim.obj",
          cab ? p + "_headlights.obj" : "",
          p + "_taillights.obj",
          s.roofSign ? p + "_sign.obj" : "",
          p + "_wheel.obj",
          p + "_body_far.obj",
          cab ? p + "_glass_far.obj" : "",
          p + "_trim_far.obj",
          p + "_wheel_far.obj"};
}

}  // namespace vehiclegen
