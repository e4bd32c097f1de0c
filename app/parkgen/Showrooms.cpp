/*
 * Writes one showroom scene per series as a single placed template plus overrides addressed by
 * object id and component name. One scale factor per series enlarges the stage, light ranges and
 * camera distances together, so a change to one of them alone would upset the framing. Vehicle
 * paths and prices come from the roster, in its order.
 */
#include "app/parkgen/Showrooms.h"

#include "app/parkgen/Scenes.h"
#include "app/parkgen/Vehicles.h"

namespace parkgen {

using namespace citygen;
using engine::Vec3;

namespace {

constexpr const char* kTemplate = "templates/garage/showroom.json";

// The template's hall is laid out for a car; longer vehicles get a hall and
// camera paths scaled up by this much.
float hallScale(Series s) {
  return s == Series::Car ? 1.0f : s == Series::Bus ? 1.7f : 2.0f;
}

J showroom(Series s) {
  const float k = hallScale(s);
  const std::string word = seriesName(s);
  J placed;
  placed["template"] = kTemplate;
  placed["id"] = "room";
  J ov;
  J& select = ov["showroom"]["components"]["CarSelect2"];
  select["cars"] = J::array();
  select["Values"] = J::array();
  // cars and Values run in parallel: entry i of both is roster vehicle i, the same index its
  // template stores as its car id.
  for (const ParkingVehicle& v : vehicles(s)) {
    select["cars"].push_back(templatePath(v));
    select["Values"].push_back(v.price);
  }
  select["vType"] = word;
  select["LevelNameDay"] = kDayScene;
  select["LevelNameNight"] = kNightScene;
  if (s != Series::Car) {
    select["ringSport"] = nullptr;  // rims are sold for cars only
    ov["rims"]["active"] = false;
  }
  ov["paintPicker"]["components"]["ColorPicker"]["vehicleType"] = word;
  ov["title"]["components"]["Text"]["text"] = s == Series::Car   ? "CAR SHOWROOM"
                                              : s == Series::Bus ? "BUS DEPOT"
                                                                 : "TRUCK YARD";
  ov["stage"]["scale"] = v3({k, k, k});
  ov["fill"]["components"]["Light"]["range"] = r3(26 * k);
  ov["back"]["components"]["Light"]["range"] = r3(24 * k);
  const Vec3 views[4] = {{7.5f, 3.0f, 8.5f}, {-8, 2.4f, 6}, {0, 6.5f, -10}, {10, 1.5f, -2}};
  J path = J::array();
  for (Vec3 p : views) path.push_back(v3(p * k));
  // The camera starts on the first point of its path. For a bus that is (7.5, 3, 8.5) times 1.7,
  // or (12.75, 5.1, 14.45).
  ov["garageCam"]["position"] = v3(views[0] * k);
  ov["garageCam"]["components"]["GarageCamera"]["camPosition"] = path;
  J& orbit = ov["orbitCam"]["components"]["CameraMove"];
  orbit["distance"] = r3(9 * k);
  orbit["minDistance"] = r3(5.5f * k);
  orbit["maxDistance"] = r3(13 * k);
  // The direction has length 1, so the shift is 4.5 / 2 = 2.25 units, which a parent scaled by 2
  // shows as 4.5. The 0.12 lift is not divided.
  if (s == Series::Truck) {
    // The rig stands on its tractor: move it forward so the trailer's middle is on show.
    ov["spot"]["position"] = v3(Vec3{0.5f, 0, -0.866f} * (4.5f / k) + Vec3{0, 0.12f, 0});
  }
  placed["overrides"] = ov;
  J scene;
  scene["name"] = showroomScene(static_cast<int>(s));
  scene["objects"] = J::array({placed});
  return scene;
}

}  // namespace

// The argument must be the value of a Series enumerator. The scene name has a space ("Garage Car")
// while its file name has none.
std::string showroomScene(int series) {
  return std::string("Garage ") + seriesName(static_cast<Series>(series));
}

void emitShowrooms(Files& files) {
  for (Series s : {Series::Car, Series::Bus, Series::Truck})
    files["scenes/Garage" + std::string(seriesName(s)) + ".json"] = showroom(s).dump(1) + "\n";
}

}  // namespace parkgen
