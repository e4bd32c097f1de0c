#include "app/vehiclegen/Files.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/vehiclegen/Body.h"

namespace vehiclegen {

namespace {

using J = nlohmann::ordered_json;

double r3(float v) { return round3(v); }
J rgb(Color c) { return J::array({r3(c.r), r3(c.g), r3(c.b)}); }
J rgba(Color c) { return J::array({r3(c.r), r3(c.g), r3(c.b), r3(c.a)}); }

std::string material(Color color, float gloss, Color emission = Color::black()) {
  J m;
  m["shader"] = "Standard";
  m["color"] = rgba(color);
  if (!(emission == Color::black())) m["emission"] = rgb(emission);
  m["glossiness"] = r3(gloss);
  return m.dump(2) + "\n";
}

}  // namespace

double round3(float v) {
  double r = std::round(static_cast<double>(v) * 1000.0) / 1000.0;
  return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

std::string paintMaterial(const VehicleSpec& spec) { return "materials/vehicles/" + spec.name + "_paint.json"; }
std::string signMaterial(const VehicleSpec& spec) { return "materials/vehicles/" + spec.name + "_sign.json"; }

Files emitVehicles() {
  Files files;
  files[kGlassMaterial] = material({0.13f, 0.16f, 0.2f, 1}, 0.95f);
  files[kTrimMaterial] = material(Color::white(), 0.35f);
  files[kHeadlightMaterial] = material({0.95f, 0.95f, 0.9f, 1}, 0.9f, {0.25f, 0.25f, 0.22f, 1});
  files[kTaillightMaterial] = material({0.6f, 0.04f, 0.04f, 1}, 0.8f, {0.3f, 0.0f, 0.0f, 1});
  for (const VehicleSpec& spec : catalogue()) {
    Model m = buildModel(spec);
    PartFiles p = partFiles(spec);
    std::string what = spec.name + ", written by vehiclegen";
    files[p.body] = m.body.obj(what + ": painted body");
    files[p.glass] = m.glass.obj(what + ": windows");
    files[p.trim] = m.trim.obj(what + ": trim");
    files[p.headlights] = m.headlights.obj(what + ": headlights");
    files[p.taillights] = m.taillights.obj(what + ": taillights");
    files[p.wheel] = m.wheel.obj(what + ": wheel");
    if (spec.roofSign) {
      files[p.sign] = m.sign.obj(what + ": roof sign");
      files[signMaterial(spec)] = material(spec.sign, 0.6f, spec.sign * 0.8f);
    }
    files[paintMaterial(spec)] = material(spec.paint, 0.75f);
  }
  return files;
}

}  // namespace vehiclegen
