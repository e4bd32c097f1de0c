#pragma once
// What the city's scene writer shares across its files: the traffic bodies,
// the vehicle templates (VehicleTemplates.cpp) and the writer of the
// "LevelFin" scene, whose HUD is in CityHud.cpp.
#include <array>

#include "app/citygen/City.h"
#include "app/citygen/SceneJson.h"

namespace citygen {

// Traffic bodies (from the vehicle catalogue); car i of the city takes body i modulo their count.
inline constexpr std::array<const char*, 6> kTrafficBodies = {"saloon", "hatchback", "estate",
                                                              "suv",    "coupe",     "delivery_van"};

// Taxi n (0-3) with its paint and trim added to `mats`.
J taxiTemplate(int n, Materials& mats);
// A traffic car of the catalogue's `bodyName`.
J trafficTemplate(const char* bodyName);

// The "LevelFin" scene, one method per part of it.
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

  engine::Vec3 spotPoint(Spot s) const { return city_.roads.lanePoint(s.lane, s.along); }
  float spotHeading(Spot s) const { return headingOf(city_.roads.laneDirection(s.lane)); }

  const City& city_;
  Materials& mats_;
};

}  // namespace citygen
