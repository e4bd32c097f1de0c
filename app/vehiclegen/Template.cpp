/*
 * Builds the JSON for placing a generated vehicle in a scene: child objects with one mesh renderer
 * each, and components that refer to them by id with a leading "@". Meshes come from `partFiles()`
 * and wheel positions from `layout()`, so both follow the catalogue. `wheelModels()` and
 * `wheelSpinComponent()` must be given the same ids in the same order, or the references miss
 * their wheels.
 */
#include "app/vehiclegen/Template.h"

#include "app/vehiclegen/Files.h"

namespace vehiclegen {

namespace {

double r3(float v) { return round3(v); }

Json part(const std::string& id, const std::string& name, const std::string& mesh, const std::string& material,
          bool shadows, Vec3 position = {}) {
  Json o;
  o["id"] = id;
  o["name"] = name;
  o["position"] = Json::array({r3(position.x), r3(position.y), r3(position.z)});
  Json r;
  r["type"] = "MeshRenderer";
  r["mesh"] = mesh;
  r["material"] = material;
  if (!shadows) r["castShadows"] = false;
  // `components` does not exist yet; pushing to a null value makes it an array.
  o["components"].push_back(r);
  return o;
}

// Past `drawDistance` (when set) the part draws its coarse stand-in.
Json withFarMesh(Json part, const std::string& farMesh, float drawDistance) {
  if (drawDistance <= 0 || farMesh.empty()) return part;
  // Relies on `part()` having put the renderer first.
  Json& r = part["components"][0];
  r["drawDistance"] = r3(drawDistance);
  r["farMesh"] = farMesh;
  return part;
}

}  // namespace

std::vector<Json> visualParts(const BodyDesign& design, const std::string& paint, float drawDistance) {
  PartFiles f = partFiles(design);
  std::vector<Json> parts = {withFarMesh(
      part("body", "Body", f.body, paint.empty() ? paintMaterial(design) : paint, true), f.farBody, drawDistance)};
  if (!f.glass.empty())
    parts.push_back(withFarMesh(part("glass", "Glass", f.glass, kGlassMaterial, true), f.farGlass, drawDistance));
  parts.push_back(withFarMesh(part("trim", "Trim", f.trim, kTrimMaterial, false), f.farTrim, drawDistance));
  if (!f.headlights.empty()) parts.push_back(part("headlights", "Headlights", f.headlights, kHeadlightMaterial, false));
  parts.push_back(part("taillights", "Taillights", f.taillights, kTaillightMaterial, false));
  if (!f.sign.empty()) parts.push_back(part("sign", "RoofSign", f.sign, signMaterial(design), false));
  return parts;
}

std::vector<Json> wheelModels(const BodyDesign& design, const std::vector<std::string>& ids, float drawDistance) {
  std::vector<Json> out;
  Layout l = layout(design);
  PartFiles f = partFiles(design);
  // Stops at the shorter list: four ids for a six-wheeled truck leave the last axle without
  // models.
  for (size_t i = 0; i < l.wheels.size() && i < ids.size(); ++i)
    out.push_back(
        withFarMesh(part(ids[i], "Wheel", f.wheel, kTrimMaterial, true, l.wheels[i].centre), f.farWheel, drawDistance));
  return out;
}

Json lightsComponent(const BodyDesign& design, bool beam) {
  Json c;
  c["type"] = "CarLights";
  if (!partFiles(design).headlights.empty()) c["headlights"] = "@headlights";
  c["taillights"] = "@taillights";
  // Only names the beam; the caller adds the object itself with `headlightBeam()`.
  if (beam && !partFiles(design).headlights.empty()) c["beam"] = "@beam";
  return c;
}

Json headlightBeam(const BodyDesign& design) {
  // Becomes a JSON null, which the caller should check for before adding it as a child.
  if (partFiles(design).headlights.empty()) return nullptr;
  // The beam mesh starts at z = 0, so half the length moves it to the front end, 7 cm above the
  // road.
  return part("beam", "HeadlightBeam", kBeamModel, kBeamMaterial, false, {0, 0.07f, design.length * 0.5f});
}

Json wheelSpinComponent(const BodyDesign& design, const std::vector<std::string>& ids) {
  Layout l = layout(design);
  Json c;
  c["type"] = "WheelSpin";
  c["wheels"] = Json::array();
  c["steered"] = Json::array();
  for (size_t i = 0; i < l.wheels.size() && i < ids.size(); ++i) {
    c["wheels"].push_back("@" + ids[i]);
    if (l.wheels[i].steered) c["steered"].push_back("@" + ids[i]);
  }
  c["radius"] = r3(design.wheelRadius);
  // Measured to the front-most rear axle: 1.42 + 1.4 = 2.82 for `saloon`.
  c["wheelBase"] = r3(design.frontAxle - design.rearAxle);
  return c;
}

}  // namespace vehiclegen
