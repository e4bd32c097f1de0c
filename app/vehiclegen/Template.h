#pragma once
// Scene-file pieces for templates that place a generated vehicle: its
// visual parts and its wheel models, as child objects.
//
// Part ids: "body" (paint), "glass", "trim", "headlights", "taillights",
// and "sign" on taxis. Wheels take the ids given, in `layout().wheels` order.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/vehiclegen/Catalogue.h"

namespace vehiclegen {

using Json = nlohmann::ordered_json;

// `paint` is a material path (the vehicle's own paint when empty). With a
// `drawDistance`, the body, glass, trim and wheels draw their coarse
// stand-ins past it (for vehicles mostly seen from afar).
std::vector<Json> visualParts(const BodyDesign& design, const std::string& paint = {}, float drawDistance = 0);
std::vector<Json> wheelModels(const BodyDesign& design, const std::vector<std::string>& ids, float drawDistance = 0);
// The "CarLights" component for the vehicle's root, wired to its lamp parts
// (and to the headlight beam, for vehicles given one).
Json lightsComponent(const BodyDesign& design, bool beam = false);
// The light its headlamps throw on the road, which its CarLights show at
// night (null for a vehicle without headlamps). Only for cars that ride
// level (traffic): the patch lies flat in front of the bumper.
Json headlightBeam(const BodyDesign& design);
// The "WheelSpin" component that rolls and steers the wheel models of a
// vehicle without wheel colliders (ids as given to `wheelModels`).
Json wheelSpinComponent(const BodyDesign& design, const std::vector<std::string>& ids);

}  // namespace vehiclegen
