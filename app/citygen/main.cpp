// Writes the taxi city's generated content (scene, templates, materials).
//   citygen <content-dir>          write the files
//   citygen --check <content-dir>  exit 1 (listing them) when files differ
#include "app/citygen/City.h"
#include "app/citygen/Emit.h"
#include "app/citygen/FreeRoam.h"
#include "app/gen/ContentFiles.h"

namespace {

constexpr uint64_t kSeed = 20260101;

}  // namespace

int main(int argc, char** argv) {
  citygen::City city = citygen::buildCity(kSeed);
  citygen::Files files = citygen::emitContent(city);
  citygen::emitFreeRoam(city, files);
  return gen::writeOrCheck("citygen", argc, argv, files);
}
