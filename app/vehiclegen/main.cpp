// Writes the generated vehicles' models and materials.
//   vehiclegen <content-dir>          write the files
//   vehiclegen --check <content-dir>  exit 1 (listing them) when files differ
#include "app/gen/ContentFiles.h"
#include "app/vehiclegen/Files.h"

int main(int argc, char** argv) { return gen::writeOrCheck("vehiclegen", argc, argv, vehiclegen::emitVehicles()); }
