// Writes the garage's generated content: the display models of the taxis
// (their bodies without the driving parts), shown in the taxi browser and
// parked in the depot.
//   garagegen <content-dir>          write the files
//   garagegen --check <content-dir>  exit 1 (listing them) when files differ
#include <nlohmann/json.hpp>
#include <string>

#include "app/gen/ContentFiles.h"
#include "app/vehiclegen/Catalogue.h"
#include "app/vehiclegen/Template.h"

namespace {

using Json = nlohmann::ordered_json;

// Taxi n + 1's body in the vehicle catalogue, as the city's taxis use it.
const char* const kTaxiBodies[4] = {"taxi_classic", "taxi_green", "taxi_black", "taxi_van"};

std::string displayModel(int n) {
  const vehiclegen::BodyDesign* design = vehiclegen::findVehicle(kTaxiBodies[n]);
  if (!design) return {};
  Json o;
  o["id"] = "display";
  o["name"] = "Taxi" + std::to_string(n + 1) + "Display";
  o["position"] = Json::array({0, 0, 0});
  for (Json& part : vehiclegen::visualParts(*design)) o["children"].push_back(std::move(part));
  std::vector<std::string> ids;
  for (size_t i = 0; i < vehiclegen::layout(*design).wheels.size(); ++i)
    ids.push_back("wheel" + std::to_string(i));
  for (Json& wheel : vehiclegen::wheelModels(*design, ids))
    o["children"].push_back(std::move(wheel));
  return "// Taxi " + std::to_string(n + 1) + " to look at, written by garagegen.\n" + o.dump(1) +
         "\n";
}

}  // namespace

int main(int argc, char** argv) {
  gen::Files files;
  for (int n = 0; n < 4; ++n) {
    std::string text = displayModel(n);
    if (text.empty()) return 1;
    files["templates/garage/display_taxi" + std::to_string(n + 1) + ".json"] = text;
  }
  return gen::writeOrCheck("garagegen", argc, argv, files);
}
