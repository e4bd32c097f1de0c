#pragma once
// The parking vehicles. Each series has ONE list below (kCars, kBuses,
// kTrucks, in Vehicles.cpp): its order is the index the showroom stores
// ("CarID", "BusID", "TruckID") and the level's CarLoader spawns. Add a
// vehicle by adding a row there; its template is written as
// templates/parking/<id>.json. The levels are laid out for the first row's
// size, so later rows should not be longer or wider than about 10 %.
#include <cstdint>
#include <string>
#include <vector>

#include "app/citygen/SceneJson.h"

namespace parkgen {

enum class Series { Car = 0, Bus = 1, Truck = 2 };
enum class BodyStyle { Hatchback, Sedan, CityBus, Tractor };

struct ParkingVehicle {
  std::string id;    // template file stem, e.g. "car0"
  std::string name;  // shown name of the root object
  BodyStyle style;
  float width, length, height;  // body, metres
  float wheelbase;
  float rearOverhang;  // rear axle to back bumper
  float wheelRadius;
  float mass;
  float maxSteerAngle, steerSpeed;
  float motorTorque, brakeTorque, maxSpeed, maxReverseSpeed;
  engine::Color paint, trim;
  // Truck only: the trailer behind the fifth wheel.
  bool trailer = false;
  float trailerLength = 0, trailerAxleFromBack = 0, hitchAhead = 0, kingpinFromFront = 0;
  // Showroom price in coins (the first of a series is free).
  int32_t price = 0;
  // The body from the vehicle catalogue (app/vehiclegen); empty: built here.
  std::string body;
  // Truck only: the trailer's body from the catalogue (with `body` set).
  std::string trailerBody;

  // Rear axle to the body's centre along the heading.
  float centreOffset() const { return length * 0.5f - rearOverhang; }
  // Distance from the hitch to the trailer's axle (the trailer's wheelbase).
  float trailerWheelbase() const { return trailerLength - kingpinFromFront - trailerAxleFromBack; }
};

const std::vector<ParkingVehicle>& vehicles(Series s);
const char* seriesName(Series s);  // "Car", "Bus", "Truck"
// "car", "bus", "truck": the stem of the series' object ids.
std::string lowerSeriesName(Series s);
std::string templatePath(const ParkingVehicle& v);

// Writes every vehicle template (and the materials they use).
void emitVehicles(citygen::Files& files, citygen::Materials& mats);

}  // namespace parkgen
