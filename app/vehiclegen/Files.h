#pragma once
// Everything the vehicle generator writes under content/: one set of model
// files per catalogue entry, each vehicle's paint and the shared vehicle
// materials.
#include <string>

#include "app/gen/ContentFiles.h"
#include "app/vehiclegen/Catalogue.h"

namespace vehiclegen {

using gen::Files;

Files emitVehicles();

// Shared materials of the generated parts.
inline constexpr const char* kGlassMaterial = "materials/vehicles/glass.json";
inline constexpr const char* kTrimMaterial = "materials/vehicles/trim.json";
inline constexpr const char* kHeadlightMaterial = "materials/vehicles/headlight.json";
inline constexpr const char* kTaillightMaterial = "materials/vehicles/taillight.json";
// The light a car's headlamps throw on the road ahead at night, shared by all.
inline constexpr const char* kBeamModel = "models/vehicles/headlight_beam.obj";
inline constexpr const char* kBeamMaterial = "materials/vehicles/headlight_beam.json";
std::string paintMaterial(const BodyDesign& design);
std::string signMaterial(const BodyDesign& design);
// Millimetres are plenty in scene files, and keep them stable.
double round3(float v);

}  // namespace vehiclegen
