#pragma once
// The vehicles the game's bodies are generated from, and where their parts
// sit (for the templates that place colliders, wheels and fittings).
//
// Lengths are metres in the vehicle's frame: x right, y up from the road,
// z forward from the middle of the body. A wheel at rest has its centre at
// its radius above the road.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace vehiclegen {

using engine::Color;
using engine::Vec3;

enum class Kind {
  Car,      // lower body, glass cabin, roof: saloons, hatchbacks, vans, buses
  Truck,    // a cab in front, a chassis and a box body behind it
  Trailer,  // a box body on a chassis, rear axles only, a coupling in front
};

enum class Style { Rounded, Chamfered };

struct BodyDesign {
  std::string name;  // file stem: models/vehicles/<name>_body.obj, ...
  Kind kind = Kind::Car;
  Style style = Style::Rounded;
  float length = 4.4f;
  float width = 1.8f;
  float clearance = 0.3f;  // underside of the sills
  float bonnet = 0.86f;    // top of the nose
  float belt = 0.98f;      // where the side windows start
  float deck = 0.96f;      // top of the tail
  float roof = 1.46f;
  // Along z: where the glass meets the body at the back and at the front,
  // and where the flat roof ends at the back and at the front.
  float cabinRear = -1.45f;
  float roofRear = -0.95f;
  float roofFront = 0.35f;
  float cabinFront = 0.95f;
  int sideWindows = 2;    // window bays along each side
  bool rearGlass = true;  // false: panels behind the front doors (delivery vans)
  float wheelRadius = 0.34f;
  float wheelWidth = 0.24f;
  float frontAxle = 1.35f;
  float rearAxle = -1.35f;  // the front-most rear axle
  int rearAxles = 1;        // trucks and trailers carry more, `axleSpacing` apart
  float axleSpacing = 1.3f;
  float track = 0.78f;  // wheel centres from the middle, sideways
  int spokes = 5;       // 0: a steel wheel with a hub cap
  Color paint{0.7f, 0.7f, 0.72f, 1};
  Color bumper{0.12f, 0.12f, 0.13f, 1};
  Color accent{0, 0, 0, 0};  // a band along the sides when not clear
  Color rim{0.78f, 0.79f, 0.82f, 1};
  bool roofSign = false;
  Color sign{1, 1, 1, 1};
  // Box body (trucks, trailers): from `cargoRear` to `cargoFront` along z, up to `cargoTop`.
  float cargoRear = 0;
  float cargoFront = 0;
  float cargoTop = 0;
  float mass = 1200;  // kg, for the suspension's rest height
};

// Every generated vehicle, in one table (Catalogue.cpp).
const std::vector<BodyDesign>& catalogue();
// nullptr when the name is not in the table.
const BodyDesign* findVehicle(const std::string& name);

struct WheelPlace {
  Vec3 centre;  // at rest
  bool left = false;
  bool steered = false;
};

struct Layout {
  Vec3 colliderCentre;
  Vec3 colliderSize;
  std::vector<WheelPlace> wheels;  // front axle first, left before right
  Vec3 driverSeat;                 // left-hand drive
  Vec3 driverEye;
  Vec3 bonnetView;
  Vec3 driverDoor;
  Vec3 coupling;  // trailers: where the truck pulls
  // Suspension: wheel colliders mounted at `mountHeight` with `travel`
  // below it and a spring that carries the mass there at rest.
  float travel = 0.2f;
  float spring = 35000;
  float damper = 4500;
  float mountHeight = 0;
};

Layout layout(const BodyDesign& design);

// Model file paths of a vehicle's parts (relative to the content folder);
// empty for parts it does not have (a trailer's glass, a car's roof sign).
// The far ones are the coarse stand-ins of the body, glass, trim and wheel.
struct PartFiles {
  std::string body, glass, trim, headlights, taillights, sign, wheel;
  std::string farBody, farGlass, farTrim, farWheel;
};
PartFiles partFiles(const BodyDesign& design);

}  // namespace vehiclegen
